// app/: the top of the system: the entry point, the main sequence, the
// options, the title animation, the summary and what follows a display, the
// --history command, and --help and --version. It calls log/, pacing/ and
// viewer/, which never call back up.
//
// It owns two of the six program-wide variables, TypedPath and ThePacedText;
// everything else of a run is the main sequence's own: the options, read once
// into a ProgramOptions value, and the ReadingRecord below, whose settings flow
// down to the loader and the display and whose reports they fill.
//
// The program's one thread of control: the command line read (options.h),
// set-up, the title and the documentation unless Q was given, the file-name
// prompt unless a FILE was named, loading, pacing, the stop; after a display
// that ended, or showed a line before Ctrl-C, the sitting recorded in the
// reading log and the summary (reading_end.h). --history is answered without
// the console (history_command.h).
#pragma once

#include "app/background_count.h"
#include "app/options.h"
#include "pacing/paced_display.h"
#include "pacing/paced_loader.h"
#include "pacing/paced_text.h"
#include "pacing/reading_test.h"
#include "text/bounded_text.h"

// The path typed at the file-name prompt.
extern PathText TypedPath;

// The text to pace: filled by the loader, then read by the pacing display.
extern PacedText ThePacedText;

// What one reading asked for, loaded and showed: the options read from the
// command line, what the loader and the display were asked for (after
// --resume), and what each of them reported. The main sequence owns it, as a
// value of its own run; it passes parts of it down and fills the reports.
struct ReadingRecord {
    ProgramOptions options;
    LoadSettings loadSettings;
    LoadReport loaded;
    DisplaySettings displaySettings;
    DisplayReport shown;
    TestReport tested; // --test: what the unpaced test read and answered
};

// Runs the program with its command-line arguments (argv[0] is the program's
// name) and gives the exit code. --help, --version and a command line that
// cannot be taken (exit code 2) are answered without opening the console.
// Puts the six program-wide variables back as they were at start-up, so it may
// run more than once in a process. The second form also gives back the
// reading's record, as far as the run came.
// The first form counts a book's lines apart in a child process when the
// loading did not read it whole (background_count.h); the second, for tests
// that run the program in their own process, counts as `counting` says.
int RunKelvarin(int argc, const char* const* argv);
int RunKelvarin(int argc, const char* const* argv, ReadingRecord& reading,
                LineCounting counting = LineCounting::kAtTheEnd);
