// The row left out is looked for from the bottom up, since the screens keep
// their blank rows low (the pacing's row 24, the rows under the viewer's
// page, the rows under a prompt). The notice is written word by word into a
// screen of its own; the two sizes in it never break across rows.
#include "terminal/screen_fit.h"

#include <algorithm>
#include <string>

namespace {

// Joins the parts of a size in the notice, so that it is never broken across
// rows; shown as a blank.
constexpr char kJoiner = '\x01';

int Smaller(int a, int b) {
    return a < b ? a : b;
}

bool IsBlankRow(const Cell* row) {
    for (int c = 0; c < kScreenColumns; c++) {
        const Cell& cell = row[c];
        if (!IsBlank(cell)) return false;
        if (cell.attribute.background != kDefaultBackground) return false;
    }
    return true;
}

std::string Size(int columns, int rows) {
    return std::to_string(columns) + kJoiner + 'x' + kJoiner + std::to_string(rows);
}

} // namespace

ScreenFit FitFor(int columns, int rows) {
    if (columns <= 0) columns = kScreenColumns;
    if (rows <= 0) rows = kScreenRows;
    if (columns < kScreenColumns || rows < kScreenRows - 1) return ScreenFit::kNotice;
    if (rows == kScreenRows - 1) return ScreenFit::kRowLeftOut;
    return ScreenFit::kWhole;
}

int LeftOutRow(const Screen& screen) {
    for (int row = kScreenRows; row >= 1; row--) {
        if (row != screen.cursorRow && IsBlankRow(screen.cells[row - 1])) return row;
    }
    return 1;
}

void LeaveRowOut(const Screen& screen, int row, Screen& out) {
    out = screen; // the long glyphs with the cells
    for (int r = row; r < kScreenRows; r++)
        std::copy(out.cells[r], out.cells[r] + kScreenColumns, out.cells[r - 1]);
    for (Cell& cell : out.cells[kScreenRows - 1]) cell = Cell{};
    out.cursorColumn = screen.cursorColumn;
    out.cursorRow = screen.cursorRow > row ? screen.cursorRow - 1 : screen.cursorRow;
}

int SizeNotice(int columns, int rows, Screen& out) {
    out = Screen{};
    int width = Smaller(columns, kScreenColumns);
    int height = Smaller(rows, kScreenRows);
    if (width < 1 || height < 1) return 0;
    // A terminal one row short shows the screen with a blank row left out,
    // so the size asked for is the smallest that shows it all.
    std::string text = "kelvarin needs a terminal of " + Size(kScreenColumns, kScreenRows - 1) +
                       " (this one is " + Size(columns, rows) + "). Please make it larger.";

    int row = 1, column = 1; // where the next character goes
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        int length = int(end - at);
        // A word that does not fit behind the row's text starts the next row;
        // a word wider than a row is broken at its edge.
        if (column > 1 && column + length - 1 > width) {
            if (row == height) break;
            row++;
            column = 1;
        }
        for (std::size_t i = at; i < end; i++) {
            if (column > width) {
                if (row == height) break;
                row++;
                column = 1;
            }
            Cell& cell = out.cells[row - 1][column - 1];
            char c = text[i] == kJoiner ? ' ' : text[i];
            SetCellGlyph(out, cell, std::string_view(&c, 1));
            column++;
        }
        at = end + 1;
        column++; // the blank between words
    }
    if (row < height) {
        out.cursorColumn = 1;
        out.cursorRow = row + 1;
    } else {
        int last = width;
        while (last > 0 && IsBlank(out.cells[row - 1][last - 1])) last--;
        out.cursorColumn = Smaller(last + 1, width);
        out.cursorRow = row;
    }
    return row;
}

int FittedRows(int columns, int rows) {
    switch (FitFor(columns, rows)) {
    case ScreenFit::kRowLeftOut: return kScreenRows - 1;
    case ScreenFit::kNotice: {
        Screen notice;
        return SizeNotice(columns, rows, notice);
    }
    case ScreenFit::kWhole: break;
    }
    return kScreenRows;
}
