// Follows a terminal's output stream as an 80x25 terminal would show it: the
// glyphs written (UTF-8), cursor moves, erasing; enough of ECMA-48 to follow
// any full-screen program. Notes every glyph written, with its place, so that
// the caller can tell when a given cell first shows something.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GlyphWrite {
    int column, row; // 1-based
    std::uint32_t codepoint;
};

struct TerminalStream {
    std::uint32_t cells[25][80]; // what the terminal shows, [row - 1][column - 1]
    int column = 1, row = 1;
    bool pendingWrap = false;
    int savedColumn = 1, savedRow = 1;
    // The parser's state between chunks.
    int state = 0;
    std::string sequence;
    std::uint32_t codepoint = 0;
    int continuationBytes = 0;
    // Every glyph written since the caller last emptied this.
    std::vector<GlyphWrite> writes;
};

// A terminal showing blanks, the cursor at (1, 1).
void ResetTerminalStream(TerminalStream& t);

// Follows `bytes`, appending to t.writes.
void FeedTerminalStream(TerminalStream& t, std::string_view bytes);

// The text of row `row` (ASCII; other glyphs as '?').
std::string ShownRow(const TerminalStream& t, int row);

// True when any row shows `text`.
bool ShowsText(const TerminalStream& t, std::string_view text);
