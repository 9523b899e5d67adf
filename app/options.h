// The command line: kelvarin [Q] [NO] [OPTION]... [FILE]. The words Q and NO
// keep their classic rule: word 1 or word 2 of the command line, made upper
// case with UpperText, is exactly Q or NO. The options are read with
// getopt_long from one fixed table; any other argument names the text to pace,
// "-" the standard input. The choices are read once, at the start of a run,
// into one value that the main sequence owns and passes down.
#pragma once

#include <cstdint>
#include <string>

struct ProgramOptions {
    bool fileGiven = false;        // a FILE was named: no file-name prompt
    std::string file;              // as the system spells it; "-" the standard input
    std::int16_t rate = 0;         // --rate: 100 to 2000; 0 asks
    std::int32_t paceUnit = 0;     // --pace: milliseconds for three words, 24 to 1800; 0 none
    std::int32_t fromLine = 0;     // --from: the first paced line; 0 when not given
    bool wrap = false;             // --wrap
    bool resume = false;           // --resume
    bool rememberPositions = true; // false with --no-state or KELVARIN_STATE=off
    bool steeringKeys = false;     // --keys: the keys steer the pacing instead of stopping it
    bool progress = false;         // --progress: the progress on the bottom row at page ends
    bool history = false;          // --history: the reading log's history, of FILE if named
    bool check = false;            // -c/--check: questions on what was read
    bool adapt = false;            // --adapt: the speed-up follows the answers (with --check)
    bool test = false;             // --test: an unpaced reading test
    bool effective = false;        // --effective: --history charts the effective rate
    std::string exportFormat;      // --export: "csv" or "json"; "" not asked
    std::string mergeFile;         // --merge: another log to merge into this one; "" not asked
    bool completeBooks = false;    // --complete-books (hidden): the log's books, for the shells
    bool toc = false;              // --toc: FILE's chapters (from the command line only)
    std::string chapter;           // --chapter: where to start, a number or a title's start
    enum Ask { kRun, kHelp, kVersion } ask = kRun; // -h/--help or -V/--version, the first met
    bool quickStart = false;                       // the word Q: no title, no documentation
    bool constantPace = false; // the word NO: every page at the first page's pace
};

// What reading the command line found.
enum class CommandLineVerdict {
    Run,      // the options hold the choices: run the program
    Answered, // --help or --version was asked for
    Refused,  // a fault was told on the standard error: exit 2
};

// Fills `options` from the arguments (argv[0] is the program's name) and the
// environment (KELVARIN_STATE; the options of KELVARIN, before the arguments,
// so that the command line wins); the words Q and NO first, whatever follows. Stops at -h/--help
// or -V/--version (Answered, with options.ask set; the caller writes the
// answer), or at the first fault, which it writes with a hint on the standard
// error (Refused). Touches no terminal.
CommandLineVerdict ReadCommandLine(int argc, const char* const* argv, ProgramOptions& options);

// The exit code of a refused command line.
constexpr int kUsageExitCode = 2;
