// What follows an unpaced reading test (--test): the test recorded in the
// reading log as a sitting of kind 'test' (when the text is a file by name
// and the log is kept), so that the place moves on as after any sitting, and
// one result line on the standard output:
//   unpaced: 264 words a minute, 4 of 5 right, effective 211
// The reading rate is the words of the pages read per minute of their time
// (each page from its appearance to its Space); the effective rate is that
// rate times the share of answers right.
#pragma once

#include <cstdint>
#include <string>

#include "app/reading_end.h"

// The words a minute of `words` read in `readingMs`, rounded; 0 for no time.
std::int64_t UnpacedRate(std::int64_t words, std::int64_t readingMs);

// The result line (without a line end).
std::string TestResultLine(std::int64_t words, std::int64_t readingMs, int questions, int right);

// After a test whose console has closed: records it, when it was completed,
// and writes the result line; a test ended by Esc records nothing and says so.
void EndOfTest(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end);
