// Overstrike as a formatter writes it for a printer and a pager reads it: a
// character, a backspace and the same character again is that character in
// bold; an underscore, a backspace and a character (or a character, a
// backspace and an underscore) is that character underlined. The text keeps
// the character alone. Any other backspace stays as it is, and is shown as
// its glyph.
#pragma once

#include <cstddef>

// The most bytes of a text's end that FoldOverstrike may hold back: a
// character (4 bytes), a backspace and a character cut short (3 bytes).
constexpr std::size_t kMostOverstrikeHeld = 8;

// Folds the overstrike in `bytes[0, n)` in place and gives how many bytes the
// folded text has. Unless `atEnd`, the folded text's last `held` bytes (at
// most kMostOverstrikeHeld, never across a line end) may still be the start
// of an overstrike whose rest has not come yet: the caller puts them before
// the next bytes and folds them again, and gives out only the bytes before
// them. A character is a whole UTF-8 sequence, else one byte.
std::size_t FoldOverstrike(unsigned char* bytes, std::size_t n, bool atEnd, std::size_t& held);
