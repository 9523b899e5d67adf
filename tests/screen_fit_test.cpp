/*
 * Checks how the 25-row screen is fitted to a terminal of another size. A fit is first chosen from
 * the columns and rows: the whole screen, the screen less one row, or a notice that asks for a
 * larger terminal. For the middle case one test picks the row to drop and another drops it and
 * compares what moved up. The last test wraps the notice and checks that the row count it returns
 * agrees with FittedRows. Screens are built from one letter a row, so a row can be recognised
 * wherever it ends up.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "terminal/screen_fit.h"

namespace {

// A screen with a letter in column 1 of each row of `textRows` (the row's
// number as a letter, A for row 1), blanks on a light grey background filling
// each row of `greyRows`, and the cursor on `cursorRow`.
Screen ScreenWith(std::initializer_list<int> textRows, std::initializer_list<int> greyRows,
                  int cursorRow) {
    Screen screen;
    for (int row : greyRows) {
        for (Cell& cell : screen.cells[row - 1]) cell.attribute = {0, 7, false};
    }
    for (int row : textRows) {
        // Row 1 gives 'A' and row 25 gives 'Y', so no two rows share a letter. Rows are 1-based
        // and the cells array is 0-based, hence the row - 1.
        char letter = char('A' + row - 1);
        SetCellGlyph(screen, screen.cells[row - 1][0], std::string_view(&letter, 1));
    }
    screen.cursorColumn = 5;
    screen.cursorRow = cursorRow;
    return screen;
}

// Rows `from` to `to`, and `more`.
std::vector<int> Rows(int from, int to, std::initializer_list<int> more = {}) {
    // The extra rows go after the range as given: Rows(1, 22, {25}) is 1 to 22 and then 25, which
    // leaves rows 23 and 24 without text.
    std::vector<int> rows;
    for (int row = from; row <= to; row++) rows.push_back(row);
    rows.insert(rows.end(), more);
    return rows;
}

// Takes a vector because the ranges from Rows are built at run time, and an initializer_list
// parameter cannot be given one.
Screen ScreenWithTextOn(const std::vector<int>& textRows, int cursorRow) {
    Screen screen = ScreenWith({}, {}, cursorRow);
    for (int row : textRows) {
        char letter = char('A' + row - 1);
        SetCellGlyph(screen, screen.cells[row - 1][0], std::string_view(&letter, 1));
    }
    return screen;
}

// A zero size does not count as too small: 0 x 0 shows the whole screen, and 0 x 24 is judged by
// its rows alone. One column below 80 or one row below 24 already gives the notice.
TEST(ScreenFit, TheTerminalSizeChoosesHowTheScreenIsShown) {
    struct Case {
        int columns, rows;
        ScreenFit fit;
    } cases[] = {
        {80, 25, ScreenFit::kWhole},       {200, 60, ScreenFit::kWhole},
        {0, 0, ScreenFit::kWhole},         {80, 24, ScreenFit::kRowLeftOut},
        {132, 24, ScreenFit::kRowLeftOut}, {0, 24, ScreenFit::kRowLeftOut},
        {79, 25, ScreenFit::kNotice},      {80, 23, ScreenFit::kNotice},
        {60, 20, ScreenFit::kNotice},      {200, 10, ScreenFit::kNotice},
        {1, 1, ScreenFit::kNotice},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitFor(c.columns, c.rows), c.fit) << c.columns << "x" << c.rows;
}

TEST(ScreenFit, TheLowestBlankRowWithoutTheCursorIsLeftOut) {
    Screen zeroRow = ScreenWith({10}, {}, 10);
    for (Cell& cell : zeroRow.cells[24])
        cell = BlankCell({4, kDefaultBackground, true}); // code 0: a blank
    struct Case {
        const char* screen;
        Screen shown;
        int leftOut;
    } cases[] = {
        {"cleared, cursor at the top", ScreenWith({}, {}, 1), 25},
        {"title: bars, texts, prompt on row 24", ScreenWith({10, 14, 24}, {7, 17, 24}, 24), 25},
        {"missing file, cursor at (1, 24)", ScreenWith({10, 12, 14, 16, 18}, {}, 24), 25},
        {"a paced line on row 23", ScreenWith({23}, {}, 23), 25},
        {"viewer: 22 rows of text and the bar", ScreenWithTextOn(Rows(1, 22, {25}), 25), 24},
        {"page-end message on row 25", ScreenWith({25}, {}, 25), 24},
        {"the cursor alone on row 25", ScreenWith({}, {}, 25), 24},
        {"rows 24 and 25 filled", ScreenWith({24, 25}, {}, 1), 23},
        {"blanks on grey are not blank", ScreenWith({}, {25}, 1), 24},
        {"code 0 and coloured blanks are blank", zeroRow, 25},
        {"every row filled", ScreenWithTextOn(Rows(1, 25), 12), 1},
        {"the one blank row holds the cursor", ScreenWithTextOn(Rows(2, 25), 1), 1},
    };
    // With text on rows 1 to 22 and 25, rows 23 and 24 are blank and the lower one, 24, goes. When
    // no row is both blank and free of the cursor, the answer is row 1, as the last two cases
    // show.
    for (const Case& c : cases) EXPECT_EQ(LeftOutRow(c.shown), c.leftOut) << c.screen;
}

TEST(ScreenFit, TheRowsBelowTheOneLeftOutMoveUpWithTheCursor) {
    Screen screen = ScreenWithTextOn(Rows(1, 25), 20);
    struct Case {
        int leftOut, cursorRow, shownCursorRow;
    } cases[] = {{24, 25, 24}, {24, 10, 10}, {1, 1, 1}, {1, 25, 24}, {25, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.leftOut << " left out");
        screen.cursorRow = c.cursorRow;
        Screen shown;
        LeaveRowOut(screen, c.leftOut, shown);
        for (int row = 1; row <= 24; row++) {
            // With row 24 left out, rows 1 to 23 stay and shown row 24 comes from row 25, the
            // letter 'Y'. With row 1 left out, each shown row comes from the one below it.
            int from = row < c.leftOut ? row : row + 1;
            EXPECT_EQ(CellGlyph(shown, shown.cells[row - 1][0]),
                      std::string(1, char('A' + from - 1)))
                << "row " << row;
        }
        // The 24 kept rows leave row 25 of the result over, and it must hold default cells, not a
        // second copy of the last row.
        for (const Cell& cell : shown.cells[24]) EXPECT_EQ(cell, Cell{});
        EXPECT_EQ(shown.cursorRow, c.shownCursorRow);
        EXPECT_EQ(shown.cursorColumn, 5);
    }
}

// Trailing blanks are dropped, so a row compares with its bare text and a blank row gives "".
std::string RowText(const Screen& screen, int row) {
    std::string text;
    for (const Cell& cell : screen.cells[row - 1]) text += CellGlyph(screen, cell);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(ScreenFit, TheNoticeIsWrappedToTheTerminal) {
    struct Case {
        int columns, rows;
        std::vector<std::string> text;
        int cursorColumn, cursorRow;
    } cases[] = {
        {60,
         20,
         {"kelvarin needs a terminal of 80 x 24 (this one is 60 x 20).", "Please make it larger."},
         1,
         3},
        {40,
         10,
         {"kelvarin needs a terminal of 80 x 24", "(this one is 40 x 10). Please make it",
          "larger."},
         1,
         4},
        {200,
         10,
         {"kelvarin needs a terminal of 80 x 24 (this one is 200 x 10). Please make it", "larger."},
         1,
         3},
        // No row left for the rest: the cursor after the last word shown.
        {20, 3, {"kelvarin needs a", "terminal of 80 x 24", "(this one is"}, 13, 3},
        // A word wider than the terminal is broken at its edge.
        {6, 2, {"kelvar", "in"}, 3, 2},
        {1, 1, {"k"}, 1, 1},
    };
    // At 40 columns the first line ends after 36 characters, since " (this" would make it 42. At
    // 200 columns it still wraps at the screen's own 80. The cursor goes to column 1 of the row
    // below the text if there is one; at 1 x 1 it stays in column 1, as there is no column 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
        Screen notice;
        EXPECT_EQ(SizeNotice(c.columns, c.rows, notice), int(c.text.size()));
        EXPECT_EQ(FittedRows(c.columns, c.rows), int(c.text.size()));
        for (int row = 1; row <= kScreenRows; row++) {
            std::string expected = row <= int(c.text.size()) ? c.text[std::size_t(row - 1)] : "";
            EXPECT_EQ(RowText(notice, row), expected) << "row " << row;
        }
        for (const auto& row : notice.cells)
            for (const Cell& cell : row) EXPECT_EQ(cell.attribute, kStartupAttribute);
        EXPECT_EQ(notice.cursorColumn, c.cursorColumn);
        EXPECT_EQ(notice.cursorRow, c.cursorRow);
    }
    // Sizes that need no notice: 24 rows when one is left out, and never more than the screen's
    // 25, however tall the terminal is.
    EXPECT_EQ(FittedRows(80, 24), 24);
    EXPECT_EQ(FittedRows(120, 40), 25);
}

} // namespace
