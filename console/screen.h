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
// character, or of a short grapheme where a base character carries combining
// marks, NUL-padded. A code page 437 code is held as the UTF-8 of its glyph. A
// wide (East Asian) character takes two cells: the first holds it and is
// marked wide, the second is its continuation, with an empty glyph. The
// console keeps the two halves together: writing over either blanks the other.

struct Cell {
    char glyph[kCellGlyphBytes] = {' '};
    Attribute attribute;
    bool wide = false; // the first half of a wide character
    bool operator==(const Cell&) const = default;
};

// The glyph's bytes; empty for the second half of a wide character.
std::string_view CellGlyph(const Cell& cell);
// The second half of a wide character.
bool IsContinuation(const Cell& cell);
// Makes `cell` hold `utf8` (at most kCellGlyphBytes bytes are kept; the caller
// passes whole characters that fit), not wide.
void SetCellGlyph(Cell& cell, std::string_view utf8);
// A blank in `attribute`.
Cell BlankCell(Attribute attribute);

struct Screen {
    Cell cells[kScreenRows][kScreenColumns]; // [row - 1][column - 1]
    int cursorColumn = 1;                    // 1-80, absolute
    int cursorRow = 1;                       // 1-25, absolute
};
