// The wrap rule for a line wider than a paced line holds: it is split at the
// last blank before the cut, so that words stay whole, and a word wider than
// a paced line is cut into pieces of that width, never inside a character (a
// wide character that would reach column 80 starts the next piece). The
// blanks at a split are dropped; every other character stays, in order.
// Widths count columns of screen text (text/host_text.h).
#pragma once

#include <string_view>

constexpr int kWrapWidth = 79; // columns of a paced line

struct WrapPiece {
    int length; // bytes of `text` that make the piece
    int next;   // where the rest of the line starts: past the piece and its blanks
};

// The first piece of `text`, the rest of a line (at least its first
// kWrapWidth + 1 columns, or all of it when it is narrower). Text of at most
// kWrapWidth columns is one piece unless `lineGoesOn` (more of the line
// follows `text`). Otherwise the piece ends before the last blank that starts
// within the first kWrapWidth + 1 columns, without the blanks that precede
// that one, unless that leaves nothing: then it is the graphemes that fit the
// first kWrapWidth columns. `next` skips the blanks after the piece that
// `text` holds.
WrapPiece NextWrapPiece(std::string_view text, bool lineGoesOn = false);
