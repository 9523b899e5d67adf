// The count of a book's lines: a first sitting's end, from the stop key to
// the program's exit, beside the same with --no-state, for a large plain text
// and an EPUB of 2,000 chapter files (the count is made apart and never
// waited for); and counting every line of that EPUB (kelvarin --toc, which
// counts) beside unzip -p of the same book.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr int kSittingEndRuns = 9;
constexpr int kCountRuns = 9;
constexpr long long kLargeTextBytes = 53000000;
constexpr int kCountBookChapters = 2000;

struct SittingEndFigures {
    RunStats withLog, noState; // ms from the stop key to the exit
    bool counted = false;      // every run's count reached the log after its exit
};

struct CountFigures {
    SittingEndFigures text, book;
    RunStats toc, unzip; // ms for every line of the EPUB; unzip's runs empty without unzip
    long long bookBytes = 0;
};

// Books in the bench's scratch folder, and a log of the bench's own (under
// TMPDIR) that knows the book but not its count before each run.
CountFigures MeasureCounting(const std::string& binary);
