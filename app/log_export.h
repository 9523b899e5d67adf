// kelvarin --export csv|json: every sitting of the reading log on the
// standard output, for a spreadsheet or a script. Without the console: the
// terminal's modes are never touched, and a reader that goes away (a closed
// pipe) ends the writing quietly.
//
// One row a sitting, oldest book first and each book's sittings by time:
// the book's title and path, the start and the end (UTC, ISO 8601), the lines
// read, re-read and skipped, the words read, the reading time, the pacer's
// first and last rate, the reading rate (words read a minute of reading
// time), the questions and right answers, how it ended, its kind, whether it
// was counted by what was read or (kept before that) by what was shown, and
// its identifier. CSV is RFC 4180 (a header row, fields quoted where they
// hold a comma, a quote or a line end, lines ended by CR LF); JSON is one
// object a line with the header's names as keys. Text is UTF-8: a byte that
// is not is written as U+FFFD.
#pragma once

#include <string>

#include "log/reading_log.h"

enum class ExportFormat { kCsv, kJson };

// The format named `word` ("csv", "json"); false for any other.
bool ExportFormatOfWord(const std::string& word, ExportFormat& format);

// The CSV header row, with its line end; JSON has none ("").
std::string ExportHeader(ExportFormat format);

// The row of `sitting` of `book`, with its line end.
std::string ExportRow(ExportFormat format, const LoggedBook& book, const Sitting& sitting);

// Writes the whole log in `format`; `stateOn` false (--no-state,
// KELVARIN_STATE=off) reads nothing. Gives the exit code: 0 (also with no
// log yet: CSV then is the header alone), or 1 when the log cannot be read or
// the standard output fails other than by a closed pipe (one line on the
// standard error says why).
int ExportLog(ExportFormat format, bool stateOn);
