// The console model: an 80x25 screen of cells, a window, a cursor, the current
// colours and the pending second code of an extended key. Every operation
// changes only the model; the device shows it before every wait and at the end.
#include "console/console.h"

#include "console/device.h"
#include "console/program_stop.h"

namespace {

Screen gScreen;
WindowBounds gWindow{1, 1, kScreenColumns, kScreenRows};
Attribute gAttribute = kStartupAttribute;
int gPendingCode = -1; // the second code of an extended key, or -1
bool gScreenChanged = false;
bool gConsoleOpen = false;
bool gBreakActedOn = false;
TypedLine gPreviousLine; // the line last ended with Enter, for Ctrl-D and Ctrl-F

void BlankRow(int row, int left, int right) {
    for (int column = left; column <= right; column++)
        gScreen.cells[row - 1][column - 1] = Cell{' ', gAttribute};
}

// Scrolls the window up one row; the new bottom row is blank.
void ScrollWindowUp() {
    for (int row = gWindow.top; row < gWindow.bottom; row++)
        for (int column = gWindow.left; column <= gWindow.right; column++)
            gScreen.cells[row - 1][column - 1] = gScreen.cells[row][column - 1];
    BlankRow(gWindow.bottom, gWindow.left, gWindow.right);
}

void LineFeed() {
    if (gScreen.cursorRow < gWindow.bottom)
        gScreen.cursorRow++;
    else
        ScrollWindowUp();
}

// Shows `c` as its glyph at the cursor and advances it, wrapping past the
// window's right edge.
void PutGlyph(unsigned char c) {
    gScreen.cells[gScreen.cursorRow - 1][gScreen.cursorColumn - 1] = Cell{c, gAttribute};
    if (++gScreen.cursorColumn > gWindow.right) {
        gScreen.cursorColumn = gWindow.left;
        LineFeed();
    }
    gScreenChanged = true;
}

void PutCharacter(unsigned char c) {
    switch (c) {
    case 7: DeviceBell(); return;
    case 8:
        if (gScreen.cursorColumn > gWindow.left) gScreen.cursorColumn--;
        break;
    case 10: LineFeed(); break;
    case 13: gScreen.cursorColumn = gWindow.left; break;
    default: PutGlyph(c); return;
    }
    gScreenChanged = true;
}

void EchoErase() {
    PutCharacter(8);
    PutCharacter(' ');
    PutCharacter(8);
}

bool AppendTyped(TypedLine& line, unsigned char c) {
    if (line.length >= kTypedLineBound) return false;
    line.chars[line.length++] = char(c);
    PutCharacter(c);
    return true;
}

} // namespace

void OpenConsole() {
    gScreen = Screen{};
    gWindow = WindowBounds{1, 1, kScreenColumns, kScreenRows};
    gAttribute = kStartupAttribute;
    gPendingCode = -1;
    gScreenChanged = true;
    gBreakActedOn = false;
    gPreviousLine.length = 0;
    DeviceOpen();
    gConsoleOpen = true;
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

void SetWindow(int left, int top, int right, int bottom) {
    if (left < 1 || left > right || right > kScreenColumns) return;
    if (top < 1 || top > bottom || bottom > kScreenRows) return;
    gWindow = WindowBounds{left, top, right, bottom};
    gScreen.cursorColumn = left;
    gScreen.cursorRow = top;
    gScreenChanged = true;
}

void ClearWindow() {
    for (int row = gWindow.top; row <= gWindow.bottom; row++)
        BlankRow(row, gWindow.left, gWindow.right);
    gScreen.cursorColumn = gWindow.left;
    gScreen.cursorRow = gWindow.top;
    gScreenChanged = true;
}

void MoveCursor(int column, int row) {
    int absoluteColumn = gWindow.left + column - 1;
    int absoluteRow = gWindow.top + row - 1;
    if (column < 1 || row < 1 || absoluteColumn > gWindow.right || absoluteRow > gWindow.bottom)
        return;
    gScreen.cursorColumn = absoluteColumn;
    gScreen.cursorRow = absoluteRow;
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

void WriteText(std::string_view text) {
    CheckBreak();
    for (char c : text) PutCharacter(static_cast<unsigned char>(c));
}

void WriteText(char c) {
    WriteText(std::string_view(&c, 1));
}

void WriteTextAsGlyphs(std::string_view text) {
    CheckBreak();
    for (char c : text) PutGlyph(static_cast<unsigned char>(c));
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

TypedLine ReadTypedLine() {
    TypedLine line;
    // The second code of an extended key pressed before the line began (at a
    // prompt that took only its first) belongs to no typed line.
    gPendingCode = -1;
    for (;;) {
        int code = NextKeyCode();
        switch (code) {
        case 0: NextKeyCode(); break; // an extended key: both codes are ignored
        case 13:
            WriteText("\r\n");
            gPreviousLine = line;
            return line;
        case 8:  // Backspace
        case 19: // Ctrl-S
            if (line.length > 0) {
                line.length--;
                EchoErase();
            }
            break;
        case 27: // Esc
        case 1:  // Ctrl-A
            for (; line.length > 0; line.length--) EchoErase();
            break;
        case 4: // Ctrl-D: the next character of the previous line
            if (line.length < gPreviousLine.length)
                AppendTyped(line, static_cast<unsigned char>(gPreviousLine.chars[line.length]));
            break;
        case 6: // Ctrl-F: the rest of the previous line
            while (line.length < gPreviousLine.length &&
                   AppendTyped(line, static_cast<unsigned char>(gPreviousLine.chars[line.length])))
                ;
            break;
        default:
            if (code >= 32) AppendTyped(line, static_cast<unsigned char>(code));
            break; // Ctrl-Z and the other control keys are ignored
        }
    }
}

void CheckBreak() {
    if (gBreakActedOn || !DeviceBreakRequested()) return;
    gBreakActedOn = true;
    gPendingCode = -1;
    DeviceFlushKeys();
    WriteText("^C\r\n");
    CloseConsole();
    throw ProgramStop{255};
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
