// Presenting frames on the terminal. A copy of what the terminal shows is
// kept; each present sends the difference to the new screen, and a bell asked
// for since the last one, in a single write(). The last presented screen is
// kept too, to repaint it in full after a resize that changed the size.
//
// The first frame first scrolls what the terminal showed into its history, a
// line feed for each of its rows from where its cursor stood: the shell's
// earlier output is kept there, not erased, and the window is left blank
// around the screen.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/device.h"
#include "terminal/frame_render.h"
#include "terminal/screen_fit.h"
#include "terminal/terminal.h"
#include "text/write_all.h"

namespace {

TerminalView gShown;     // what the terminal shows
Screen gLastScreen;      // the last screen presented
bool gPresented = false; // a frame has been presented since the start
bool gBellAsked = false;
int gColumns = 0; // the terminal's size; 0 when it does not say
int gRows = 0;
std::string gFrame; // the bytes of one frame, kept to reuse its memory

} // namespace

void ReadTerminalSize() {
    struct winsize size;
    if (ioctl(gTerminal, TIOCGWINSZ, &size) == 0) {
        gColumns = size.ws_col;
        gRows = size.ws_row;
    } else {
        gColumns = gRows = 0;
    }
}

void ForgetShownScreen() {
    gShown.known = false;
}

void DevicePresent(const Screen& screen) {
    if (gTerminal < 0) return;
    ResumeAfterStop(); // the modes back before anything is drawn
    gLastScreen = screen;
    gFrame.clear();
    if (!gPresented) {
        gShown.directColour = SaysDirectColour(std::getenv("COLORTERM"));
        gShown.palette256 = Says256Colours(std::getenv("TERM"), std::getenv("COLORTERM"));
        // In the terminal's own colours, so that the rows scrolled in are blank.
        gFrame += "\x1b[0m";
        gFrame.append(std::size_t(gRows > 0 ? gRows : kScreenRows), '\n');
    }
    gPresented = true;
    RenderFrame(gShown, screen, gColumns, gRows, gFrame);
    if (gBellAsked) gFrame += '\a';
    gBellAsked = false;
    WriteAll(gTerminal, gFrame); // a failing terminal is gone: nothing left to show
}

void DeviceBell() {
    gBellAsked = true;
}

void DeviceCursorBelowScreen() {
    if (gTerminal < 0) return;
    // In the terminal's own colours, so that a row scrolled in is blank.
    int lastRow = FittedRows(gColumns, gRows);
    std::string move = "\x1b[0m\x1b[" + std::to_string(lastRow) + "H\r\n";
    WriteAll(gTerminal, move);
    ForgetShownScreen();
}

void DeviceWriteBelowScreen(std::string_view text) {
    if (gTerminal < 0) return;
    DeviceCursorBelowScreen();
    WriteAll(gTerminal, text);
}

void RepaintAfterResize() {
    if (!gResizeNoted || gTerminal < 0) return;
    gResizeNoted = 0;
    int columns = gColumns, rows = gRows;
    ReadTerminalSize();
    // The same size: the terminal still shows the frame, nothing to send.
    if (gColumns != columns || gRows != rows) ForgetShownScreen();
    if (gPresented && !gShown.known) DevicePresent(gLastScreen);
}

void RepaintInFull() {
    if (gTerminal < 0) return;
    ReadTerminalSize();
    ForgetShownScreen();
    if (gPresented) DevicePresent(gLastScreen);
}
