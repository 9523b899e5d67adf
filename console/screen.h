// The cells of the 80x25 text screen, as the console model holds them and as a
// device presents them.
#pragma once

#include <cstdint>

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

struct Cell {
    std::uint8_t character = ' '; // code page 437 code
    Attribute attribute;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    Cell cells[kScreenRows][kScreenColumns]; // [row - 1][column - 1]
    int cursorColumn = 1;                    // 1-80, absolute
    int cursorRow = 1;                       // 1-25, absolute
};
