// The two words that ask about the program instead of running it: --help
// writes a short usage and --version the program's name and version to the
// standard output. They count only as the first word of the command line and
// are answered before the console is opened, so the terminal is never
// touched; in any other place they are words like any other.
#pragma once

#include <string_view>

// The text that --help writes, line ends included.
extern const std::string_view kUsageText;

// The line that --version writes, e.g. "kelvarin 1.4.0" and a line end.
std::string_view VersionText();

// Writes the usage or the version when word 1 of the command line is --help
// or --version, and then gives true: the run is over, with exit code 0.
// Gives false and writes nothing for any other command line.
bool AnswerHelpOrVersion();
