// The wrap rule for a line longer than a paced line holds: it is split at the
// last blank before the cut, so that words stay whole, and a word longer than
// a paced line is cut into pieces of that length. The blanks at a split are
// dropped; every other character stays, in order.
#pragma once

#include <string_view>

constexpr int kWrapWidth = 79; // characters of a paced line

struct WrapPiece {
    int length; // characters of `text` that make the piece
    int next;   // where the rest of the line starts: past the piece and its blanks
};

// The first piece of `text`, the rest of a line (at least its first
// kWrapWidth + 1 characters, or all of it when it is shorter). Text of at most
// kWrapWidth characters is one piece. Otherwise the piece ends before the last
// blank among the first kWrapWidth + 1 characters, without the blanks that
// precede that one, unless that leaves nothing: then it is the first
// kWrapWidth characters. `next` skips the blanks after the piece that `text`
// holds.
WrapPiece NextWrapPiece(std::string_view text);
