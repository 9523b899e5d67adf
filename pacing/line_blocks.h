// The blocks that hold the stored lines of the paced text: one size each,
// allocated one at a time when a line is stored and kept until the program
// stops.
#pragma once

#include "pacing/paced_text.h"

// A new block holding an empty line, or null when no memory is left.
PacedLine* NewLineBlock();

// Gives back every block that `text` refers to and empties it: all entries
// empty and 0, LineCount 0. Only for a run started again in the same process
// (the tests do this); within a run no block is given back.
void ReleaseLineBlocks(PacedText& text);
