// The console model: an 80x25 screen of cells, a window, a cursor, the current
// colours and the pending second code of an extended key. Text is screen text
// (text/host_text.h): a cell takes a grapheme, a wide character two cells. Every operation
// changes only the model; the device shows it before every wait and at the end.
#include "console/console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/device.h"
#include "console/program_stop.h"
#include "text/cp437.h"
#include "text/host_text.h"

namespace {

Screen gScreen;
WindowBounds gWindow{1, 1, kScreenColumns, kScreenRows};
Attribute gAttribute = kStartupAttribute;
int gPendingCode = -1; // the second code of an extended key, or -1
bool gScreenChanged = false;
bool gConsoleOpen = false;
bool gBreakActedOn = false;
unsigned gOpenings = 0;

Cell& CellAt(int row, int column) {
    return gScreen.cells[row - 1][column - 1];
}

// Where a combining mark written next joins: the cell last written, or row 0
// when the cursor has moved since.
int gMarkRow = 0;
int gMarkColumn = 0;

void ForgetMarkCell() {
    gMarkRow = 0;
}

// Keeps the halves of wide characters together on a row after a change that
// stopped at a window edge: a first half without its second, or a second
// without its first, becomes a blank.
void MendWideCharacters(int row) {
    Cell* cells = gScreen.cells[row - 1];
    for (int c = 0; c < kScreenColumns; c++) {
        if (cells[c].wide && (c + 1 == kScreenColumns || !IsContinuation(cells[c + 1])))
            cells[c] = BlankCell(cells[c].attribute);
        else if (IsContinuation(cells[c]) && (c == 0 || !cells[c - 1].wide))
            cells[c] = BlankCell(cells[c].attribute);
    }
}

bool WindowSplitsRows() {
    return gWindow.left > 1 || gWindow.right < kScreenColumns;
}

void BlankRow(int row, int left, int right) {
    for (int column = left; column <= right; column++) CellAt(row, column) = BlankCell(gAttribute);
    if (WindowSplitsRows()) MendWideCharacters(row);
}

// Scrolls the window up one row; the new bottom row is blank.
void ScrollWindowUp() {
    for (int row = gWindow.top; row < gWindow.bottom; row++) {
        for (int column = gWindow.left; column <= gWindow.right; column++)
            CellAt(row, column) = CellAt(row + 1, column);
        if (WindowSplitsRows()) MendWideCharacters(row);
    }
    BlankRow(gWindow.bottom, gWindow.left, gWindow.right);
    if (gMarkRow > gWindow.top && gMarkRow <= gWindow.bottom && gMarkColumn >= gWindow.left &&
        gMarkColumn <= gWindow.right)
        gMarkRow--;
    else
        ForgetMarkCell();
}

void LineFeed() {
    if (gScreen.cursorRow < gWindow.bottom)
        gScreen.cursorRow++;
    else
        ScrollWindowUp();
}

// Before a cell is written: a wide character of which it is one half loses
// the other half.
void SplitWideCharacter(int row, int column) {
    Cell& cell = CellAt(row, column);
    if (IsContinuation(cell) && column > 1)
        CellAt(row, column - 1) = BlankCell(CellAt(row, column - 1).attribute);
    if (cell.wide && column < kScreenColumns)
        CellAt(row, column + 1) = BlankCell(CellAt(row, column + 1).attribute);
}

void AdvanceCursor(int columns) {
    gScreen.cursorColumn += columns;
    if (gScreen.cursorColumn > gWindow.right) {
        gScreen.cursorColumn = gWindow.left;
        LineFeed();
    }
}

// Shows `glyph` (one grapheme's UTF-8) at the cursor in one cell, or two when
// `wide`, and advances. A wide character never straddles the window's right
// edge: a blank fills the last column and the character goes to the next row;
// in a window one column wide it cannot stand at all and is a blank.
void PutGlyph(std::string_view glyph, bool wide) {
    if (wide && gScreen.cursorColumn == gWindow.right) {
        PutGlyph(" ", false);
        if (gWindow.left == gWindow.right) return;
    }
    int row = gScreen.cursorRow;
    int column = gScreen.cursorColumn;
    // Left of the window's right edge there is always a column for its second
    // half; said here so that the compiler sees the cell is on the screen.
    wide = wide && column < kScreenColumns;
    SplitWideCharacter(row, column);
    if (wide) SplitWideCharacter(row, column + 1);
    Cell& cell = CellAt(row, column);
    SetCellGlyph(gScreen, cell, glyph);
    cell.attribute = gAttribute;
    cell.wide = wide;
    if (wide) {
        Cell& second = CellAt(row, column + 1);
        SetCellGlyph(gScreen, second, "");
        second.attribute = gAttribute;
    }
    gMarkRow = row;
    gMarkColumn = column;
    AdvanceCursor(wide ? 2 : 1);
    gScreenChanged = true;
}

// A combining mark joins the cell last written, as far as the screen has room
// for its glyph; with no such cell it stands on a blank of its own.
void PutMark(std::string_view mark) {
    if (gMarkRow == 0) {
        std::string glyph = " ";
        glyph += mark;
        PutGlyph(glyph, false);
        return;
    }
    Cell& cell = CellAt(gMarkRow, gMarkColumn);
    std::string_view glyph = CellGlyph(gScreen, cell);
    if (glyph.size() + mark.size() > std::size_t(kLongGlyphRoom)) return;
    std::string joined(glyph);
    joined += mark;
    bool wide = cell.wide;
    SetCellGlyph(gScreen, cell, joined);
    cell.wide = wide;
    gScreenChanged = true;
}

// Shows the code page 437 glyph of `c` in one cell.
void PutCp437Glyph(unsigned char c) {
    char glyph[4];
    PutGlyph(std::string_view(glyph, std::size_t(Cp437GlyphUtf8(c, glyph))), false);
}

// Writes a code page 437 code: 7, 8, 10 and 13 act, every other code shows
// its glyph.
void PutCharacter(unsigned char c) {
    switch (c) {
    case 7: DeviceBell(); return;
    case 8:
        if (gScreen.cursorColumn > gWindow.left) gScreen.cursorColumn--;
        break;
    case 10: LineFeed(); break;
    case 13: gScreen.cursorColumn = gWindow.left; break;
    default: PutCp437Glyph(c); return;
    }
    ForgetMarkCell();
    gScreenChanged = true;
}

// Writes one character of screen text; a code below 128 is obeyed as
// PutCharacter does, or with `asGlyph` shown as its glyph whatever it is.
void PutScreenCharacter(char32_t c, bool asGlyph = false) {
    if (c < 128) {
        if (asGlyph)
            PutCp437Glyph(static_cast<unsigned char>(c));
        else
            PutCharacter(static_cast<unsigned char>(c));
        return;
    }
    char utf8[4];
    std::string_view bytes(utf8, std::size_t(EncodeUtf8(c, utf8)));
    switch (KindOfCharacter(c)) {
    case CharacterKind::kNarrow: PutGlyph(bytes, false); break;
    case CharacterKind::kWide: PutGlyph(bytes, true); break;
    case CharacterKind::kMark: PutMark(bytes); break;
    default: break; // never shown
    }
}

} // namespace

void OpenConsole() {
    gScreen = Screen{};
    gWindow = WindowBounds{1, 1, kScreenColumns, kScreenRows};
    gAttribute = kStartupAttribute;
    gPendingCode = -1;
    gScreenChanged = true;
    gBreakActedOn = false;
    gOpenings++;
    ForgetMarkCell();
    DeviceOpen();
    gConsoleOpen = true;
}

unsigned ConsoleOpenings() {
    return gOpenings;
}

void CloseConsole() {
    if (!gConsoleOpen) return;
    PresentConsole();
    gConsoleOpen = false;
    DeviceClose();
}

void CloseConsoleBelowScreen() {
    if (!gConsoleOpen) return;
    PresentConsole();
    DeviceCursorBelowScreen();
    CloseConsole();
}

void PresentConsole() {
    if (!gConsoleOpen || !gScreenChanged) return;
    gScreenChanged = false;
    DevicePresent(gScreen);
}

bool ReadsFromConsoleTerminal(int fd) {
    return DeviceIsTerminal(fd);
}

void LendLineInput(bool on) {
    DeviceLineInput(on);
}

void SetWindow(int left, int top, int right, int bottom) {
    if (left < 1 || left > right || right > kScreenColumns) return;
    if (top < 1 || top > bottom || bottom > kScreenRows) return;
    gWindow = WindowBounds{left, top, right, bottom};
    gScreen.cursorColumn = left;
    gScreen.cursorRow = top;
    ForgetMarkCell();
    gScreenChanged = true;
}

void ClearWindow() {
    for (int row = gWindow.top; row <= gWindow.bottom; row++)
        BlankRow(row, gWindow.left, gWindow.right);
    gScreen.cursorColumn = gWindow.left;
    gScreen.cursorRow = gWindow.top;
    ForgetMarkCell();
    gScreenChanged = true;
}

void MoveCursor(int column, int row) {
    int absoluteColumn = gWindow.left + column - 1;
    int absoluteRow = gWindow.top + row - 1;
    if (column < 1 || row < 1 || absoluteColumn > gWindow.right || absoluteRow > gWindow.bottom)
        return;
    gScreen.cursorColumn = absoluteColumn;
    gScreen.cursorRow = absoluteRow;
    ForgetMarkCell();
    gScreenChanged = true;
}

void SetTextColor(int c) {
    gAttribute.foreground = std::uint8_t(c % 16);
    gAttribute.blink = c > 15;
}

void SetTextBackground(int c) {
    gAttribute.background = std::uint8_t(c % 8);
}

void RestoreNormalVideo() {
    gAttribute = kStartupAttribute;
}

void ReverseVideo() {
    SetTextColor(0);
    SetTextBackground(7);
}

namespace {

// Writes one grapheme of screen text (host_text.h) of `columns` columns: a
// code below 128 alone as PutScreenCharacter does, a mark that stands alone
// on the cell before it, anything else whole in a cell of its own (two when
// wide), as far as a screen's table of long glyphs has room for it. Bytes
// that are not UTF-8 are their code page 437 glyphs.
void PutScreenGrapheme(std::string_view grapheme, int columns, bool asGlyphs) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(grapheme.data());
    if (grapheme.size() == 1 && bytes[0] < 0x80) {
        PutScreenCharacter(bytes[0], asGlyphs);
        return;
    }
    // Each byte becomes at most three (a code page 437 glyph); a grapheme
    // too long for the buffer on the stack, which is seldom, takes one of
    // its own.
    char buffer[4 * kCellGlyphBytes];
    std::string longGlyph;
    char* glyph = buffer;
    std::size_t room = sizeof buffer;
    if (3 * grapheme.size() > room) {
        longGlyph.resize(std::min(3 * grapheme.size(), std::size_t(kLongGlyphRoom)));
        glyph = longGlyph.data();
        room = longGlyph.size();
    }
    std::size_t length = 0;
    CharacterKind first = CharacterKind::kNarrow;
    for (std::size_t at = 0; at < grapheme.size();) {
        char32_t c;
        at += std::size_t(TakeHostCharacter(bytes + at, grapheme.size() - at, false, c));
        if (length == 0) first = KindOfCharacter(c);
        char utf8[4];
        int size = EncodeUtf8(c, utf8);
        if (length + std::size_t(size) > room) break; // the rest is dropped
        std::memcpy(glyph + length, utf8, std::size_t(size));
        length += std::size_t(size);
    }
    // A joiner that ends what fits joins nothing.
    while (length > 3 && std::memcmp(glyph + length - 3, "\xE2\x80\x8D", 3) == 0) length -= 3;
    std::string_view utf8(glyph, length);
    switch (first) {
    case CharacterKind::kMark: PutMark(utf8); break;
    case CharacterKind::kIgnored: break; // never shown
    default: PutGlyph(utf8, columns == 2); break;
    }
}

void WriteScreenText(std::string_view text, bool asGlyphs) {
    CheckBreak();
    std::size_t at = 0;
    while (at < text.size()) {
        int columns;
        std::size_t length = NextGrapheme(text.substr(at), columns);
        PutScreenGrapheme(text.substr(at, length), columns, asGlyphs);
        at += length;
    }
}

} // namespace

void WriteText(std::string_view text) {
    WriteScreenText(text, false);
}

void WriteTextAsGlyphs(std::string_view text) {
    WriteScreenText(text, true);
}

void WriteText(char c) {
    WriteText(std::string_view(&c, 1));
}

void WriteLine(std::string_view text) {
    WriteText(text);
    WriteText("\r\n");
}

void DelayMs(unsigned ms) {
    PresentConsole();
    DeviceDelay(ms & 0xFFFF);
    CheckBreak(); // a break ends the delay at once, and then the run
}

long long PaceClockUs() {
    return DeviceClockUs();
}

long long WaitUntilOrKey(long long deadlineUs) {
    PresentConsole();
    if (gPendingCode < 0) DeviceWaitUntil(deadlineUs);
    CheckBreak();
    long long left = deadlineUs - DeviceClockUs();
    return left > 0 ? left : 0;
}

void StartTone(unsigned hz) {
    hz &= 0xFFFF;
    if (hz < 19) return;
    DeviceStartTone(hz);
}

void StopTone() {
    DeviceStopTone();
}

bool KeyWaiting() {
    return gPendingCode >= 0 || DeviceBreakRequested() || DeviceKeyWaiting();
}

int NextKeyCode() {
    CheckBreak();
    if (gPendingCode >= 0) {
        int code = gPendingCode;
        gPendingCode = -1;
        return code;
    }
    PresentConsole();
    int key = DeviceReadKey();
    if (key < 0) {
        CheckBreak();
        return NextKeyCode();
    }
    if (key >= kExtendedKey) {
        gPendingCode = key - kExtendedKey;
        return 0;
    }
    return key;
}

void DropPendingKeyCode() {
    gPendingCode = -1;
}

void CheckBreak() {
    if (gBreakActedOn || !DeviceBreakRequested()) return;
    gBreakActedOn = true;
    gPendingCode = -1;
    // A signal that asked the program to end: the screen stays, the cursor
    // goes below it for the shell's report, and the keys typed stay for it.
    if (int signal = DeviceEndingSignal(); signal != 0) {
        CloseConsoleBelowScreen();
        throw ProgramStop{128 + signal, signal};
    }
    DeviceFlushKeys();
    // The screen stays as it stands (presented whole again where the
    // terminal's own echo of a typed text covered it); "^C" and its line end
    // come below it, where the shell's prompt then follows, whatever window
    // or row the cursor was in (in a one-row window a line end would blank
    // the row).
    if (gConsoleOpen) {
        gScreenChanged = false;
        DevicePresent(gScreen);
    }
    DeviceWriteBelowScreen("^C\r\n");
    CloseConsole();
    throw ProgramStop{kBreakExitCode};
}

int StandardOutputColumns() {
    int columns = DeviceStandardOutputColumns();
    return columns > 0 ? columns : 80;
}

void EndBySignalIfAsked() {
    DeviceEndBySignal();
}

bool BreakPending() {
    return !gBreakActedOn && DeviceBreakRequested();
}

const Screen& ConsoleScreen() {
    return gScreen;
}

WindowBounds CurrentWindow() {
    return gWindow;
}

Attribute CurrentAttribute() {
    return gAttribute;
}
