// Loading a file of 1 GiB, timed in the real program from Enter at the
// file-name prompt to the rate prompt on the terminal, beside `wc -l` on the
// same file (from its start to its end), in turns, the page cache warm for
// both. Three files: one without a line end, which the loader must pass over
// to its end, the same in Cyrillic (UTF-8, decoded as far as the line is
// kept), and one of short lines, of which only the first 1999 are kept and the
// rest is never read.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr long long kBigFileSize = 1LL << 30;
constexpr int kLoadingRuns = 5;

struct LoadingFigures {
    RunStats oneLine, oneLineWc;       // ms, the file without a line end
    RunStats cyrillic, cyrillicWc;     // ms, the same in Cyrillic
    RunStats shortLines, shortLinesWc; // ms, the file of short lines
};

LoadingFigures MeasureLoading(const std::string& binary);
