// The blocks that hold the stored lines of the paced text (paced_text.h),
// allocated one at a time when a line is stored and kept until the program
// stops.
#pragma once

#include <string_view>

#include "pacing/paced_text.h"

// A new block holding `line` (screen text of at most 79 columns), or null
// when no memory is left.
StoredLine* NewLineBlock(std::string_view line);

// The text that `block` holds.
std::string_view TextOf(const StoredLine* block);

// Gives back every block that `text` refers to and empties it: all entries
// empty and 0, LineCount 0. Only for a run started again in the same process
// (the tests do this); within a run no block is given back.
void ReleaseLineBlocks(PacedText& text);
