// The SVG pictures of a screen: glyphs on a fixed grid, escaped for XML and
// shown as their code page 437 glyphs, in the cells' colours.
#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"
#include "tools/screen_svg.h"

namespace {

// Writes the code page 437 codes of `text` from (column, row), 1-based, with
// `attribute`.
void Put(Screen& screen, int column, int row, std::string_view text, Attribute attribute = {}) {
    // The text must fit between the column and the row's end, as nothing here stops at column 80.
    // The cast to an unsigned byte keeps codes from 0x80 up, such as 0xC4, from turning negative
    // where char is signed.
    for (char c : text) {
        Cell& cell = screen.cells[row - 1][column++ - 1];
        char glyph[4];
        SetCellGlyph(screen, cell,
                     std::string_view(glyph, std::size_t(Cp437GlyphUtf8(std::uint8_t(c), glyph))));
        cell.attribute = attribute;
    }
}

// The left edge of a column's cell in the picture, so X(1) is the margin itself.
std::string X(int column) { // 1-based
    return std::to_string(kSvgMargin + (column - 1) * kSvgCellWidth);
}

// Text stands on a line three quarters of the way down its cell. Multiplying before dividing keeps
// the whole-number division from rounding 3 / 4 to 0.
std::string Baseline(int row) {
    return std::to_string(kSvgMargin + (row - 1) * kSvgCellHeight + kSvgCellHeight * 3 / 4);
}

constexpr Attribute kReverse{.foreground = 0, .background = 7};
constexpr Attribute kRed{.foreground = 4};
constexpr Attribute kBlinking{.foreground = 7, .blink = true};

TEST(ScreenSvg, GlyphsColoursAndPlaces) {
    Screen screen;
    // The two blanks end the run after five glyphs, so "d" must start a new one at column 8.
    Put(screen, 1, 1, "a<b&c  d");
    Put(screen, 3, 2, "\x18\xC4\x01");
    // A single blank ends a run of text too, which is why "Quit" is expected alone, while the
    // background stays one rectangle 11 cells wide.
    Put(screen, 1, 25, "ESC to Quit", kReverse);
    Put(screen, 10, 10, "red", kRed);
    Put(screen, 10, 12, "*", kBlinking);
    // The cursor is put on a blank cell of the row with the red text. Its bar starts 4 units above
    // the bottom edge of row 10 and is 2 high, so it stays inside the cell.
    screen.cursorColumn = 4;
    screen.cursorRow = 10;
    std::string svg = ScreenToSvg(screen, "a <test> & more");

    struct Expected {
        const char* what;
        std::string text;
    } expected[] = {
        {"title escaped", "<title>a &lt;test&gt; &amp; more</title>"},
        {"run escaped, one x a glyph", "<text x=\"" + X(1) + " " + X(2) + " " + X(3) + " " + X(4) +
                                           " " + X(5) + "\" y=\"" + Baseline(1) +
                                           "\" fill=\"#AAAAAA\">a&lt;b&amp;c</text>"},
        {"run after blanks at its own column", "<text x=\"" + X(8) + "\" y=\"" + Baseline(1)},
        {"cp437 glyphs as Unicode", "fill=\"#AAAAAA\">\u2191\u2500\u263A</text>"},
        {"reverse video background",
         "<rect x=\"" + X(1) + "\" y=\"" + std::to_string(kSvgMargin + 24 * kSvgCellHeight) +
             "\" width=\"" + std::to_string(11 * kSvgCellWidth) + "\" height=\"" +
             std::to_string(kSvgCellHeight) + "\" fill=\"#AAAAAA\"/>"},
        {"reverse video text", "fill=\"#000000\">Quit</text>"},
        {"red text", "fill=\"#AA0000\">red</text>"},
        {"blinking text", "fill=\"#AAAAAA\">*<animate attributeName=\"visibility\""},
        {"cursor under its cell",
         "<rect x=\"" + X(4) + "\" y=\"" + std::to_string(kSvgMargin + 10 * kSvgCellHeight - 4) +
             "\" width=\"" + std::to_string(kSvgCellWidth) + "\" height=\"2\" fill=\"#AAAAAA\"/>"},
    };
    // Each piece is looked for anywhere in the picture, so the order of the elements is left open.
    for (const Expected& e : expected)
        EXPECT_NE(svg.find(e.text), std::string::npos) << e.what << ": " << e.text << "\n" << svg;

    // Only the reverse-video run has a background of its own (the other
    // rectangle is the cursor), and blanks draw nothing.
    int rectangles = 0;
    for (std::size_t at = svg.find("<rect x="); at != std::string::npos;
         at = svg.find("<rect x=", at + 1))
        rectangles++;
    EXPECT_EQ(rectangles, 2);
    // This would match an element whose whole text is one blank.
    EXPECT_EQ(svg.find("> <"), std::string::npos);
    // The closing tag with its newline is 7 characters long and must be the very end.
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

} // namespace
