// kelvarin --merge OTHER: another machine's reading log merged into this
// machine's (log/log_merge.h), told in one line on the standard output.
// Without the console: the terminal's modes are never touched.
#pragma once

#include <string>

// Merges the log file `other` into the reader's log (made when there is none
// yet); `stateOn` false (--no-state, KELVARIN_STATE=off) merges nothing.
// Gives the exit code: 0, or 1 with one line on the standard error.
int MergeLogCommand(const std::string& other, bool stateOn);
