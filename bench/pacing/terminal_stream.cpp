// The terminal's side of the stream: a small state machine over ground, ESC,
// CSI and string states, and the cell grid it changes.
#include "bench/pacing/terminal_stream.h"

#include <cstdlib>

namespace {

// The value lives in t.state between calls, so a sequence may be cut anywhere by the end of a
// chunk. kGround has to stay first, since a new TerminalStream starts with state 0.
enum State { kGround, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// Both columns are 1-based and included. Erasing changes cells but adds nothing to t.writes, so a
// blanked cell is never taken for a written glyph.
void Erase(TerminalStream& t, int row, int fromColumn, int toColumn) {
    for (int c = fromColumn; c <= toColumn; c++) t.cells[row - 1][c - 1] = ' ';
}

void ScrollUp(TerminalStream& t) {
    // Goes from the top down so that each row is copied up before it is overwritten itself.
    for (int r = 1; r < 25; r++)
        for (int c = 1; c <= 80; c++) t.cells[r - 1][c - 1] = t.cells[r][c - 1];
    Erase(t, 25, 1, 80);
}

void LineFeed(TerminalStream& t) {
    if (t.row < 25)
        t.row++;
    else
        ScrollUp(t);
}

// The wrap is put off: a glyph in column 80 leaves the cursor there with pendingWrap set, and only
// the next glyph moves to column 1 of the next row. Wrapping at once would scroll the screen as
// soon as row 25, column 80 was filled.
void PutGlyph(TerminalStream& t, std::uint32_t cp) {
    if (t.pendingWrap) {
        t.pendingWrap = false;
        t.column = 1;
        LineFeed(t);
    }
    t.cells[t.row - 1][t.column - 1] = cp;
    t.writes.push_back(GlyphWrite{t.column, t.row, cp});
    if (t.column < 80)
        t.column++;
    else
        t.pendingWrap = true;
}

// The numeric parameters of a CSI sequence; missing ones are 0.
std::vector<int> Parameters(const std::string& s) {
    // Starts with one 0, so p[0] exists even for an empty sequence: "25;9" gives {25, 9} and ";5"
    // gives {0, 5}.
    std::vector<int> p{0};
    for (char c : s) {
        if (c >= '0' && c <= '9')
            p.back() = p.back() * 10 + (c - '0');
        else if (c == ';' || c == ':')
            p.push_back(0);
    }
    return p;
}

void RunCsi(TerminalStream& t, char final) {
    if (!t.sequence.empty() && (t.sequence[0] == '?' || t.sequence[0] == '>')) return; // modes
    std::vector<int> p = Parameters(t.sequence);
    // For moves a missing or zero parameter counts as 1, so a bare H goes to row 1, column 1. K
    // and J test p[0] itself, because there 0 is a mode of its own.
    int n = p[0] ? p[0] : 1;
    int second = p.size() > 1 && p[1] ? p[1] : 1;
    t.pendingWrap = false;
    switch (final) {
    case 'H':
    case 'f':
        t.row = Clamp(n, 1, 25);
        t.column = Clamp(second, 1, 80);
        break;
    case 'A': t.row = Clamp(t.row - n, 1, 25); break;
    case 'B':
    case 'e': t.row = Clamp(t.row + n, 1, 25); break;
    case 'C':
    case 'a': t.column = Clamp(t.column + n, 1, 80); break;
    case 'D': t.column = Clamp(t.column - n, 1, 80); break;
    case 'E': t.row = Clamp(t.row + n, 1, 25), t.column = 1; break;
    case 'F': t.row = Clamp(t.row - n, 1, 25), t.column = 1; break;
    case 'G':
    case '`': t.column = Clamp(n, 1, 80); break;
    case 'd': t.row = Clamp(n, 1, 25); break;
    // The end is clamped to the row: from column 78 with n = 5 it would be 82, so columns 78 to 80
    // are blanked.
    case 'X': Erase(t, t.row, t.column, Clamp(t.column + n - 1, 1, 80)); break;
    case 'K':
        if (p[0] == 0) Erase(t, t.row, t.column, 80);
        if (p[0] == 1) Erase(t, t.row, 1, t.column);
        if (p[0] == 2) Erase(t, t.row, 1, 80);
        break;
    case 'J':
        // From the cursor to the end of the screen: the rest of its own row, then the whole rows
        // below.
        if (p[0] == 0) {
            Erase(t, t.row, t.column, 80);
            for (int r = t.row + 1; r <= 25; r++) Erase(t, r, 1, 80);
        }
        if (p[0] == 1) {
            for (int r = 1; r < t.row; r++) Erase(t, r, 1, 80);
            Erase(t, t.row, 1, t.column);
        }
        if (p[0] == 2 || p[0] == 3)
            for (int r = 1; r <= 25; r++) Erase(t, r, 1, 80);
        break;
    default: break; // colours (m) and everything else leave the cells alone
    }
}

void Control(TerminalStream& t, unsigned char b) {
    switch (b) {
    case '\r': t.column = 1, t.pendingWrap = false; break;
    case '\n':
    case '\v':
    case '\f': LineFeed(t); break;
    case '\b':
        if (t.column > 1) t.column--;
        t.pendingWrap = false;
        break;
    case '\t': t.column = Clamp((t.column + 8) / 8 * 8 + 1, 1, 80); break;
    case 0x1b: t.state = kEscape; break;
    default: break; // BEL and the rest show nothing
    }
}

// Decodes UTF-8 a byte at a time, keeping the partial code point in t. Bytes D0 96 give 0x10, then
// 0x10 << 6 | 0x16 = 0x416, and the glyph is put only when the last byte is in.
void Ground(TerminalStream& t, unsigned char b) {
    if (t.continuationBytes > 0 && (b & 0xC0) == 0x80) {
        t.codepoint = (t.codepoint << 6) | (b & 0x3F);
        if (--t.continuationBytes == 0) PutGlyph(t, t.codepoint);
        return;
    }
    // Any other byte drops an unfinished character and is then handled afresh, so a cut-off
    // character can't swallow the control or escape that follows it.
    t.continuationBytes = 0;
    if (b < 0x20 || b == 0x7f) return Control(t, b);
    if (b < 0x80) return PutGlyph(t, b);
    if ((b & 0xE0) == 0xC0)
        t.codepoint = b & 0x1F, t.continuationBytes = 1;
    else if ((b & 0xF0) == 0xE0)
        t.codepoint = b & 0x0F, t.continuationBytes = 2;
    else if ((b & 0xF8) == 0xF0)
        t.codepoint = b & 0x07, t.continuationBytes = 3;
    else
        PutGlyph(t, '?');
}

void Escape(TerminalStream& t, unsigned char b) {
    // Set first, so that one-byte commands end here; the cases that open a longer sequence
    // override it.
    t.state = kGround;
    switch (b) {
    case '[':
        t.sequence.clear();
        t.state = kCsi;
        break;
    case ']':
    case 'P':
    case '_':
    case '^': t.state = kString; break;
    case '7':
        t.savedColumn = t.column;
        t.savedRow = t.row;
        break;
    case '8':
        t.column = t.savedColumn;
        t.row = t.savedRow;
        break;
    case 'D': LineFeed(t); break;
    case 'E':
        t.column = 1;
        LineFeed(t);
        break;
    case 'c': ResetTerminalStream(t); break;
    default:
        // Sequences such as ESC ( B have a further byte, which must be consumed or the B would
        // appear as a glyph.
        if (b >= 0x20 && b <= 0x2f) t.state = kEscapeIntermediate;
        break;
    }
}

} // namespace

// Needed before the first feed, as cells has no initial value. It leaves t.writes alone, so glyphs
// already noted survive a reset arriving in the stream.
void ResetTerminalStream(TerminalStream& t) {
    for (auto& row : t.cells)
        for (auto& cell : row) cell = ' ';
    t.column = t.row = 1;
    t.pendingWrap = false;
    t.state = kGround;
    t.continuationBytes = 0;
}

void FeedTerminalStream(TerminalStream& t, std::string_view bytes) {
    for (char c : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range tests.
        unsigned char b = static_cast<unsigned char>(c);
        switch (t.state) {
        case kGround: Ground(t, b); break;
        case kEscape: Escape(t, b); break;
        case kEscapeIntermediate:
            if (b < 0x20 || b > 0x2f) t.state = kGround;
            break;
        case kCsi:
            if (b >= 0x40 && b <= 0x7e) {
                t.state = kGround;
                RunCsi(t, char(b));
            } else if (b == 0x1b) {
                // An ESC inside a CSI sequence abandons it and begins a new one.
                t.state = kEscape;
            } else {
                t.sequence += char(b);
            }
            break;
        case kString:
            if (b == 0x07) t.state = kGround;
            if (b == 0x1b) t.state = kStringEscape;
            break;
        case kStringEscape: t.state = b == '\\' ? kGround : kString; break;
        }
    }
}

std::string ShownRow(const TerminalStream& t, int row) {
    std::string text;
    // One char per cell, so an index in the result is the column less 1, even where '?' stands for
    // a wider code point.
    for (std::uint32_t cp : t.cells[row - 1]) text += cp < 0x80 ? char(cp) : '?';
    return text;
}

// Rows are searched one at a time, so text that wraps onto the next row is not found.
bool ShowsText(const TerminalStream& t, std::string_view text) {
    for (int r = 1; r <= 25; r++)
        if (ShownRow(t, r).find(text) != std::string::npos) return true;
    return false;
}
