// Pseudo-terminal runs: forkpty gives the child the slave as its controlling
// terminal, so the program's /dev/tty is this terminal; wait4 gives its CPU.
#include "bench/pty/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ReadAtRealTimePriority() {
    sched_param priority{};
    priority.sched_priority = 10;
    // SCHED_RESET_ON_FORK keeps the FIFO policy from passing to children, so what StartInPty forks
    // later runs at normal priority.
    return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority) == 0;
}

double MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 500000 ns give 2000.5.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

PtyRun StartInPty(const std::vector<std::string>& argv, const std::string& directory,
                  bool readingLog) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    PtyRun run;
    // Taken before the fork, so times counted from it include fork and exec.
    run.startMs = MonotonicMs();
    run.pid = forkpty(&run.masterFd, nullptr, nullptr, &size);
    if (run.pid < 0) {
        std::perror("forkpty");
        std::exit(2);
    }
    // Only the child enters here, and it leaves through execv or _exit. Its stderr is the slave,
    // so a failure message turns up in the output that ReadChunk delivers.
    if (run.pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        setenv("TERM", "xterm-256color", 1);
        // The runs measured keep nothing in the user's reading log.
        if (readingLog) {
            unsetenv("KELVARIN_STATE");
        } else {
            setenv("KELVARIN_STATE", "off", 1);
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) {
            std::fprintf(stderr, "cannot enter %s: %s\n", directory.c_str(), std::strerror(errno));
            // _exit skips the exit handlers and stdio buffers copied from the bench, which exit
            // would run and flush a second time.
            _exit(127);
        }
        execv(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    return run;
}

bool ReadChunk(PtyRun& run, int timeoutMs, OutputChunk& chunk, bool& ended) {
    ended = false;
    pollfd p{run.masterFd, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    // A signal looks like a timeout to the caller: false, with ended still false.
    if (ready < 0 && errno == EINTR) return false;
    if (ready <= 0) return false;
    char buffer[8192];
    ssize_t n = read(run.masterFd, buffer, sizeof buffer);
    chunk.atMs = MonotonicMs();
    if (n <= 0) { // EIO once the program has closed its last hold on the slave
        ended = true;
        return false;
    }
    chunk.bytes.assign(buffer, std::size_t(n));
    return true;
}

void SendKeys(PtyRun& run, const std::string& keys) {
    std::size_t sent = 0;
    while (sent < keys.size()) {
        // A write may take only part of the keys; sent marks where the next one goes on.
        ssize_t n = write(run.masterFd, keys.data() + sent, keys.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::perror("write to the pseudo-terminal");
            std::exit(2);
        }
        sent += std::size_t(n);
    }
}

void WaitForExit(PtyRun& run) {
    int status = 0;
    rusage usage{};
    while (wait4(run.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.endMs = MonotonicMs();
    // A program killed by a signal gets a code in the shell's form: SIGINT, which is 2, gives 130.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // Closed only after the wait: closing the master hangs up the terminal, and a program still
    // running would get SIGHUP.
    close(run.masterFd);
    run.masterFd = -1;
}
