// Peak memory (VmHWM, the resident set's high-water mark) of the program while
// it paces a file of 1999 kept lines of 79 characters, beside a hello-world
// C++ program built the same way, each read from /proc while it runs in a pty.
// The shared objects each has mapped are compared too, so that a difference in
// what is linked shows.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr int kMemoryRuns = 3;

struct MemoryFigures {
    RunStats program, hello;                // KiB
    int programThreads = 0;                 // threads of the program while it paces
    std::string onlyInProgram, onlyInHello; // shared objects mapped by one side only
};

// The file of 1999 lines of 79 characters, in the scratch directory.
std::string MakePacedFile();

// The peaks pacing `path`, whose third line starts with "Line 3 ".
MemoryFigures MeasureMemory(const std::string& binary, const std::string& hello,
                            const std::string& path);
