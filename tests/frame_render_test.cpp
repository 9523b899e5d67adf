#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "terminal/frame_render.h"
#include "terminal/screen_fit.h"
#include "text/cp437.h"
#include "text/host_text.h"

namespace {

// A small terminal that understands just what a frame may contain (CUP, SGR,
// EL, UTF-8 glyphs, BEL) and fails the test on anything else. It wraps like
// xterm: a glyph in the last column leaves the cursor there with a wrap
// pending, and the next glyph goes to the next row. A wide character takes
// two columns (writing over either half blanks the other), and a combining
// mark joins the glyph printed just before it.
struct FakeTerminal {
    struct Shown {
        std::string glyph;          // "" for the second half of a wide character
        int foreground, background; // SGR codes: 30-37, 90-97, 39 / 40-47, 49
        bool blink;
        bool wide = false;
    };
    int columns, rows;
    std::vector<Shown> cells;
    int column = 1, row = 1;
    bool wrapPending = false;
    Shown pen{" ", 39, 49, false};
    int markColumn = 0, markRow = 0; // the glyph a mark joins; 0: none

    FakeTerminal(int columns, int rows, Shown fill) : columns(columns), rows(rows) {
        cells.assign(std::size_t(columns * rows), fill);
    }
    Shown& At(int c, int r) { return cells[std::size_t((r - 1) * columns + (c - 1))]; }

    void Apply(const std::string& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            unsigned char b = bytes[i];
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences expected";
                std::size_t j = i + 2;
                std::vector<int> parameters{0};
                while (j < bytes.size() &&
                       (std::isdigit((unsigned char)bytes[j]) || bytes[j] == ';')) {
                    if (bytes[j] == ';')
                        parameters.push_back(0);
                    else
                        parameters.back() = parameters.back() * 10 + (bytes[j] - '0');
                    j++;
                }
                ASSERT_LT(j, bytes.size());
                markRow = 0;
                Csi(bytes[j], parameters);
                i = j + 1;
            } else if (b == '\a') {
                bells++;
                i++;
            } else {
                ASSERT_GE(b, 0x20) << "control byte " << int(b) << " in a frame";
                char32_t c = b;
                int length = 1;
                if (b >= 0x80) {
                    bool incomplete;
                    length = DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + i,
                                        bytes.size() - i, c, incomplete);
                    ASSERT_GT(length, 0) << "bad UTF-8";
                }
                Print(c, bytes.substr(i, std::size_t(length)));
                i += std::size_t(length);
            }
        }
    }

    void Csi(char final, const std::vector<int>& p) {
        if (final == 'H') {
            row = p[0] == 0 ? 1 : p[0];
            column = p.size() < 2 || p[1] == 0 ? 1 : p[1];
            ASSERT_LE(row, rows);
            ASSERT_LE(column, columns);
            wrapPending = false;
        } else if (final == 'm') {
            for (int code : p) Sgr(code);
        } else if (final == 'K') {
            ASSERT_EQ(p[0], 0);
            // As xterm does: the erased cells keep the colours set.
            for (int c = column; c <= columns; c++)
                At(c, row) = {" ", pen.foreground, pen.background, false};
            wrapPending = false;
        } else if (final == 'J') {
            ASSERT_EQ(p[0], 0);
            ASSERT_FALSE(row == 1 && column == 1) << "an erase of the whole screen";
            for (int r = row; r <= rows; r++) {
                for (int c = r == row ? column : 1; c <= columns; c++)
                    At(c, r) = {" ", pen.foreground, pen.background, false};
            }
            wrapPending = false;
        } else {
            FAIL() << "unexpected CSI " << final;
        }
    }

    void Sgr(int code) {
        if (code == 0)
            pen = {" ", 39, 49, false};
        else if (code == 5)
            pen.blink = true;
        else if (code == 25)
            pen.blink = false;
        else if ((code >= 30 && code <= 37) || code == 39 || (code >= 90 && code <= 97))
            pen.foreground = code;
        else if ((code >= 40 && code <= 47) || code == 49)
            pen.background = code;
        else
            FAIL() << "unexpected SGR " << code;
    }

    // Before a glyph goes to (c, r): a wide character half under it loses
    // its other half.
    void Split(int c, int r) {
        if (At(c, r).glyph.empty() && c > 1) At(c - 1, r) = {" ", 39, 49, false};
        if (At(c, r).wide && c < columns) At(c + 1, r) = {" ", 39, 49, false};
    }

    void Print(char32_t c, const std::string& utf8) {
        CharacterKind kind = KindOfCharacter(c);
        ASSERT_NE(kind, CharacterKind::kControl);
        ASSERT_NE(kind, CharacterKind::kIgnored) << "an invisible character in a frame";
        if (kind == CharacterKind::kMark) {
            ASSERT_NE(markRow, 0) << "a mark with no glyph before it";
            At(markColumn, markRow).glyph += utf8;
            return;
        }
        if (wrapPending) {
            wrapPending = false;
            column = 1;
            ASSERT_LT(row, rows) << "a glyph scrolled the terminal";
            row++;
        }
        bool wide = kind == CharacterKind::kWide;
        ASSERT_TRUE(!wide || column < columns) << "a wide glyph in the last column";
        Split(column, row);
        if (wide) Split(column + 1, row);
        Shown& cell = At(column, row);
        cell = pen;
        cell.glyph = utf8;
        cell.wide = wide;
        markColumn = column;
        markRow = row;
        if (wide) {
            At(column + 1, row) = pen;
            At(column + 1, row).glyph = "";
            column++;
        }
        if (column == columns)
            wrapPending = true;
        else
            column++;
    }

    int bells = 0;
};

// The PC palette in SGR terms, written out: black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones.
const int kForegroundSgr[17] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97, 39};
const int kBackgroundSgr[9] = {40, 44, 42, 46, 41, 45, 43, 47, 49};

// What a terminal of `columns` x `rows` shows of `screen`: the screen, the
// screen less its left-out row, or the size notice.
Screen Fitted(const Screen& screen, int columns, int rows) {
    Screen fitted;
    switch (FitFor(columns, rows)) {
    case ScreenFit::kWhole: fitted = screen; break;
    case ScreenFit::kRowLeftOut: LeaveRowOut(screen, LeftOutRow(screen), fitted); break;
    case ScreenFit::kNotice: SizeNotice(columns, rows, fitted); break;
    }
    return fitted;
}

// Checks that the terminal shows `screen`, fitted to its size, in the part
// that fits, as a user would see it: blanks compare by their colours (the
// cursor shows in them), not by blinking.
void ExpectShows(FakeTerminal& terminal, const Screen& unfitted) {
    Screen screen = Fitted(unfitted, terminal.columns, terminal.rows);
    int width = std::min(terminal.columns, kScreenColumns);
    int height = std::min(terminal.rows, kScreenRows);
    for (int r = 1; r <= height; r++) {
        for (int c = 1; c <= width; c++) {
            const Cell& want = screen.cells[r - 1][c - 1];
            const FakeTerminal::Shown& got = terminal.At(c, r);
            // A wide character that the terminal cuts in half shows a blank.
            std::string glyph(want.wide && c == width ? " " : CellGlyph(screen, want));
            ASSERT_EQ(got.glyph, glyph) << "column " << c << " row " << r;
            ASSERT_EQ(got.background, kBackgroundSgr[want.attribute.background])
                << "column " << c << " row " << r;
            if (glyph.empty()) continue;
            ASSERT_EQ(got.foreground, kForegroundSgr[want.attribute.foreground])
                << "column " << c << " row " << r;
            if (glyph == " ") continue;
            ASSERT_EQ(got.blink, want.attribute.blink) << "column " << c << " row " << r;
        }
    }
    EXPECT_FALSE(terminal.wrapPending);
    EXPECT_EQ(terminal.column, std::min(screen.cursorColumn, width));
    EXPECT_EQ(terminal.row, std::min(screen.cursorRow, height));
}

// Makes `cell`, a cell of `screen`, hold `glyph` in `attribute`.
void SetCell(Screen& screen, Cell& cell, std::string_view glyph, Attribute attribute = {}) {
    cell = BlankCell(attribute);
    SetCellGlyph(screen, cell, glyph);
}

// Writes ASCII `text` from (column, row).
void Write(Screen& screen, int column, int row, const char* text, Attribute attribute = {}) {
    for (std::size_t i = 0; text[i] != 0; i++)
        SetCell(screen, screen.cells[row - 1][column - 1 + int(i)], std::string_view(text + i, 1),
                attribute);
}

// Writes a wide character at (column, row) and (column + 1, row).
void WriteWide(Screen& screen, int column, int row, std::string_view glyph,
               Attribute attribute = {}) {
    Cell& first = screen.cells[row - 1][column - 1];
    SetCell(screen, first, glyph, attribute);
    first.wide = true;
    SetCell(screen, screen.cells[row - 1][column], "", attribute);
}

std::string GlyphOfCode(std::uint8_t code) {
    char utf8[4];
    return std::string(utf8, std::size_t(Cp437GlyphUtf8(code, utf8)));
}

// A screen with a bit of everything: coloured text, blinking text, glyphs
// of every kind, blanks in colours, rows ending in plain blanks.
Screen RandomScreen(unsigned seed) {
    std::mt19937 random(seed);
    Screen screen;
    const std::uint8_t codes[] = {'A', 'z', '0', ' ', ' ', 0,   7,  24,
                                  25,  27,  176, 219, 130, 255, 127};
    const char* const unicode[] = {
        "α", "ж",  "ẹ́",
        "😀", "日", "x\u0301\u0302\u0303\u0304\u0306\u0307\u0308\u030A"}; // longer than a cell holds
    for (int r = 0; r < kScreenRows; r++) {
        int textEnd = int(random() % (kScreenColumns + 1));
        for (int c = 0; c < textEnd; c++) {
            Attribute attribute;
            if (random() % 3 != 0) {
                attribute.foreground = std::uint8_t(random() % 17);
                attribute.background = std::uint8_t(random() % 9);
                attribute.blink = random() % 4 == 0;
            }
            std::size_t pick = random() % (std::size(codes) + std::size(unicode));
            if (pick < std::size(codes)) {
                SetCell(screen, screen.cells[r][c], GlyphOfCode(codes[pick]), attribute);
            } else {
                std::string_view glyph = unicode[pick - std::size(codes)];
                int columns;
                NextGrapheme(glyph, columns);
                if (columns == 2 && c + 1 < textEnd)
                    WriteWide(screen, 1 + c++, r + 1, glyph, attribute);
                else if (columns == 1)
                    SetCell(screen, screen.cells[r][c], glyph, attribute);
            }
        }
    }
    screen.cursorColumn = int(random() % kScreenColumns) + 1;
    screen.cursorRow = int(random() % kScreenRows) + 1;
    return screen;
}

FakeTerminal Garbage(int columns, int rows) {
    FakeTerminal terminal(columns, rows, {"#", 31, 44, true});
    terminal.pen = {" ", 35, 42, true};
    terminal.column = columns;
    terminal.row = rows;
    return terminal;
}

struct Size {
    int columns, rows;
};
const Size kSizes[] = {{80, 25}, {80, 24},  {132, 43}, {60, 20}, {81, 26},
                       {1, 1},   {100, 24}, {80, 23},  {200, 10}};

// Checks that nothing of the terminal outside the 80x25 area shows anything.
void ExpectBlankOutside(FakeTerminal& terminal) {
    for (int r = 1; r <= terminal.rows; r++) {
        for (int c = 1; c <= terminal.columns; c++) {
            if (c <= kScreenColumns && r <= kScreenRows) continue;
            const FakeTerminal::Shown& cell = terminal.At(c, r);
            ASSERT_EQ(cell.glyph, " ") << c << "," << r;
            ASSERT_EQ(cell.background, 49) << c << "," << r;
            ASSERT_EQ(cell.foreground, 39) << c << "," << r;
        }
    }
}

TEST(RenderFrame, AnUnknownTerminalIsRepaintedWhole) {
    for (Size size : kSizes) {
        for (unsigned seed = 1; seed <= 20; seed++) {
            Screen screen = RandomScreen(seed);
            TerminalView view;
            std::string out;
            RenderFrame(view, screen, size.columns, size.rows, out);
            FakeTerminal terminal = Garbage(size.columns, size.rows);
            terminal.Apply(out);
            SCOPED_TRACE(testing::Message()
                         << size.columns << "x" << size.rows << " seed " << seed);
            ExpectShows(terminal, screen);
            ExpectBlankOutside(terminal);
        }
    }
}

// Ways a screen changes from one frame to the next.
void TypeCharacter(Screen& s) {
    Write(s, s.cursorColumn, s.cursorRow, "x");
    s.cursorColumn = s.cursorColumn % kScreenColumns + 1;
}
void ClearAll(Screen& s) {
    s = Screen{};
}
void FillLastColumnAndNextRow(Screen& s) {
    Write(s, 79, 10, "ab", {4, 7, false});
    Write(s, 1, 11, "cd", {4, 7, false});
    Write(s, 80, 25, "!");
}
void ScrollUp(Screen& s) {
    std::memmove(&s.cells[0], &s.cells[1], sizeof(Cell) * kScreenColumns * (kScreenRows - 1));
    for (Cell& cell : s.cells[kScreenRows - 1]) cell = Cell{};
}
void ChangeColoursOnly(Screen& s) {
    for (Cell& cell : s.cells[3]) cell.attribute = {14, 1, true};
}
void ShortenRows(Screen& s) {
    for (int r = 0; r < kScreenRows; r += 2) {
        if (s.cells[r][4].wide) s.cells[r][4] = Cell{}; // no half of a wide character stays
        for (int c = 5; c < kScreenColumns; c++) s.cells[r][c] = Cell{};
    }
}
void MoveCursorOnly(Screen& s) {
    s.cursorColumn = 80;
    s.cursorRow = 25;
}
// Overwrites cells as the console does: over either half of a wide
// character, the other half becomes a blank.
void ChangeSomeCells(Screen& s) {
    std::mt19937 random(99);
    for (int i = 0; i < 300; i++) {
        int r = int(random() % kScreenRows);
        int c = int(random() % kScreenColumns);
        Cell* row = s.cells[r];
        if (IsContinuation(row[c])) row[c - 1] = Cell{};
        if (row[c].wide) row[c + 1] = Cell{};
        Attribute attribute{16, std::uint8_t(random() % 9), false};
        if (random() % 4 == 0 && c + 1 < kScreenColumns) {
            if (row[c + 1].wide) row[c + 2] = Cell{};
            WriteWide(s, c + 1, r + 1, "\u4e2d", attribute);
        } else {
            SetCell(s, row[c], GlyphOfCode(std::uint8_t(random() % 256)), attribute);
        }
    }
}

TEST(RenderFrame, AKnownTerminalIsBroughtToTheNextScreen) {
    void (*changes[])(Screen&) = {TypeCharacter,  ClearAll,          FillLastColumnAndNextRow,
                                  ScrollUp,       ChangeColoursOnly, ShortenRows,
                                  MoveCursorOnly, ChangeSomeCells};
    for (Size size : kSizes) {
        for (unsigned seed = 1; seed <= 5; seed++) {
            for (std::size_t i = 0; i < std::size(changes); i++) {
                Screen before = RandomScreen(seed);
                Screen after = before;
                changes[i](after);
                TerminalView view;
                FakeTerminal terminal = Garbage(size.columns, size.rows);
                std::string out;
                RenderFrame(view, before, size.columns, size.rows, out);
                terminal.Apply(out);
                out.clear();
                RenderFrame(view, after, size.columns, size.rows, out);
                terminal.Apply(out);
                SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows << " seed "
                                                << seed << " change " << i);
                ExpectShows(terminal, after);
                ExpectBlankOutside(terminal);
            }
        }
    }
}

TEST(RenderFrame, AnUnchangedScreenSendsNothing) {
    for (unsigned seed = 1; seed <= 5; seed++) {
        Screen screen = RandomScreen(seed);
        TerminalView view;
        std::string out;
        RenderFrame(view, screen, 80, 25, out);
        out.clear();
        RenderFrame(view, screen, 80, 25, out);
        EXPECT_EQ(out, "");
    }
}

TEST(RenderFrame, SmallChangesCostFewBytes) {
    Screen screen;
    Write(screen, 10, 10, "Path and Name of text file to display : ");
    screen.cursorColumn = 10;
    screen.cursorRow = 12;
    TerminalView view;
    std::string out;
    RenderFrame(view, screen, 80, 25, out);

    // An echoed character where the cursor stands, the cursor one further:
    // just the glyph.
    Write(screen, 10, 12, "c");
    screen.cursorColumn = 11;
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out, "c");

    // A Backspace erasing it: back, blank, back.
    Write(screen, 10, 12, " ");
    screen.cursorColumn = 10;
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out, "\x1b[12;10H \x1b[12;10H");

    // Two changes one cell apart: the cell between is drawn again rather
    // than moved over.
    Write(screen, 10, 10, "B");
    Write(screen, 12, 10, "x");
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out, "\x1b[10;10HBax\x1b[12;10H");

    // A row of 40 new characters in new colours: one move, one SGR, the text,
    // the cursor.
    Write(screen, 20, 5, "0123456789012345678901234567890123456789", {0, 7, false});
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out, "\x1b[5;20H\x1b[30;47m0123456789012345678901234567890123456789\x1b[12;10H");
}

TEST(RenderFrame, TrailingBlanksAreErasedWhenThatIsShorter) {
    Screen screen;
    Write(screen, 1, 3, "Alongwordwithoutanyspaces0123456789");
    TerminalView view;
    std::string out;
    RenderFrame(view, screen, 80, 25, out);
    Write(screen, 2, 3, "                                  ");
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out, "\x1b[3;2H\x1b[K\x1b[H");

    // Not on a terminal wider than 80 columns, where EL would reach further.
    TerminalView wide;
    Write(screen, 1, 3, "Alongwordwithoutanyspaces0123456789");
    RenderFrame(wide, screen, 100, 25, out);
    Write(screen, 2, 3, "                                  ");
    out.clear();
    RenderFrame(wide, screen, 100, 25, out);
    EXPECT_EQ(out, "\x1b[3;2H" + std::string(34, ' ') + "\x1b[H");
}

TEST(RenderFrame, AfterAGraphemeOfDisputedWidthTheNextCellIsReachedByAMove) {
    Screen screen;
    WriteWide(screen, 1, 1, "\u2764\uFE0F");
    Write(screen, 3, 1, "x");
    WriteWide(screen, 4, 1, "🇩🇪");
    Write(screen, 6, 1, "y");
    WriteWide(screen, 7, 1, "日"); // agreed on: no move after it
    Write(screen, 9, 1, "z");
    TerminalView view;
    std::string out;
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out.substr(0, out.find('z') + 1),
              "\x1b[0m\x1b[H\u2764\uFE0F\x1b[1;3Hx🇩🇪\x1b[1;6Hy日z");
}

TEST(RenderFrame, BlanksAreErasedInTheColoursTheyHold) {
    // A red title on row 1 over rows blank in the terminal's own colours,
    // and a row of blanks in red behind plain text.
    Screen screen;
    const Attribute red{.foreground = 4};
    Write(screen, 1, 1, "IL", red);
    Write(screen, 1, 5, "text");
    for (int c = 5; c <= kScreenColumns; c++) screen.cells[4][c - 1] = BlankCell(red);
    for (Size size : {Size{80, 25}, Size{80, 24}}) {
        FakeTerminal terminal = Garbage(size.columns, size.rows);
        TerminalView view;
        std::string out;
        RenderFrame(view, screen, size.columns, size.rows, out);
        terminal.Apply(out);
        ExpectShows(terminal, screen);
    }
}

TEST(RenderFrame, ATerminalWithDirectColourGetsThePcsOwnColours) {
    EXPECT_TRUE(SaysDirectColour("truecolor"));
    EXPECT_TRUE(SaysDirectColour("24bit"));
    EXPECT_FALSE(SaysDirectColour(nullptr));
    EXPECT_FALSE(SaysDirectColour(""));
    EXPECT_FALSE(SaysDirectColour("yes"));

    Screen screen;
    Write(screen, 1, 1, "A", {.foreground = 0, .background = 7});
    Write(screen, 2, 1, "B", {.foreground = 14, .background = 1, .blink = true});
    Write(screen, 3, 1, "C");
    TerminalView view;
    view.directColour = true;
    std::string out;
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out.substr(0, out.find('C') + 1),
              "\x1b[0m\x1b[H\x1b[38;2;0;0;0;48;2;170;170;170mA"
              "\x1b[38;2;255;255;85;48;2;0;0;170;5mB\x1b[39;49;25mC");

    // Elsewhere, the palette.
    TerminalView palette;
    out.clear();
    RenderFrame(palette, screen, 80, 25, out);
    EXPECT_EQ(out.substr(0, out.find('C') + 1),
              "\x1b[0m\x1b[H\x1b[30;47mA\x1b[93;44;5mB\x1b[39;49;25mC");
}

// On a terminal of 256 colours, each PC colour is the nearest entry of the
// palette's fixed cube and grey ramp: light grey is grey 248, never palette
// colour 7, which light themes make nearly white.
TEST(RenderFrame, ATerminalOf256ColoursGetsTheNearestFixedEntries) {
    const std::uint32_t pcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; c++)
        EXPECT_EQ(Nearest256Colour(pcRgb[c]), expected[c]) << "PC colour " << c;

    EXPECT_TRUE(Says256Colours("xterm-256color", nullptr));
    EXPECT_TRUE(Says256Colours("screen-256color", ""));
    EXPECT_TRUE(Says256Colours("xterm", "truecolor"));
    EXPECT_TRUE(Says256Colours("rxvt-unicode", "yes"));
    EXPECT_FALSE(Says256Colours("xterm", nullptr));
    EXPECT_FALSE(Says256Colours("xterm", ""));
    EXPECT_FALSE(Says256Colours(nullptr, nullptr));
    EXPECT_FALSE(Says256Colours("-256color", nullptr));
    EXPECT_FALSE(Says256Colours("xterm-256color-bce", nullptr));

    Screen screen;
    Write(screen, 1, 1, "A", {.foreground = 0, .background = 7});
    Write(screen, 2, 1, "B", {.foreground = 14, .background = 1, .blink = true});
    Write(screen, 3, 1, "C");
    TerminalView view;
    view.palette256 = true;
    std::string out;
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out.substr(0, out.find('C') + 1), "\x1b[0m\x1b[H\x1b[38;5;16;48;5;248mA"
                                                "\x1b[38;5;227;48;5;19;5mB\x1b[39;49;25mC");

    // Direct colour, where the terminal has it too, wins.
    view = TerminalView{};
    view.palette256 = view.directColour = true;
    out.clear();
    RenderFrame(view, screen, 80, 25, out);
    EXPECT_EQ(out.substr(0, out.find('A') + 1), "\x1b[0m\x1b[H\x1b[38;2;0;0;0;48;2;170;170;170mA");
}

// The rows of the terminal as text, without trailing blanks.
std::vector<std::string> TerminalRows(const FakeTerminal& terminal) {
    std::vector<std::string> rows;
    for (int r = 1; r <= terminal.rows; r++) {
        std::string text;
        for (int c = 1; c <= terminal.columns; c++)
            text += terminal.cells[std::size_t((r - 1) * terminal.columns + c - 1)].glyph;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        rows.push_back(text);
    }
    return rows;
}

TEST(RenderFrame, At24RowsEachFrameLeavesOutItsOwnBlankRow) {
    // A paced line on row 23, the page-end message alone on row 25, the next
    // page's first line on row 1: rows 25, 24 and 25 are left out in turn.
    const std::string line(79, 'w');
    Screen lastLine;
    Write(lastLine, 1, 23, line.c_str());
    lastLine.cursorColumn = 80;
    lastLine.cursorRow = 23;
    Screen pageEnd;
    Write(pageEnd, 5, 25, "==> GO TO TOP OF SCREEN");
    pageEnd.cursorColumn = 28;
    pageEnd.cursorRow = 25;
    Screen firstLine;
    Write(firstLine, 1, 1, "Next page");
    firstLine.cursorColumn = 10;
    firstLine.cursorRow = 1;
    struct Step {
        const Screen& screen;
        int row; // where the terminal shows the screen's one row of text
        std::string text;
        int cursorColumn, cursorRow;
    } steps[] = {
        {lastLine, 23, line, 80, 23},
        {pageEnd, 24, "    ==> GO TO TOP OF SCREEN", 28, 24},
        {firstLine, 1, "Next page", 10, 1},
    };

    TerminalView view;
    FakeTerminal terminal = Garbage(80, 24);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        std::string out;
        RenderFrame(view, step.screen, 80, 24, out);
        terminal.Apply(out);
        std::vector<std::string> expected(24);
        expected[std::size_t(step.row - 1)] = step.text;
        EXPECT_EQ(TerminalRows(terminal), expected);
        EXPECT_EQ(terminal.column, step.cursorColumn);
        EXPECT_EQ(terminal.row, step.cursorRow);
    }
}

TEST(RenderFrame, OnASmallTerminalTheNoticeStaysWhileTheScreenChanges) {
    TerminalView view;
    FakeTerminal terminal = Garbage(40, 10);
    std::string out;
    RenderFrame(view, RandomScreen(1), 40, 10, out);
    terminal.Apply(out);
    std::vector<std::string> expected(10);
    expected[0] = "kelvarin needs a terminal of 80 x 24";
    expected[1] = "(this one is 40 x 10). Please make it";
    expected[2] = "larger.";
    EXPECT_EQ(TerminalRows(terminal), expected);
    EXPECT_EQ(terminal.column, 1);
    EXPECT_EQ(terminal.row, 4);
    for (unsigned seed = 2; seed <= 5; seed++) {
        out.clear();
        RenderFrame(view, RandomScreen(seed), 40, 10, out);
        EXPECT_EQ(out, "");
    }
}

} // namespace
