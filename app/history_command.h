// kelvarin --history [FILE]: the reading log's history on the standard
// output, without the console: the terminal's modes are never touched. Colour
// only when the standard output is a terminal and NO_COLOR is not set; the
// width is the terminal's (80 when it is no terminal).
#pragma once

#include <string>

// Prints the whole history, or with `file` (not empty) that book's sittings;
// `stateOn` false (--no-state, KELVARIN_STATE=off) reads nothing. A reader
// with no log gets one friendly line. Gives the exit code: 0, or 1 when the
// log cannot be read or the answer cannot be written (one line on the
// standard error says why).
int ShowHistory(const std::string& file, bool stateOn);
