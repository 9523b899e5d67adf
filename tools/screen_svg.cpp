#include "tools/screen_svg.h"

namespace {

// The 16 colours of the PC text palette.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};
constexpr int kLightGrey = 7;
constexpr int kBlack = 0;

int CellLeft(int column) { // column from 0
    return kSvgMargin + column * kSvgCellWidth;
}

int CellTop(int row) { // row from 0
    return kSvgMargin + row * kSvgCellHeight;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

void AppendGlyph(std::string& out, const Screen& screen, const Cell& cell) {
    AppendEscaped(out, CellGlyph(screen, cell));
}

// A cell that shows nothing: a blank, a no-break space, the second half of a
// wide character (its first half draws both).
bool ShowsNothing(const Screen& screen, const Cell& cell) {
    std::string_view glyph = CellGlyph(screen, cell);
    return glyph.empty() || glyph == " " || glyph == "\u00A0";
}

// One rectangle for every run of cells on a row with the same background,
// except runs of black, which the screen's own fill already shows.
void AppendBackgrounds(std::string& out, const Screen& screen) {
    for (int row = 0; row < kScreenRows; row++) {
        int column = 0;
        while (column < kScreenColumns) {
            int background = screen.cells[row][column].attribute.background;
            int end = column + 1;
            while (end < kScreenColumns &&
                   screen.cells[row][end].attribute.background == background)
                end++;
            std::string_view colour = BackgroundColour(background);
            if (colour != kPalette[kBlack])
                out += "<rect x=\"" + std::to_string(CellLeft(column)) + "\" y=\"" +
                       std::to_string(CellTop(row)) + "\" width=\"" +
                       std::to_string((end - column) * kSvgCellWidth) + "\" height=\"" +
                       std::to_string(kSvgCellHeight) + "\" fill=\"" + std::string(colour) +
                       "\"/>\n";
            column = end;
        }
    }
}

const char kBlinkAnimation[] = "<animate attributeName=\"visibility\" values=\"visible;hidden\" "
                               "dur=\"1s\" calcMode=\"discrete\" repeatCount=\"indefinite\"/>";

// One text element for every run of visible glyphs on a row with the same
// foreground and blink; each glyph gets its own x, so the grid holds in any
// font, and runs stop at blanks, so no blank is ever collapsed.
void AppendTexts(std::string& out, const Screen& screen) {
    for (int row = 0; row < kScreenRows; row++) {
        int column = 0;
        while (column < kScreenColumns) {
            const Cell& first = screen.cells[row][column];
            if (ShowsNothing(screen, first)) {
                column++;
                continue;
            }
            int end = column;
            std::string xs, glyphs;
            while (end < kScreenColumns && !ShowsNothing(screen, screen.cells[row][end]) &&
                   screen.cells[row][end].attribute.foreground == first.attribute.foreground &&
                   screen.cells[row][end].attribute.blink == first.attribute.blink) {
                if (!xs.empty()) xs += ' ';
                xs += std::to_string(CellLeft(end));
                AppendGlyph(glyphs, screen, screen.cells[row][end]);
                end++;
            }
            out += "<text x=\"" + xs + "\" y=\"" +
                   std::to_string(CellTop(row) + kSvgCellHeight * 3 / 4) + "\" fill=\"" +
                   std::string(ForegroundColour(first.attribute.foreground)) + "\">" + glyphs;
            if (first.attribute.blink) out += kBlinkAnimation;
            out += "</text>\n";
            column = end;
        }
    }
}

// The PC's cursor: a short bar at the foot of its cell in the cell's colour.
void AppendCursor(std::string& out, const Screen& screen) {
    int column = screen.cursorColumn - 1;
    int row = screen.cursorRow - 1;
    if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
    const Attribute& attribute = screen.cells[row][column].attribute;
    out += "<rect x=\"" + std::to_string(CellLeft(column)) + "\" y=\"" +
           std::to_string(CellTop(row) + kSvgCellHeight - 4) + "\" width=\"" +
           std::to_string(kSvgCellWidth) + "\" height=\"2\" fill=\"" +
           std::string(ForegroundColour(attribute.foreground)) + "\"/>\n";
}

} // namespace

std::string_view ForegroundColour(int foreground) {
    if (foreground < 0 || foreground > 15) return kPalette[kLightGrey];
    return kPalette[foreground];
}

std::string_view BackgroundColour(int background) {
    if (background < 0 || background > 7) return kPalette[kBlack];
    return kPalette[background];
}

std::string ScreenToSvg(const Screen& screen, std::string_view caption) {
    const int width = 2 * kSvgMargin + kScreenColumns * kSvgCellWidth;
    const int height = 2 * kSvgMargin + kScreenRows * kSvgCellHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) +
                      "\" role=\"img\">\n<title>";
    AppendEscaped(out, caption);
    out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"" +
           std::string(kPalette[kBlack]) + "\"/>\n";
    AppendBackgrounds(out, screen);
    out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace\" "
           "font-size=\"16.6\">\n";
    AppendTexts(out, screen);
    out += "</g>\n";
    AppendCursor(out, screen);
    out += "</svg>\n";
    return out;
}
