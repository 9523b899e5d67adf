// Turns a screen of the console model into the bytes that make a terminal show
// it, given what the terminal shows now: only the cells that changed, a cursor
// move only where the next cell is not where the terminal's cursor already
// stands, colours only where they change, every glyph as UTF-8, the cursor
// placed last. The screen is fitted to the terminal's size first
// (screen_fit.h): whole, less a row at 24 rows, or the size notice on a
// smaller terminal. Pure: builds bytes, writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

// What the terminal shows in its top-left 80x25 area, as far as the renderer
// has drawn it: the screen as fitted to the terminal.
struct TerminalView {
    Screen screen;       // the cells, and where the terminal's cursor stands
    Attribute attribute; // the colours the terminal writes with now
    bool known = false;  // false: unknown (first frame, after a resize)
    // The terminal takes 24-bit colours: the PC's 16 colours are drawn as
    // their own RGB values, not as the terminal's palette of 16.
    bool directColour = false;
    // The terminal has 256 colours (and no direct colour): the PC's 16 colours
    // are drawn as the nearest entries of the palette's fixed cube and grey
    // ramp, which a theme does not redefine.
    bool palette256 = false;
};

// Whether a terminal whose COLORTERM is `colorterm` (null: not set) says it
// takes 24-bit colours ("truecolor" or "24bit").
bool SaysDirectColour(const char* colorterm);

// Whether a terminal whose TERM is `term` and COLORTERM `colorterm` (null:
// not set) says it has 256 colours: TERM ends in "-256color", or COLORTERM
// is set at all.
bool Says256Colours(const char* term, const char* colorterm);

// The entry of the 256-colour palette's fixed part (the 6x6x6 cube, 16-231,
// and the grey ramp, 232-255) nearest to `rgb` (0xRRGGBB), by the distance of
// the three primaries; of two as near, the lower entry.
int Nearest256Colour(std::uint32_t rgb);

// Appends to `out` the bytes that bring the terminal from `view` to `next`, on
// a terminal of `columns` x `rows` (0 or less: taken as 80x25), and makes
// `view` hold what the terminal then shows. An unknown view repaints the whole
// area and resets the colours first, and on a terminal larger than 80x25
// blanks the rest of it. Nothing is appended when nothing changed.
void RenderFrame(TerminalView& view, const Screen& next, int columns, int rows, std::string& out);
