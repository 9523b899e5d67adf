// kelvarin --history [NAME]: the reading log's history on the standard
// output, without the console: the terminal's modes are never touched. Colour
// only when the standard output is a terminal and NO_COLOR is not set; the
// width is the terminal's (80 when it is no terminal).
#pragma once

#include <string>

// Prints the whole history, or with `name` (not empty) one book's sittings:
// the book at that path, or else the book whose file name or title as the
// history shows it is `name`; when several are, it lists them by path and
// shows none. With `effective` the chart plots the effective rate. `stateOn`
// false (--no-state, KELVARIN_STATE=off) reads nothing. A reader with no log
// gets one friendly line. Gives the exit code: 0, or 1 when the log cannot
// be read, the name is ambiguous, or the answer cannot be written (one line
// on the standard error says why).
int ShowHistory(const std::string& name, bool effective, bool stateOn);
