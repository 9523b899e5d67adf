/*
 * Reduces a list of timed runs to its median and extremes, and turns such figures and the
 * machine's load into text.
 */
#include "bench/table/run_stats.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

RunStats StatsOf(std::vector<double> runs) {
    RunStats s;
    s.runs = int(runs.size());
    // No runs leave every figure at 0, and the indexing below needs at least one element.
    if (runs.empty()) return s;
    std::sort(runs.begin(), runs.end());
    std::size_t middle = runs.size() / 2;
    // Runs of 1, 2 and 9 give 2; an even count takes the mean of the middle pair, so 1, 2, 4 and 9
    // give 3.
    s.median = runs.size() % 2 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
    s.least = runs.front();
    s.most = runs.back();
    return s;
}

std::string FormatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FormatStats(const RunStats& s, int decimals) {
    return FormatNumber(s.median, decimals) + " [" + FormatNumber(s.least, decimals) + "-" +
           FormatNumber(s.most, decimals) + "]";
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " on " +
           std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors";
}
