// How a run ends: a ProgramStop carries the exit code up to the program's
// entry (or to a test harness), which gives the terminal back and returns it.
// Thrown by the run time's stop routines, by the console when it acts on a
// break, and by a device that has lost its terminal.
#pragma once

struct ProgramStop {
    int exitCode;
    int signal = 0; // the signal that asked the run to end (SIGTERM...), if one did
};

// The exit code of a run ended by a break (Ctrl-C).
constexpr int kBreakExitCode = 255;
