// app/: the top of the system: the entry point, the main sequence, the title
// animation, and --help and --version. It calls pacing/ and viewer/, which
// never call back up.
//
// The program's one thread of control: the command line read (options.h),
// set-up, the title and the documentation unless Q was given, the file-name
// prompt unless a FILE was named, loading, pacing, the stop; after a display
// that ended, the summary (summary.h) and the position kept (positions.h).
#pragma once

#include "pacing/paced_text.h"
#include "runtime/bounded_text.h"

// The path typed at the file-name prompt.
extern PathText TypedPath;

// The text to pace: filled by the loader, then read by the pacing display.
extern PacedText ThePacedText;

// True when word 1 or word 2 of the command line is Q, in either case: the
// title and the documentation are then skipped.
bool QuickStartAsked();

// Runs the program with its command-line arguments (argv[0] is the program's
// name) and gives the exit code. --help, --version and a command line that
// cannot be taken (exit code 2) are answered without opening the console. Re-initialises all
// program-wide state, so it may run more than once in a process.
int RunKelvarin(int argc, const char* const* argv);
