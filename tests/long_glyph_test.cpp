// Graphemes longer than a cell holds in itself: the console keeps them whole
// beside the cells, and every path a cell takes keeps them so: read back,
// rendered to the terminal, scrolled, copied with the screen, written over.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "terminal/frame_render.h"
#include "tests/scenario.h"

namespace {

// A ZWJ family of four with skin tones (41 bytes, two columns), and a letter
// with 20 combining marks (41 bytes, one column).
const std::string kFamily = "👨🏽\u200D👩🏽\u200D👧🏽\u200D👦🏽";
const std::string kMarks = [] {
    std::string x = "x";
    for (int i = 0; i < 20; i++) x += "\u0301";
    return x;
}();

struct LongGlyphCase {
    const char* name;
    std::string glyph;
    bool wide;
    int column; // where it is written on row 24
};

const LongGlyphCase kCases[] = {
    {"a wide ZWJ sequence", kFamily, true, 5},
    {"a wide ZWJ sequence in the last two columns", kFamily, true, 79},
    {"a letter with many marks", kMarks, false, 5},
    {"a letter with many marks in the last column", kMarks, false, 80},
};

struct LongGlyphTest : ::testing::Test {
    void SetUp() override {
        ScriptDevice({});
        OpenConsole();
    }
    void TearDown() override { CloseConsole(); }
};

// How many times `part` stands in `text`.
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// Expects `screen` (`what` it is) to show `c.glyph` whole at (c.column,
// row), in its two cells when wide.
void ExpectGlyphAt(const char* what, const Screen& screen, const LongGlyphCase& c, int row) {
    SCOPED_TRACE(what);
    const Cell& cell = screen.cells[row - 1][c.column - 1];
    EXPECT_EQ(CellGlyph(screen, cell), c.glyph);
    EXPECT_EQ(cell.wide, c.wide);
    if (c.wide) {
        EXPECT_TRUE(IsContinuation(screen.cells[row - 1][c.column]));
    }
    EXPECT_EQ(ColumnsOfText(RowText(screen, row)), kScreenColumns);
}

TEST_F(LongGlyphTest, AGraphemeLongerThanACellIsKeptWholeOnEveryPath) {
    for (const LongGlyphCase& c : kCases) {
        SCOPED_TRACE(c.name);
        RestoreNormalVideo();
        ClearWindow();
        MoveCursor(c.column, 24);
        WriteText(c.glyph);
        ExpectGlyphAt("written", ConsoleScreen(), c, 24);

        // Rendered: the frame holds it byte for byte, once; a second frame of
        // the same screen has nothing to send.
        TerminalView view;
        std::string frame;
        RenderFrame(view, ConsoleScreen(), 80, 25, frame);
        EXPECT_EQ(Occurrences(frame, c.glyph), 1);
        ExpectGlyphAt("the terminal's view", view.screen, c, 24);
        frame.clear();
        RenderFrame(view, ConsoleScreen(), 80, 25, frame);
        EXPECT_EQ(frame, "") << "the same screen again";

        // Scrolled: a line end on the last row moves it up a row, and the
        // terminal is sent it there.
        Screen saved = ConsoleScreen();
        MoveCursor(1, 25);
        WriteLine("");
        ExpectGlyphAt("scrolled", ConsoleScreen(), c, 23);
        RenderFrame(view, ConsoleScreen(), 80, 25, frame);
        EXPECT_EQ(Occurrences(frame, c.glyph), 1);

        // Written over with a short cluster: no trace of it on the screen or
        // in the next frame; the copy saved before keeps it, and a repaint
        // of the copy shows it.
        MoveCursor(c.column, 23);
        WriteText("é");
        EXPECT_EQ(RowText(ConsoleScreen(), 23), std::string(std::size_t(c.column - 1), ' ') + "é" +
                                                    std::string(std::size_t(80 - c.column), ' '));
        frame.clear();
        RenderFrame(view, ConsoleScreen(), 80, 25, frame);
        EXPECT_EQ(Occurrences(frame, "é"), 1);
        EXPECT_EQ(Occurrences(RowText(view.screen, 23), c.glyph), 0);
        ExpectGlyphAt("saved", saved, c, 24);
        TerminalView repainted;
        frame.clear();
        RenderFrame(repainted, saved, 80, 25, frame);
        EXPECT_EQ(Occurrences(frame, c.glyph), 1);
        // On a terminal of 24 rows, with a blank row left out above it (the
        // cursor keeps the last row in).
        saved.cursorRow = 25;
        TerminalView shorter;
        frame.clear();
        RenderFrame(shorter, saved, 80, 24, frame);
        EXPECT_EQ(Occurrences(frame, c.glyph), 1);
        ExpectGlyphAt("a row left out", shorter.screen, c, 23);
    }
}

TEST_F(LongGlyphTest, MarksWrittenOneByOneJoinTheirBaseWhole) {
    WriteText("x");
    for (int i = 0; i < 20; i++) WriteText("\u0301");
    WriteText("y");
    EXPECT_EQ(TextAt(ConsoleScreen(), 1, 1, 2), kMarks + "y");
}

TEST_F(LongGlyphTest, TheRoomOfGlyphsWrittenOverIsTakenAgain) {
    // Far more long glyphs written than the screen has room for at once, in
    // ten places over and over: every one stands whole.
    for (int i = 0; i < 2000; i++) {
        int column = 1 + i % 10 * 8, row = 1 + i % 7;
        MoveCursor(column, row);
        const std::string& glyph = i % 3 ? kFamily : kMarks;
        WriteText(glyph);
        ASSERT_EQ(TextAt(ConsoleScreen(), column, row, 1), glyph) << "glyph " << i;
    }
}

TEST_F(LongGlyphTest, AScreenFullOfLongGlyphsKeepsWhatFitsACellOfTheRest) {
    // 960 wide families on the screen at once need ten times the room there
    // is: those that come first stand whole, the rest keep their first
    // emoji, and every cell stays where it was written.
    for (int row = 1; row <= 24; row++) {
        MoveCursor(1, row);
        for (int i = 0; i < 40; i++) WriteText(kFamily);
    }
    const Screen& screen = ConsoleScreen();
    int whole = 0;
    for (int row = 1; row <= 24; row++) {
        for (int column = 1; column <= 80; column += 2) {
            std::string glyph(CellGlyph(screen, screen.cells[row - 1][column - 1]));
            ASSERT_TRUE(glyph == kFamily || glyph == "👨🏽") << row << " " << column;
            ASSERT_TRUE(screen.cells[row - 1][column - 1].wide);
            if (glyph == kFamily) whole++;
        }
    }
    EXPECT_EQ(whole, kLongGlyphRoom / int(kFamily.size()));
}

} // namespace
