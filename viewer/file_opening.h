// Opening the texts the program reads. When a file cannot be opened these
// routines do not return: they show a screen that names the file and says what
// to do, and then say why below the screen on the standard error and stop
// the program with exit code 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/runtime.h"

// Opens the text to pace. Stores the open's result code in `resultCode` before
// testing it; returns only with the file open and `resultCode` 0.
void OpenTextOrExplain(std::string_view path, TextFile*& file, std::int16_t& resultCode);

// Opens the text to pace named on the command line: `hostPath` as the system
// spells it, any length; the screen shows it (upper-cased) as screen text.
void OpenNamedTextOrExplain(const std::string& hostPath, TextFile*& file, std::int16_t& resultCode);

// Opens the documentation file, looked for in the current directory and then
// in the installed program's data folder; returns only with the file open.
void OpenDocOrExplain(std::string_view path, TextFile*& file);

// The check-file-name and the must-be-in-this-directory screens for `path`,
// which could not be opened for the system's error `code`; both then stop
// the program with "kelvarin: PATH: REASON" on the standard error, below the
// screen, and exit code 1.
[[noreturn]] void ExplainMissingText(std::string_view path, int code);
[[noreturn]] void ExplainMissingDoc(std::string_view path, int code);
