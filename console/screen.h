// The cells of the 80x25 text screen, as the console model holds them and as a
// device presents them.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/host_text.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// Colour numbers of the PC palette (foreground 0-15, background 0-7) plus one
// more value each for the terminal's own default colour, which is what the
// program finds at start-up.
constexpr std::uint8_t kDefaultForeground = 16;
constexpr std::uint8_t kDefaultBackground = 8;

struct Attribute {
    std::uint8_t foreground = kDefaultForeground; // 0-15, or kDefaultForeground
    std::uint8_t background = kDefaultBackground; // 0-7, or kDefaultBackground
    bool blink = false;
    bool operator==(const Attribute&) const = default;
};

// The colours found at start-up: the terminal's defaults, not blinking.
constexpr Attribute kStartupAttribute{};

// A cell holds one character as the terminal shows it: the UTF-8 of a Unicode
// character, or of a grapheme where a base character carries combining marks
// or emoji are joined. A code page 437 code is held as the UTF-8 of its glyph.
// A wide (East Asian) character takes two cells: the first holds it and is
// marked wide, the second is its continuation, with an empty glyph. The
// console keeps the two halves together: writing over either blanks the other.
//
// A grapheme of up to kCellGlyphBytes bytes stands in the cell itself,
// NUL-padded: cells stay small and fixed, and the renderer compares them as
// they are. A longer one (a ZWJ sequence of emoji, a letter with many marks)
// stands whole in its screen's table of long glyphs, and the cell refers to
// it. Whatever reads, compares or copies a cell therefore goes through the
// routines below with the screen the cell belongs to.

struct Cell {
    char glyph[kCellGlyphBytes] = {' '}; // or, for a long glyph, where it stands
    Attribute attribute;
    bool wide = false; // the first half of a wide character
    // The same bytes: exact for glyphs that stand in the cell, and for long
    // glyphs only within one screen (SameCell compares across screens).
    bool operator==(const Cell&) const = default;
};

// The bytes a screen keeps for its long glyphs. A page of text shows a few
// of them at most; the table is made room in by dropping the glyphs that no
// cell refers to any longer, and when even that is not enough, a long glyph
// keeps the first whole characters that fit a cell.
constexpr int kLongGlyphRoom = 4096;

// The long glyphs of one screen: written one after the other, each referred to
// from the cells that hold it. A copy takes only the bytes in use.
struct LongGlyphTable {
    int used = 0;
    char bytes[kLongGlyphRoom];
    LongGlyphTable() {}
    LongGlyphTable(const LongGlyphTable& other);
    LongGlyphTable& operator=(const LongGlyphTable& other);
};

struct Screen {
    Cell cells[kScreenRows][kScreenColumns]; // [row - 1][column - 1]
    int cursorColumn = 1;                    // 1-80, absolute
    int cursorRow = 1;                       // 1-25, absolute
    LongGlyphTable longGlyphs;
};

// The glyph's bytes of `cell`, a cell of `screen`; empty for the second half
// of a wide character.
std::string_view CellGlyph(const Screen& screen, const Cell& cell);
// The second half of a wide character.
inline bool IsContinuation(const Cell& cell) {
    return cell.glyph[0] == '\0';
}
// A blank: one space, of whatever colours.
inline bool IsBlank(const Cell& cell) {
    return cell.glyph[0] == ' ' && cell.glyph[1] == '\0';
}
// Whether the glyph stands in its screen's table of long glyphs: the cell
// holds a byte that UTF-8 never has, and where the glyph stands.
constexpr char kLongGlyphMark = '\xFF';
inline bool HoldsLongGlyph(const Cell& cell) {
    return cell.glyph[0] == kLongGlyphMark;
}
// Makes `cell`, a cell of `screen`, hold `utf8` (whole characters), not wide:
// whole, in the cell or in the screen's table of long glyphs; when the table
// has no room left for it, its first whole characters that fit the cell.
void SetCellGlyph(Screen& screen, Cell& cell, std::string_view utf8);
// Makes `into`, a cell of `to`, a copy of `cell`, a cell of `from`: glyph,
// colours and half. (The renderer does this for every cell it draws, so the
// common case is here.)
void CopyLongGlyphCell(Screen& to, Cell& into, const Screen& from, const Cell& cell);
inline void CopyCell(Screen& to, Cell& into, const Screen& from, const Cell& cell) {
    if (HoldsLongGlyph(cell) && &to != &from)
        CopyLongGlyphCell(to, into, from, cell);
    else
        into = cell;
}
// Whether `x` of screen `a` and `y` of screen `b` show the same: glyph,
// colours and half. (The renderer asks this of every cell of every frame.)
bool SameLongGlyphCell(const Screen& a, const Cell& x, const Screen& b, const Cell& y);
inline bool SameCell(const Screen& a, const Cell& x, const Screen& b, const Cell& y) {
    if (HoldsLongGlyph(x) && HoldsLongGlyph(y)) return SameLongGlyphCell(a, x, b, y);
    return x == y;
}
// A blank in `attribute`.
Cell BlankCell(Attribute attribute);
