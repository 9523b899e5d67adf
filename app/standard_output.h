// Writing the program's answers (the summary, --history) to the standard
// output, and its warnings to the standard error. A reader that has gone (`kelvarin ... | head -1`,
// `| true`) ends nothing: SIGPIPE is ignored while the text is written, and the broken pipe only
// ends the writing.
#pragma once

#include <string>

// Writes `text` whole; false (errno tells) when the standard output failed.
bool WriteToStandardOutput(const std::string& text);

// Writes a warning (one line, without its end; nothing when empty) and a line
// end to the standard error, made harmless for the terminal.
void WriteWarning(const std::string& warning);
