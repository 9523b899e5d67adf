// The two options that ask about the program instead of running it: -h or
// --help writes a short usage and -V or --version the program's name and
// version to the standard output. They count anywhere on the command line
// (options.h) and are answered before the console is opened, so the terminal
// is never touched.
#pragma once

#include <string_view>

#include "app/options.h"

// The text that --help writes, line ends included.
extern const std::string_view kUsageText;

// The line that --version writes, e.g. "kelvarin 1.4.0" and a line end.
std::string_view VersionText();

// Writes the usage or the version, whichever the command line asked for
// (`ask`), and gives the exit code: 0, or 1 when the standard output
// could not take it (then a line on the standard error says why).
int AnswerHelpOrVersion(ProgramOptions::Ask ask);
