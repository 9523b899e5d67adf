// The renderer walks the rows the terminal can show and, in each, the cells
// that differ from what the terminal shows. While it draws it follows the
// terminal's cursor (the pen): a cell right after the one just drawn needs no
// cursor move. After a glyph in the terminal's last column, or in column 80,
// the terminal may be waiting to wrap, and terminals disagree on what the next
// glyph does then, so the pen counts as lost and the next cell is reached with
// an absolute move.
//
// A row that ends in blanks in the default background is finished with EL
// (erase to end of line) when that is shorter than drawing its changed blanks,
// but only where the terminal is no wider than 80 columns, since EL also
// erases to the right of the 80x25 area. Terminals keep the colours set at
// the erase in the cells it blanks (the cursor later shows on them), so the
// erase is written in the attribute those cells hold.
//
// Colours are the palette's SGR codes, or, on a terminal that takes 24-bit
// colours, the PC's own RGB values, so that black on light grey shows the
// same on a light theme as on a dark one. On a terminal of 256 colours they
// are the nearest entries of its fixed colour cube and grey ramp, which themes
// leave alone (a light theme makes palette colour 7 nearly white).
//
// What the terminal shows of the screen is fitted to its size first (the
// whole screen, the screen less a row, or the size notice); the view holds
// what is fitted, so the diff is between two fitted screens. A full repaint
// on a terminal larger than the screen also blanks everything right of and
// below it, without erasing from the top left: some terminals take an erase
// of the whole screen as a clear, and push what it held into their history.
#include "terminal/frame_render.h"

#include <cstdint>
#include <string_view>

#include "terminal/screen_fit.h"
#include "text/host_text.h"

namespace {

// PC colour number -> ANSI colour number (the PC counts blue 1, red 4; ANSI
// red 1, blue 4).
const int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's 16 colours as RGB.
const std::uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

const char kEraseToEndOfLine[] = "\x1b[K";
const char kEraseToEndOfScreen[] = "\x1b[J";
const char kResetColours[] = "\x1b[0m";

struct Pen {
    int column, row; // 1-based
    bool known;
};

void AppendNumber(std::string& out, int n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) out += digits[--count];
}

// CUP in its shortest form.
void MoveTo(std::string& out, Pen& pen, int column, int row) {
    if (pen.known && pen.column == column && pen.row == row) return;
    out += "\x1b[";
    if (row != 1 || column != 1) AppendNumber(out, row);
    if (column != 1) {
        out += ';';
        AppendNumber(out, column);
    }
    out += 'H';
    pen = {column, row, true};
}

void AppendSgrPart(std::string& out, bool& first, int code) {
    out += first ? "\x1b[" : ";";
    first = false;
    AppendNumber(out, code);
}

// The six levels of each primary in the 256-colour palette's cube (entries 16
// to 231), and its grey ramp (232 to 255): 8, 18, ... 238.
const int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int SquaredDistance(std::uint32_t rgb, int red, int green, int blue) {
    int dr = int(rgb >> 16 & 0xFF) - red, dg = int(rgb >> 8 & 0xFF) - green,
        db = int(rgb & 0xFF) - blue;
    return dr * dr + dg * dg + db * db;
}

// The SGR parts of PC colour `colour` (0-15) as a 256-colour palette entry:
// `base` 38 for the foreground, 48 for the background.
void AppendPaletteParts(std::string& out, bool& first, int base, int colour) {
    AppendSgrPart(out, first, base);
    AppendSgrPart(out, first, 5);
    AppendSgrPart(out, first, Nearest256Colour(kPcRgb[colour]));
}

// The SGR parts of PC colour `colour` (0-15) as an RGB value: `base` 38 for
// the foreground, 48 for the background.
void AppendRgbParts(std::string& out, bool& first, int base, int colour) {
    std::uint32_t rgb = kPcRgb[colour];
    AppendSgrPart(out, first, base);
    AppendSgrPart(out, first, 2);
    for (int shift = 16; shift >= 0; shift -= 8)
        AppendSgrPart(out, first, int(rgb >> shift & 0xFF));
}

// One SGR with just the parts that change.
void SetAttribute(std::string& out, Attribute& current, const Attribute& wanted, bool direct,
                  bool palette256) {
    if (current == wanted) return;
    bool first = true;
    if (current.foreground != wanted.foreground) {
        int f = wanted.foreground;
        if (f >= kDefaultForeground)
            AppendSgrPart(out, first, 39);
        else if (direct)
            AppendRgbParts(out, first, 38, f);
        else if (palette256)
            AppendPaletteParts(out, first, 38, f);
        else
            AppendSgrPart(out, first, f >= 8 ? 90 + kAnsiColour[f - 8] : 30 + kAnsiColour[f]);
    }
    if (current.background != wanted.background) {
        int b = wanted.background;
        if (b >= kDefaultBackground)
            AppendSgrPart(out, first, 49);
        else if (direct)
            AppendRgbParts(out, first, 48, b & 7);
        else if (palette256)
            AppendPaletteParts(out, first, 48, b & 7);
        else
            AppendSgrPart(out, first, 40 + kAnsiColour[b & 7]);
    }
    if (current.blink != wanted.blink) AppendSgrPart(out, first, wanted.blink ? 5 : 25);
    out += 'm';
    current = wanted;
}

void SetAttribute(std::string& out, TerminalView& view, const Attribute& wanted) {
    SetAttribute(out, view.attribute, wanted, view.directColour, view.palette256);
}

// A cell that EL written in `erasedAs` leaves as it should be: a blank in
// those colours. Only an attribute on the default background, not blinking,
// erases.
bool IsErasable(const Cell& cell, const Attribute& erasedAs) {
    return erasedAs.background == kDefaultBackground && !erasedAs.blink && IsBlank(cell) &&
           cell.attribute == erasedAs;
}

// Whether erasing from `from` (0-based) to the row's end beats drawing the
// changed cells there one by one: more than three of them, or a gap between
// them that would cost a cursor move.
bool EraseIsShorter(const TerminalView& view, const Screen& next, int row, int from, int width) {
    const Cell* shown = view.screen.cells[row];
    const Cell* wanted = next.cells[row];
    int changed = 0;
    int lastChanged = -1;
    bool gap = false;
    for (int c = from; c < width; c++) {
        if (view.known && SameCell(view.screen, shown[c], next, wanted[c])) continue;
        if (lastChanged >= 0 && c != lastChanged + 1) gap = true;
        changed++;
        lastChanged = c;
    }
    return changed > 3 || gap;
}

int DigitCount(int n) {
    int count = 1;
    for (; n >= 10; n /= 10) count++;
    return count;
}

// The length of the CUP that MoveTo would write, without writing it: this is
// asked for every changed cell after a gap.
int CursorMoveLength(int column, int row) {
    int length = 3; // ESC [ ... H
    if (row != 1 || column != 1) length += DigitCount(row);
    if (column != 1) length += 1 + DigitCount(column);
    return length;
}

// A cell's glyph is the UTF-8 that the terminal shows; the second half of a
// wide character has none (the first half drew both columns).
void AppendGlyph(std::string& out, const Screen& screen, const Cell& cell) {
    out += CellGlyph(screen, cell);
}

// Whether terminals disagree on the columns that `cell`'s glyph takes: then
// where the terminal's cursor stands after it is not known. Only a glyph of
// more than one character, or a regional indicator, can be such.
bool WidthIsDisputed(const Screen& screen, const Cell& cell) {
    std::string_view glyph = CellGlyph(screen, cell);
    if (glyph.size() < 4) return false;
    bool disputed;
    GraphemeColumns(glyph, disputed);
    return disputed;
}

// Whether the pen had better reach cell `c` (0-based) of `row` by drawing the
// few unchanged cells before it again instead of moving there: only on the
// same row, only over cells in the colours the terminal writes with now.
bool RedrawGapIsShorter(const Screen& shownScreen, const Attribute& current, const Pen& pen, int c,
                        int row) {
    if (!pen.known || pen.row != row + 1 || pen.column > c + 1) return false;
    const Cell* shown = shownScreen.cells[row];
    int bytes = 0;
    for (int g = pen.column - 1; g < c; g++) {
        if (!(shown[g].attribute == current) || shown[g].wide || IsContinuation(shown[g]) ||
            WidthIsDisputed(shownScreen, shown[g]))
            return false;
        bytes += int(CellGlyph(shownScreen, shown[g]).size());
    }
    return bytes < CursorMoveLength(c + 1, row + 1);
}

void RenderRow(TerminalView& view, const Screen& next, int row, int width, bool mayErase, Pen& pen,
               std::string& out) {
    Screen& shownScreen = view.screen;
    Cell* shown = shownScreen.cells[row];
    const Cell* wanted = next.cells[row];
    // Whether cell `c` of the row shows already what it should.
    auto unchanged = [&](int c) { return SameCell(shownScreen, shown[c], next, wanted[c]); };
    // Notes that cell `c` of the row now shows what it should.
    auto drawn = [&](int c) { CopyCell(shownScreen, shown[c], next, wanted[c]); };
    // The blanks that end the row, all in the attribute of its last cell.
    const Attribute erasedAs = wanted[width - 1].attribute;
    int erasableFrom = width;
    while (erasableFrom > 0 && IsErasable(wanted[erasableFrom - 1], erasedAs)) erasableFrom--;

    for (int c = 0; c < width; c++) {
        // A wide character is drawn whole from its first half, which counts
        // as changed when either half is.
        bool wide = wanted[c].wide && c + 1 < kScreenColumns;
        if (view.known && unchanged(c) && (!wide || unchanged(c + 1))) continue;
        if (IsContinuation(wanted[c]) && view.known && c > 0 && unchanged(c - 1) &&
            shown[c - 1].wide) {
            drawn(c); // drawn with its first half
            continue;
        }
        if (mayErase && c >= erasableFrom && EraseIsShorter(view, next, row, c, width)) {
            MoveTo(out, pen, c + 1, row + 1);
            SetAttribute(out, view, erasedAs);
            out += kEraseToEndOfLine;
            for (; c < width; c++) drawn(c);
            return;
        }
        if (!RedrawGapIsShorter(shownScreen, view.attribute, pen, c, row))
            MoveTo(out, pen, c + 1, row + 1);
        for (; pen.column < c + 1; pen.column++)
            AppendGlyph(out, shownScreen, shown[pen.column - 1]);
        SetAttribute(out, view, wanted[c].attribute);
        bool disputed = WidthIsDisputed(next, wanted[c]);
        if (wide && c + 1 >= width) {
            // Only the first half fits the terminal: a blank stands for it.
            out += ' ';
        } else if (IsContinuation(wanted[c])) {
            out += ' '; // a second half without its first: never made by the console
        } else {
            AppendGlyph(out, next, wanted[c]);
        }
        drawn(c);
        pen.column++;
        if (wide && c + 1 < width) {
            drawn(c + 1);
            pen.column++;
            c++;
        }
        if (c + 1 >= width || c + 1 == kScreenColumns) pen.known = false; // pending wrap
        if (disputed) pen.known = false; // placed by an absolute move next
    }
}

int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

// Blanks what lies right of and below the 80x25 area on a terminal larger
// than it, in the terminal's own background.
void EraseOutside(TerminalView& view, int columns, int rows, int height, Pen& pen,
                  std::string& out) {
    if (columns <= kScreenColumns && rows <= kScreenRows) return;
    SetAttribute(out, view, kStartupAttribute);
    if (columns > kScreenColumns) {
        for (int row = 1; row <= height; row++) {
            MoveTo(out, pen, kScreenColumns + 1, row);
            out += kEraseToEndOfLine;
        }
    }
    if (rows > kScreenRows) {
        MoveTo(out, pen, 1, kScreenRows + 1);
        out += kEraseToEndOfScreen;
    }
}

// Renders `next`, fitted already, on the terminal's top-left area.
void RenderFitted(TerminalView& view, const Screen& next, int columns, int rows, std::string& out) {
    int width = columns < kScreenColumns ? columns : kScreenColumns;
    int height = rows < kScreenRows ? rows : kScreenRows;
    bool mayErase = columns <= kScreenColumns;

    Pen pen{view.screen.cursorColumn, view.screen.cursorRow, view.known};
    bool repaint = !view.known;
    if (repaint) {
        out += kResetColours;
        view.attribute = kStartupAttribute;
    }
    for (int row = 0; row < height; row++) RenderRow(view, next, row, width, mayErase, pen, out);
    if (repaint) EraseOutside(view, columns, rows, height, pen, out);
    view.known = true;

    int cursorColumn = Clamp(next.cursorColumn, 1, width);
    int cursorRow = Clamp(next.cursorRow, 1, height);
    MoveTo(out, pen, cursorColumn, cursorRow);
    view.screen.cursorColumn = cursorColumn;
    view.screen.cursorRow = cursorRow;
}

} // namespace

bool SaysDirectColour(const char* colorterm) {
    if (!colorterm) return false;
    std::string_view value = colorterm;
    return value == "truecolor" || value == "24bit";
}

bool Says256Colours(const char* term, const char* colorterm) {
    if (colorterm != nullptr && *colorterm != '\0') return true;
    std::string_view value = term != nullptr ? term : "";
    std::string_view suffix = "-256color";
    return value.size() > suffix.size() && value.substr(value.size() - suffix.size()) == suffix;
}

int Nearest256Colour(std::uint32_t rgb) {
    int best = 16, bestDistance = INT32_MAX;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++) {
                int d = SquaredDistance(rgb, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
                if (d < bestDistance) best = 16 + 36 * r + 6 * g + b, bestDistance = d;
            }
    for (int i = 0; i < 24; i++) {
        int level = 8 + 10 * i;
        int d = SquaredDistance(rgb, level, level, level);
        if (d < bestDistance) best = 232 + i, bestDistance = d;
    }
    return best;
}

void RenderFrame(TerminalView& view, const Screen& next, int columns, int rows, std::string& out) {
    if (columns <= 0) columns = kScreenColumns;
    if (rows <= 0) rows = kScreenRows;
    switch (FitFor(columns, rows)) {
    case ScreenFit::kWhole: RenderFitted(view, next, columns, rows, out); return;
    case ScreenFit::kRowLeftOut: {
        Screen fitted;
        LeaveRowOut(next, LeftOutRow(next), fitted);
        RenderFitted(view, fitted, columns, rows, out);
        return;
    }
    case ScreenFit::kNotice: {
        Screen notice;
        SizeNotice(columns, rows, notice);
        RenderFitted(view, notice, columns, rows, out);
        return;
    }
    }
}
