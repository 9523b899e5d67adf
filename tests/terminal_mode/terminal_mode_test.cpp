// The terminal's restore (terminal/mode.cpp) alone, its neighbours replaced:
// tcsetattr() is this file's own, so that a test can act in the middle of a
// restore as a fatal signal's handler would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/terminal.h"

// The device routines that mode.cpp calls, doing nothing here.
void SilenceTone() {}
void CloseSoundOutput() {}
bool WaitUntilForeground(int) {
    return true;
}
void ReadTerminalSize() {}
void ForgetShownScreen() {}
void InstallSignalHandlers() {}
long long ResumeAfterStop() {
    return 0;
}

namespace {

int gModeChanges = 0;                  // tcsetattr() calls
void (*gDuringModeChange)() = nullptr; // run once inside the next call

} // namespace

extern "C" int tcsetattr(int, int, const struct termios*) {
    gModeChanges++;
    if (void (*during)() = gDuringModeChange) {
        gDuringModeChange = nullptr;
        during();
    }
    return 0;
}

namespace {

TEST(TerminalMode, ARestoreCutShortBeforeItsModesAreBackIsStillDue) {
    gTerminal = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(gTerminal, 0);
    ReenterProgramModes(); // the program's modes: a restore is due
    gModeChanges = 0;
    // A fatal signal while the restore sets the modes back: its handler
    // restores, and so sets the modes once more.
    gDuringModeChange = RestoreTerminal;
    RestoreTerminal();
    EXPECT_EQ(gModeChanges, 2);
    // Done now: a further restore changes nothing.
    RestoreTerminal();
    EXPECT_EQ(gModeChanges, 2);
    close(gTerminal);
    gTerminal = -1;
}

} // namespace
