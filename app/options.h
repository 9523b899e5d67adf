// The command line: kelvarin [Q] [NO] [OPTION]... [FILE]. The words Q and NO
// keep their classic rule (word 1 or 2, any case; see QuickStartAsked); the
// options are read with getopt_long from one fixed table; any other argument
// names the text to pace, "-" the standard input. The choices are kept in one
// program-wide record, filled once at start.
#pragma once

#include <cstdint>
#include <string>

struct ProgramOptions {
    bool fileGiven = false;        // a FILE was named: no file-name prompt
    std::string file;              // as the system spells it; "-" the standard input
    std::int16_t rate = 0;         // --rate: 100 to 2000; 0 asks
    std::int32_t fromLine = 0;     // --from: the first paced line; 0 when not given
    bool wrap = false;             // --wrap
    bool resume = false;           // --resume
    bool rememberPositions = true; // false with --no-state or KELVARIN_STATE=off
    enum Ask { kRun, kHelp, kVersion } ask = kRun; // -h/--help or -V/--version, the first met
};

extern ProgramOptions Options;

// What reading the command line found.
enum class CommandLineVerdict {
    Run,      // Options holds the choices: run the program
    Answered, // --help or --version was asked for
    Refused,  // a fault was told on the standard error: exit 2
};

// Fills Options from the arguments (argv[0] is the program's name) and the
// environment. Stops at -h/--help or -V/--version (Answered, with Options.ask
// set; the caller writes the answer), or at the first fault, which it writes
// with a hint on the standard error (Refused). Touches no terminal.
CommandLineVerdict ReadCommandLine(int argc, const char* const* argv);

// The exit code of a refused command line.
constexpr int kUsageExitCode = 2;
