// A book and a compressed text, made by the bench with libarchive's writer,
// read by the real program: an EPUB of about 5 MB from generated XHTML
// chapters, timed from Enter at the file-name prompt to the rate prompt beside
// `unzip -p` of the whole book, and its peak memory while it is paced beside
// hello world; and 1 GiB of text without a line end compressed with gzip,
// timed the same way beside `zcat | wc -l`.
#pragma once

#include <string>

#include "bench/table/memory_row.h"
#include "bench/table/run_stats.h"

constexpr int kBookRuns = 5;

struct BookFigures {
    long long bookBytes = 0;
    RunStats book, unzip;      // ms
    MemoryFigures memory;      // pacing the book
    long long gzipBytes = 0;   // the compressed text's size
    RunStats gzipText, zcatWc; // ms
};

BookFigures MeasureBooks(const std::string& binary, const std::string& hello);
