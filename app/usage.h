// The two options that ask about the program instead of running it: -h or
// --help writes a short usage and -V or --version the program's name and
// version to the standard output. They count anywhere on the command line
// (options.h) and are answered before the console is opened, so the terminal
// is never touched.
#pragma once

#include <string_view>

// The text that --help writes, line ends included.
extern const std::string_view kUsageText;

// The line that --version writes, e.g. "kelvarin 1.4.0" and a line end.
std::string_view VersionText();

// Writes the usage or the version when the command line asked for it
// (Options.ask), and then gives true: the run is over, with exit code 0.
// Gives false and writes nothing for any other command line.
bool AnswerHelpOrVersion();
