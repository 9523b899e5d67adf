// Taking hold of /dev/tty and giving it back. The modes found at start are
// kept; the program runs in a raw mode made from them by clearing an explicit
// list of flags, and lends the terminal a line mode made from them while a
// text is typed on the standard input. The restore is written for signal
// handlers: a flag makes it run once, and it only calls write(), ioctl() and
// tcsetattr().
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/device.h"
#include "console/program_stop.h"
#include "terminal/sound.h"
#include "terminal/terminal.h"

int gTerminal = -1;

namespace {

struct termios gFoundModes;
volatile sig_atomic_t gRestoreDue = 0; // set while the terminal is in the program's modes

// Colours back to the terminal's own, cursor shown. The cursor stays where
// the last frame put it: at the console's cursor.
const char kRestoreSequence[] = "\x1b[0m\x1b[?25h";

[[noreturn]] void StopWithoutTerminal(const char* reason) {
    std::fprintf(stderr, "kelvarin: no terminal: %s\n", reason);
    throw ProgramStop{1};
}

struct termios RawModes(const struct termios& found) {
    struct termios raw = found;
    // Keys arrive one at a time as they are typed, not as edited lines, and
    // nothing is echoed: the console draws every character itself.
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL);
    // No implementation-defined input processing (Ctrl-V, Ctrl-O).
    raw.c_lflag &= ~IEXTEN;
    // Ctrl-S and Ctrl-Q are keys for the line editor, not flow control.
    raw.c_iflag &= ~(IXON);
    // Enter is 13 and Ctrl-J is 10: no carriage-return or newline mapping.
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR);
    // All eight bits of every byte, so that typed UTF-8 arrives whole.
    raw.c_iflag &= ~(ISTRIP);
    // Ctrl-C raises SIGINT and Ctrl-Z SIGTSTP (a suspend, as in other
    // terminal programs); Ctrl-\ is an ordinary key. The kernel empties no
    // queue on Ctrl-C (NOFLSH): a frame being written must arrive whole, and
    // the console empties the keyboard queue itself when it acts on the break.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VINTR] = 3;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = 26;
    // A read returns as soon as one byte is there, and never times out.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// The terminal's line mode, for typing a text on the standard input: the
// modes found at start with line editing and echo, Enter read as a line end,
// and the same signal keys as in raw mode.
struct termios LineModes(const struct termios& found) {
    struct termios line = found;
    line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
    line.c_iflag |= ICRNL;
    line.c_iflag &= ~(INLCR | IGNCR);
    // Ctrl-D ends the input. Ctrl-C breaks and Ctrl-Z suspends, as in raw
    // mode; Ctrl-\ is typed as an ordinary character.
    line.c_lflag |= ISIG | NOFLSH;
    line.c_cc[VEOF] = 4;
    line.c_cc[VINTR] = 3;
    line.c_cc[VQUIT] = _POSIX_VDISABLE;
    line.c_cc[VSUSP] = 26;
    return line;
}

void SetModes(const struct termios& modes) {
    while (tcsetattr(gTerminal, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

bool gLineModeLent = false;

} // namespace

void RestoreTerminal() {
    if (!gRestoreDue) return;
    int saved = errno;
    SilenceTone();
    ssize_t written = write(gTerminal, kRestoreSequence, sizeof kRestoreSequence - 1);
    (void)written; // a terminal that is gone cannot be restored
    tcsetattr(gTerminal, TCSADRAIN, &gFoundModes);
    // Only now: a fatal signal that comes before the modes are back finds
    // the restore still due, and its handler restores them.
    gRestoreDue = 0;
    errno = saved;
}

void SuspendTerminal() {
    if (!gRestoreDue) return;
    // The cursor to the line below the screen (a terminal shorter than the
    // screen keeps it on its last row), in the terminal's own colours so
    // that a row scrolled in is blank; the shell's prompt comes there.
    static const char kBelowScreen[] = "\x1b[0m\x1b[25H\r\n";
    int saved = errno;
    ssize_t written = write(gTerminal, kBelowScreen, sizeof kBelowScreen - 1);
    (void)written;
    errno = saved;
    RestoreTerminal();
}

void ReenterProgramModes() {
    if (gTerminal < 0) return;
    gRestoreDue = 1;
    SetModes(gLineModeLent ? LineModes(gFoundModes) : RawModes(gFoundModes));
}

void DeviceOpen() {
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) StopWithoutTerminal(std::strerror(errno));
    // Started in the background: the modes are read once the shell has made
    // the program the foreground job, and are then the shell's own for it.
    if (!WaitUntilForeground(fd)) {
        close(fd);
        StopWithoutTerminal("not the terminal's foreground job");
    }
    if (tcgetattr(fd, &gFoundModes) != 0) {
        int error = errno;
        close(fd);
        StopWithoutTerminal(std::strerror(error));
    }
    gTerminal = fd;
    ReadTerminalSize();
    ForgetShownScreen();
    InstallSignalHandlers();
    static bool restoreAtExit = false;
    if (!restoreAtExit) restoreAtExit = std::atexit(RestoreTerminal) == 0;

    gRestoreDue = 1;
    gLineModeLent = false;
    SetModes(RawModes(gFoundModes));
}

// A descriptor reads from this terminal when both are the controlling
// terminal of the program's session.
bool DeviceIsTerminal(int fd) {
    if (gTerminal < 0) return false;
    pid_t session = tcgetsid(gTerminal);
    return session != -1 && tcgetsid(fd) == session;
}

int DeviceStandardOutputColumns() {
    winsize size;
    if (!isatty(1) || ioctl(1, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void DeviceLineInput(bool on) {
    if (gTerminal < 0) return;
    ResumeAfterStop();
    if (on == gLineModeLent) return;
    gLineModeLent = on;
    SetModes(on ? LineModes(gFoundModes) : RawModes(gFoundModes));
    if (!on) ForgetShownScreen();
}

bool DeviceLeaveTerminal() {
    // No restore: the terminal stays the parent's, in the parent's modes.
    gRestoreDue = 0;
    if (gTerminal >= 0) close(gTerminal);
    gTerminal = -1;
    setpgid(0, 0);
    int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return false;
    for (int fd = 0; fd <= 2; fd++)
        if (dup2(nothing, fd) < 0) return false;
    if (nothing > 2) close(nothing);
    return true;
}

void DeviceClose() {
    if (gTerminal < 0) return;
    RestoreTerminal();
    CloseSoundOutput();
    close(gTerminal);
    gTerminal = -1;
}
