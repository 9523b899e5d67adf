// Fuzz target of the line editor: random keys typed through the scripted
// device into a random window from a random cursor position, line after line
// (so that Ctrl-D and Ctrl-F copy from the line before), with now and then a
// break among them. Keys are characters of any script: wide ones, combining
// marks, characters never shown. A line never holds more than 126 columns nor
// a control code and is valid UTF-8, and the editor writes only where its echo
// goes: nothing outside the
// window changes, nothing in it before the cursor's start, and what the window
// held only moves up, all of it together, when the echo scrolls it.
//
// Every cell of the screen tells where it stood before the edit: its
// character is the glyph of code page 437 code 100 + its column and its
// colours give its row. The editor
// writes in the terminal's default colours, which no such cell has.
#include <cstdint>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "console/line_editor.h"
#include "fuzz/fuzz_support.h"
#include "runtime/runtime.h"
#include "tests/scripted_device.h"
#include "text/cp437.h"
#include "text/host_text.h"

namespace {

constexpr int kPatternCharacterBase = 100;
constexpr int kMostLines = 16; // enough for Ctrl-D and Ctrl-F, few enough to stay quick

// Fills the screen with cells that tell where they stand, all but the
// bottom-right one, which no write can reach without scrolling the screen.
void FillWithPattern() {
    char row[kScreenColumns];
    for (int column = 1; column <= kScreenColumns; column++)
        row[column - 1] = char(kPatternCharacterBase + column);
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    for (int y = 1; y <= kScreenRows; y++) {
        SetTextColor(y % 16);
        SetTextBackground(y / 16);
        WriteText(std::string_view(row, y < kScreenRows ? kScreenColumns : kScreenColumns - 1));
    }
}

struct Origin {
    bool known; // false for a cell that the editor wrote or a scroll blanked
    int column, row;
};

// The cp437 code whose glyph a pattern cell shows.
int PatternCode(const Screen& screen, const Cell& cell) {
    std::string_view glyph = CellGlyph(screen, cell);
    if (glyph.empty()) return -1;
    char32_t c;
    TakeHostCharacter(reinterpret_cast<const unsigned char*>(glyph.data()), glyph.size(), false, c);
    for (int code = kPatternCharacterBase + 1; code <= kPatternCharacterBase + kScreenColumns;
         code++)
        if (Cp437Glyph(std::uint8_t(code)) == c) return code;
    return -1;
}

Origin OriginOf(const Screen& screen, const Cell& cell) {
    if (cell.attribute.foreground == kDefaultForeground) return {false, 0, 0};
    return {true, PatternCode(screen, cell) - kPatternCharacterBase,
            cell.attribute.foreground + 16 * cell.attribute.background};
}

const Cell& CellAt(const Screen& screen, int column, int row) {
    return screen.cells[row - 1][column - 1];
}

bool Inside(const WindowBounds& window, int column, int row) {
    return column >= window.left && column <= window.right && row >= window.top &&
           row <= window.bottom;
}

// Checks what one line's edit, started at (startColumn, startRow), did to the
// screen `before`.
void CheckEdit(const Screen& before, const Screen& after, const WindowBounds& window,
               int startColumn, int startRow) {
    int shift = -1; // the rows that the window scrolled, once a cell shows it
    for (int row = 1; row <= kScreenRows; row++) {
        for (int column = 1; column <= kScreenColumns; column++) {
            const Cell& cell = CellAt(after, column, row);
            if (!Inside(window, column, row)) {
                FuzzExpect(SameCell(after, cell, before, CellAt(before, column, row)),
                           "nothing outside the window changes");
                continue;
            }
            Origin origin = OriginOf(after, cell);
            if (!origin.known) continue;
            FuzzExpect(origin.column == column && origin.row >= row,
                       "a cell of the window stays in its column and moves only up");
            if (shift < 0) shift = origin.row - row;
            FuzzExpect(origin.row - row == shift, "the window's cells move up all together");
        }
    }
    if (shift < 0) return;
    for (int row = window.top + shift; row <= startRow; row++) {
        for (int column = window.left; column <= window.right; column++) {
            if (row == startRow && column >= startColumn) break;
            FuzzExpect(CellAt(after, column, row - shift) == CellAt(before, column, row),
                       "the editor writes nothing before its start");
        }
    }
}

// Characters beyond the first 256 that a key 255 and the next byte pick.
const char32_t kUnicodeKeys[] = {0x43A,  0x3B1, 0x65E5, 0x1F600, 0x301,  0x323, 0x200B,
                                 0xFEFF, 0x85,  0x93E,  0xFF01,  0x3000, 0xE9,  0x1E9E};

// Keys from the input: a byte is a character code; 255 and a byte a
// character of kUnicodeKeys; 0 and a scan code an extended key, 0 and 0 a
// break. Key i is pressed at time i + 1, so that a break is noted only when
// the editor reads it.
std::vector<ScriptedKey> KeysOf(FuzzInput& input, int& lines) {
    std::vector<ScriptedKey> keys;
    lines = 1;
    long long atMs = 1;
    while (input.size > 0 && lines < kMostLines) {
        int key = TakeByte(input);
        if (key == 0) {
            int scanCode = TakeByte(input);
            key = scanCode == 0 ? kScriptedBreak : kExtendedKey + scanCode;
        } else if (key == 255) {
            key = int(kUnicodeKeys[TakeByte(input) % std::size(kUnicodeKeys)]);
        }
        if (key == 13) lines++;
        keys.push_back({atMs++, key});
    }
    keys.push_back({atMs, 13});
    return keys;
}

} // namespace

// The input: the window (left, width, top, height), the cursor in it, keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    int left = 1 + TakeByte(input) % kScreenColumns;
    int right = left + TakeByte(input) % (kScreenColumns + 1 - left);
    int top = 1 + TakeByte(input) % kScreenRows;
    int bottom = top + TakeByte(input) % (kScreenRows + 1 - top);
    int column = 1 + TakeByte(input) % (right - left + 1);
    int row = 1 + TakeByte(input) % (bottom - top + 1);
    int lines;
    ScriptDevice(KeysOf(input, lines));
    // The model alone is edited: no frame is recorded for every key read.
    OpenConsole();
    CloseConsole();

    for (int i = 0; i < lines; i++) {
        FillWithPattern();
        RestoreNormalVideo();
        SetWindow(left, top, right, bottom);
        MoveCursor(column, row);
        Screen before = ConsoleScreen();
        TypedLine line;
        bool stopped = false;
        try {
            line = ReadTypedLine();
        } catch (const ProgramStop& stop) {
            FuzzExpect(stop.exitCode == 255, "a break stops with exit code 255");
            stopped = true;
        }
        int columns = 0;
        std::string_view text = TextOf(line);
        for (std::size_t at = 0; at < text.size();) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
            char32_t c;
            bool incomplete;
            FuzzExpect(bytes[0] < 0x80 || DecodeUtf8(bytes, text.size() - at, c, incomplete) > 0,
                       "a line is valid UTF-8");
            at += std::size_t(TakeHostCharacter(bytes, text.size() - at, false, c));
            CharacterKind kind = KindOfCharacter(c);
            FuzzExpect(c >= 32 && kind != CharacterKind::kIgnored,
                       "a line holds no control code and nothing never shown");
            columns += c == 127 ? 1 : ColumnsOf(kind);
        }
        FuzzExpect(columns <= kTypedLineBound, "a line holds at most 126 columns");
        CheckEdit(before, ConsoleScreen(), CurrentWindow(), left + column - 1, top + row - 1);
        if (stopped) break;
    }
    return 0;
}
