// The line editor: a typed line echoed at the console's cursor, kept as
// screen text, with the previous line for Ctrl-D and Ctrl-F.
#include "console/line_editor.h"

#include <cstring>

#include "console/console.h"
#include "text/cp437.h"
#include "text/host_text.h"

namespace {

TypedLine gPreviousLine;       // the line last ended with Enter, for Ctrl-D and Ctrl-F
unsigned gPreviousOpening = 0; // the console's opening it was typed in

// One cell back over the echo: within the row, or, from the window's left
// edge, to the end of the row above, where the echo wrapped.
void StepBack() {
    const Screen& screen = ConsoleScreen();
    WindowBounds window = CurrentWindow();
    if (screen.cursorColumn > window.left)
        WriteText(char(8));
    else if (screen.cursorRow > window.top)
        MoveCursor(window.right - window.left + 1, screen.cursorRow - window.top);
}

// Back, blank, back: the last `cells` cells of the echo are erased.
void EchoErase(int cells) {
    for (int i = 0; i < cells; i++) StepBack();
    for (int i = 0; i < cells; i++) WriteText(' ');
    for (int i = 0; i < cells; i++) StepBack();
}

// The cells that the echo of a grapheme `width` columns wide takes from the
// cursor on: a wide one at the window's right edge first fills it with a
// blank, and in a window one column wide it is that blank alone.
int EchoCells(int width) {
    if (width < 2) return width;
    WindowBounds window = CurrentWindow();
    if (ConsoleScreen().cursorColumn < window.right) return 2;
    return window.left == window.right ? 1 : 3;
}

// The typed line and its columns. Backspace takes its last grapheme away.
// The cells each piece of the echo took are kept by where the piece starts
// in the line, so that an erase takes back exactly those cells, never one
// before the line's start.
struct LineInEdit {
    TypedLine text;
    int columns = 0;
    std::uint8_t echoCells[TypedLine::kCapacity] = {};
};

// Appends `grapheme` (one grapheme of screen text, `width` columns) when the
// line has room for it, and echoes it.
bool AppendTyped(LineInEdit& line, std::string_view grapheme, int width) {
    if (line.columns + width > kTypedLineBound ||
        line.text.length + grapheme.size() > std::size_t(TypedLine::kCapacity))
        return false;
    line.echoCells[line.text.length] = std::uint8_t(EchoCells(width));
    std::memcpy(line.text.chars + line.text.length, grapheme.data(), grapheme.size());
    line.text.length = std::uint16_t(line.text.length + grapheme.size());
    line.columns += width;
    WriteText(grapheme);
    return true;
}

// Where the last grapheme of `text` starts, and its columns.
std::size_t LastGrapheme(std::string_view text, int& columns) {
    std::size_t at = 0;
    std::size_t last = 0;
    columns = 0;
    while (at < text.size()) {
        last = at;
        at += NextGrapheme(text.substr(at), columns);
    }
    return last;
}

// Takes the last grapheme off the line and its echo off the screen.
void EraseLastGrapheme(LineInEdit& line) {
    int columns;
    std::size_t start = LastGrapheme(TextOf(line.text), columns);
    int cells = 0;
    for (std::size_t at = start; at < line.text.length; at++) {
        cells += line.echoCells[at];
        line.echoCells[at] = 0;
    }
    line.text.length = std::uint16_t(start);
    line.columns = ColumnsOfText(TextOf(line.text));
    EchoErase(cells);
}

// A typed character: a base starts a grapheme of its own, a mark joins the
// last one when there is room; characters that are never shown are ignored.
void AppendTypedCharacter(LineInEdit& line, char32_t c) {
    char utf8[4];
    std::string_view bytes(utf8, std::size_t(EncodeUtf8(c, utf8)));
    CharacterKind kind = KindOfCharacter(c);
    if (kind == CharacterKind::kMark) {
        if (line.text.length > 0) AppendTyped(line, bytes, 0);
    } else if (kind != CharacterKind::kIgnored) {
        AppendTyped(line, bytes, ColumnsOf(kind));
    }
}

// Grapheme `index` (from 0) of `text`, empty when it has fewer.
std::string_view GraphemeAt(std::string_view text, int index, int& columns) {
    std::size_t at = 0;
    for (int i = 0; at < text.size(); i++) {
        std::size_t length = NextGrapheme(text.substr(at), columns);
        if (i == index) return text.substr(at, length);
        at += length;
    }
    return {};
}

int GraphemeCount(std::string_view text) {
    int count = 0;
    int columns;
    for (std::size_t at = 0; at < text.size(); count++)
        at += NextGrapheme(text.substr(at), columns);
    return count;
}

// Ctrl-D: the previous line's grapheme at the place of the next one typed.
bool CopyFromPreviousLine(LineInEdit& line) {
    int columns;
    std::string_view grapheme =
        GraphemeAt(TextOf(gPreviousLine), GraphemeCount(TextOf(line.text)), columns);
    return !grapheme.empty() && AppendTyped(line, grapheme, columns);
}

} // namespace

TypedLine ReadTypedLine() {
    // A console opened since the previous line has none.
    if (gPreviousOpening != ConsoleOpenings()) {
        gPreviousLine.length = 0;
        gPreviousOpening = ConsoleOpenings();
    }
    LineInEdit line;
    // The second code of an extended key pressed before the line began (at a
    // prompt that took only its first) belongs to no typed line.
    DropPendingKeyCode();
    for (;;) {
        int code = NextKeyCode();
        switch (code) {
        case 0: NextKeyCode(); break; // an extended key: both codes are ignored
        case 13:
            WriteText("\r\n");
            gPreviousLine = line.text;
            return line.text;
        case 8:  // Backspace
        case 19: // Ctrl-S
            if (line.text.length > 0) EraseLastGrapheme(line);
            break;
        case 27: // Esc
        case 1:  // Ctrl-A
            while (line.text.length > 0) EraseLastGrapheme(line);
            line.columns = 0;
            break;
        case 4: // Ctrl-D: the next character of the previous line
            CopyFromPreviousLine(line);
            break;
        case 6: // Ctrl-F: the rest of the previous line
            while (CopyFromPreviousLine(line))
                ;
            break;
        default:
            // Ctrl-Z and the other control keys are ignored.
            if (code >= 32) AppendTypedCharacter(line, char32_t(code));
            break;
        }
    }
}
