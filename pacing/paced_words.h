// The words of the paced lines shown, for the reading log: runs of characters
// that are not blanks.
#pragma once

#include <cstdint>

#include "pacing/paced_text.h"

// The words of entry `index` of `text`.
std::int64_t WordsOfPacedLine(const PacedText& text, int index);

// The words of entries 1 to `count` of `text`.
std::int64_t WordsOfPacedLines(const PacedText& text, int count);

// The words of entries `first` to `last` of `text` (none when first > last).
std::int64_t WordsOfPacedLineRange(const PacedText& text, int first, int last);
