#include "pacing/bottom_row.h"

#include "console/console.h"
#include "text/host_text.h"

void WriteBottomRow(std::string_view message, std::string_view progress) {
    WindowBounds before = CurrentWindow();
    int column = ConsoleScreen().cursorColumn;
    int row = ConsoleScreen().cursorRow;
    // The whole row as the window: a text that ends at column 79 leaves the
    // cursor in column 80 and the row unscrolled.
    SetWindow(1, kScreenRows, kScreenColumns, kScreenRows);
    ClearWindow();
    if (!message.empty()) {
        MoveCursor(5, 1);
        WriteText(message);
    }
    if (!progress.empty()) {
        MoveCursor(kScreenColumns - ColumnsOfText(progress), 1);
        WriteText(progress);
    }
    SetWindow(before.left, before.top, before.right, before.bottom);
    MoveCursor(column - before.left + 1, row - before.top + 1);
}
