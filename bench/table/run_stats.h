// Figures over repeated runs: the median, and the smallest and largest run as
// the spread, which shows how noisy the machine was while they ran.
#pragma once

#include <string>
#include <vector>

struct RunStats {
    double median = 0, least = 0, most = 0;
    int runs = 0;
};

RunStats StatsOf(std::vector<double> runs);

// "12.3 [11.9-14.0]" with `decimals` decimals.
std::string FormatStats(const RunStats& s, int decimals);

// A number with `decimals` decimals.
std::string FormatNumber(double value, int decimals);

// The first three figures of /proc/loadavg and the number of processors.
std::string LoadAverage();
