// Presenting frames on the terminal. A copy of what the terminal shows is
// kept; each present sends the difference to the new screen, and a bell asked
// for since the last one, in a single write(). The last presented screen is
// kept too, to repaint it in full after a resize.
#include <cerrno>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/device.h"
#include "terminal/frame_render.h"
#include "terminal/terminal.h"

namespace {

TerminalView gShown; // what the terminal shows
Screen gLastScreen;  // the last screen presented
bool gPresented = false;
bool gBellAsked = false;
int gColumns = 0; // the terminal's size; 0 when it does not say
int gRows = 0;
std::string gFrame; // the bytes of one frame, kept to reuse its memory

// Writes all of `bytes`, going on after a signal or a partial write; gives up
// when the terminal fails (it is gone: nothing left to show).
void WriteAll(const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t written = write(gTerminal, bytes, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        n -= std::size_t(written);
    }
}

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
    gPresented = true;
    gFrame.clear();
    RenderFrame(gShown, screen, gColumns, gRows, gFrame);
    if (gBellAsked) gFrame += '\a';
    gBellAsked = false;
    WriteAll(gFrame.data(), gFrame.size());
}

void DeviceBell() {
    gBellAsked = true;
}

void DeviceCursorBelowScreen() {
    if (gTerminal < 0) return;
    // In the terminal's own colours, so that a row scrolled in is blank.
    int lastRow = gRows > 0 && gRows < kScreenRows ? gRows : kScreenRows;
    std::string move = "\x1b[0m\x1b[" + std::to_string(lastRow) + "H\r\n";
    WriteAll(move.data(), move.size());
    ForgetShownScreen();
}

void RepaintAfterResize() {
    if (!gResizeNoted || gTerminal < 0) return;
    gResizeNoted = 0;
    ReadTerminalSize();
    ForgetShownScreen();
    if (gPresented) DevicePresent(gLastScreen);
}

void RepaintInFull() {
    if (gTerminal < 0) return;
    ReadTerminalSize();
    ForgetShownScreen();
    if (gPresented) DevicePresent(gLastScreen);
}
