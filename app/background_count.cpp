#include "app/background_count.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "console/device.h"
#include "log/reading_log.h"
#include "pacing/paced_loader.h"

namespace {

// The child runs at this much lower a priority than the program.
constexpr int kChildNiceness = 10;

// The child's signals: those that end a program end it at once (no handler
// of the program's is left to note them), but a hang-up does not (a terminal
// closed right after the sitting still lets the count be kept); a closed
// pipe is a failed write, and nothing stops it (it has no terminal to stop
// for).
void DefaultChildSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGWINCH, SIGCONT}) std::signal(signal, SIG_DFL);
    for (int signal : {SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Closes every descriptor from 3 on but `a` and `b` (a < b).
void CloseAllBut(int a, int b) {
    if (a > 3) close_range(3, unsigned(a) - 1, 0);
    if (b > a + 1) close_range(unsigned(a) + 1, unsigned(b) - 1, 0);
    close_range(unsigned(b) + 1, UINT_MAX, 0);
}

// Waits until every write end of `fd`'s pipe is closed: the program held the
// only one, so that it has ended.
void WaitForEndOfFile(int fd) {
    char byte;
    for (;;) {
        ssize_t got = read(fd, &byte, 1);
        if (got == 0) return;
        if (got < 0 && errno != EINTR) return;
    }
}

// `fd`, or a copy of it from 3 on when it is a standard descriptor (one the
// program was started without), which /dev/null is about to take.
int AboveStandard(int fd) {
    return fd > 2 ? fd : fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

[[noreturn]] void CountInChild(const CountRequest& request, int countFd, int programFd) {
    countFd = AboveStandard(countFd);
    programFd = AboveStandard(programFd);
    if (countFd < 0 || programFd < 0 || !DeviceLeaveTerminal()) _exit(0);
    CloseAllBut(std::min(countFd, programFd), std::max(countFd, programFd));
    DefaultChildSignals();
    // A priority that cannot be lowered: the count goes on as it is.
    setpriority(PRIO_PROCESS, 0, kChildNiceness);
    std::int64_t lines = -1;
    try {
        lines = CountPacedLines(request.path, request.wrap);
    } catch (...) {
        _exit(0);
    }
    if (lines < 0 || lines > INT32_MAX) _exit(0);
    ssize_t sent = write(countFd, &lines, sizeof lines);
    (void)sent; // the program may have ended: the log still gets the count
    close(countFd);
    WaitForEndOfFile(programFd);
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, request.stateFolder, false, warning) == LogOpening::kOpened) {
        KeepFirstLineCount(log, request.book, request.keptWrap, std::int32_t(lines));
        CloseReadingLog(log);
    }
    _exit(0);
}

} // namespace

std::int32_t LineCountInLog(const std::string& stateFolder, const BookIdentity& book, bool wrap) {
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, stateFolder, false, warning) != LogOpening::kOpened) return -1;
    std::int32_t lines = CachedLineCount(log, book, wrap);
    CloseReadingLog(log);
    return lines;
}

int StartCountInChild(const CountRequest& request) {
    int count[2], program[2];
    if (pipe2(count, O_CLOEXEC) != 0) return -1;
    if (pipe2(program, O_CLOEXEC) != 0) {
        close(count[0]);
        close(count[1]);
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        close(count[0]);
        close(program[1]);
        CountInChild(request, count[1], program[0]);
    }
    close(count[1]);
    close(program[0]);
    if (child < 0) {
        close(count[0]);
        close(program[1]);
        return -1;
    }
    // program[1] stays open, and only here, until the program ends.
    fcntl(count[0], F_SETFL, O_NONBLOCK);
    return count[0];
}

std::int64_t CountIfArrived(int fd) {
    if (fd < 0) return -1;
    std::int64_t lines = -1;
    ssize_t got;
    do {
        got = read(fd, &lines, sizeof lines);
    } while (got < 0 && errno == EINTR);
    return got == ssize_t(sizeof lines) ? lines : -1;
}
