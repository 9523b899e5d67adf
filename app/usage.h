// The two options that ask about the program instead of running it: -h or
// --help writes a short usage and -V or --version the program's name and
// version, and those of its libraries, to the standard output. They count
// anywhere on the command line (options.h) and are answered before the
// console is opened, so the terminal is never touched.
#pragma once

#include <string>
#include <string_view>

#include "app/options.h"

// The text that --help writes, line ends included.
extern const std::string_view kUsageText;

// What --version writes: the line "kelvarin 1.4.0", then a line for each
// library as users quote it in a report: "SQLite 3.40.1", "utf8proc 2.6.0",
// and "libarchive 3.6.2" and "libxml2 2.9.14" when they can be loaded.
std::string VersionText();

// Writes the usage or the version, whichever the command line asked for
// (`ask`), and gives the exit code: 0, or 1 when the standard output
// could not take it (then a line on the standard error says why).
int AnswerHelpOrVersion(ProgramOptions::Ask ask);
