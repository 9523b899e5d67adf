// A peer program run as a shell would run it, its output thrown away, timed
// from before it is started to when its end is seen.
#pragma once

#include <string>
#include <vector>

// Runs `argv` (argv[0] looked up in PATH) with standard output on /dev/null;
// gives the wall time in ms. Exits the bench when it cannot run or fails.
double TimeCommand(const std::vector<std::string>& argv);

// The full path of `program` in PATH, or empty.
std::string FindInPath(const std::string& program);

// The full path of less in PATH, or empty. The bench's environment is cleared
// of less's settings, so that it runs as a user starts it without settings of
// their own: no input preprocessor, no options, no history file.
std::string FindPlainLess();
