// The line editor, beside the console whose routines it echoes with.
#pragma once

#include "text/bounded_text.h"

// Reads a typed line: echoes at the cursor, at most 126 columns of typed
// characters (a wide one takes two; Backspace takes away one whole character
// with its marks). Gives the line, as UTF-8, without its end. Remembers it as
// the previous line for Ctrl-D/Ctrl-F while the console stays open (a console
// just opened has none). A pending second code left from before the line
// began is dropped.
constexpr int kTypedLineBound = 126;
using TypedLine = BoundedText<kTypedLineBound>;
TypedLine ReadTypedLine();
