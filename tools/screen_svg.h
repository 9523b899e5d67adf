// Pictures of the 80x25 screen for the documentation: a Screen as the
// scripted device recorded it, drawn as an SVG image. Each cell's glyph stands
// on a fixed grid (a wide character over two cells), in the colours of the PC
// palette (the terminal's default colours drawn as light grey on black),
// blinking cells blink, and the cursor is a PC-style underline.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

// Grid of the picture, in SVG user units.
constexpr int kSvgCellWidth = 10;
constexpr int kSvgCellHeight = 20;
constexpr int kSvgMargin = 8;

// The whole SVG document for `screen`, with `caption` as its title (read by
// screen readers and shown as a tooltip).
std::string ScreenToSvg(const Screen& screen, std::string_view caption);

// The "#RRGGBB" of a foreground (0-15 or kDefaultForeground) and of a
// background (0-7 or kDefaultBackground).
std::string_view ForegroundColour(int foreground);
std::string_view BackgroundColour(int background);
