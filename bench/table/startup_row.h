// Start-up: from the start of the process (before its fork) to its first
// screen on the terminal. The program is started with Q, so its first screen
// is the file-name prompt; its peer is less on the same pty showing
// KELVARIN.DOC, whose first screen is complete when its prompt, the file's
// name, stands on the last row. The two are run in turns.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr int kStartupRuns = 41;

struct StartupFigures {
    RunStats program, less; // ms
    std::string lessPath;   // empty when less is not installed
};

// `directory` holds KELVARIN.DOC.
StartupFigures MeasureStartup(const std::string& binary, const std::string& directory);
