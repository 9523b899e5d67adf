// Suspend and resume, as job control expects of a program that takes the
// terminal. A suspend (Ctrl-Z, or SIGTSTP from outside) is carried out in its
// handler, since the program must stop at once: the terminal is given back as
// it was found, with the cursor below the screen, and the program stops with
// SIGTSTP's own default action, so that the shell reports the job as stopped.
// A SIGCONT, after that or after a SIGSTOP that no program sees, is only
// noted; the device acts on it at its next wait or present (ResumeAfterStop):
// once the program is the foreground job again, the modes come back and the
// screen is repainted in full.
//
// The times of the suspend and of the resume are noted by the handlers, so
// that a delay under way when the program stopped gets the rest of its time.
#include <cerrno>
#include <csignal>
#include <ctime>
#include <termios.h>
#include <unistd.h>

#include "terminal/terminal.h"

volatile sig_atomic_t gResumeNoted = 0;

namespace {

struct timespec gSuspendedAt;            // when the last suspend came
volatile sig_atomic_t gSuspendTimed = 0; // gSuspendedAt holds a suspend not yet resumed
struct timespec gResumedAt;              // when the last SIGCONT came
long long gStoppedInAll = 0;             // nanoseconds stood stopped since start-up

void NoteResume(int) {
    int saved = errno;
    clock_gettime(CLOCK_MONOTONIC, &gResumedAt);
    gResumeNoted = 1;
    errno = saved;
}

void Suspend(int signal) {
    int saved = errno;
    clock_gettime(CLOCK_MONOTONIC, &gSuspendedAt);
    gSuspendTimed = 1;
    SuspendTerminal();
    // Stop by the signal's default action: raised while this handler blocks
    // it, it is delivered when it is unblocked, and the program stops there.
    // (An orphaned process group is not stopped; it goes on at once.)
    InstallSignalHandler(signal, SIG_DFL, 0);
    raise(signal);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, signal);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
    // Continued: the handler is back for the next suspend, and the resume is
    // noted here too, for the group that was not stopped.
    InstallSignalHandler(signal, Suspend, 0);
    NoteResume(signal);
    errno = saved;
}

} // namespace

void InstallJobControlHandlers() {
    gResumeNoted = 0;
    gSuspendTimed = 0;
    gStoppedInAll = 0;
    // A program started with Ctrl-Z ignored (by a shell without job control)
    // keeps it so: nobody would resume it.
    struct sigaction found;
    if (sigaction(SIGTSTP, nullptr, &found) == 0 && found.sa_handler != SIG_IGN)
        InstallSignalHandler(SIGTSTP, Suspend, 0);
    // No SA_RESTART: a read or a wait under way when the program stopped
    // ends with EINTR, so that the modes come back before it goes on.
    InstallSignalHandler(SIGCONT, NoteResume, 0);
}

bool WaitUntilForeground(int terminal) {
    for (;;) {
        pid_t foreground = tcgetpgrp(terminal);
        if (foreground == -1 || foreground == getpgrp()) return true;
        // Setting the terminal's modes from the background raises SIGTTOU,
        // which stops the job until the shell brings it to the foreground.
        // The modes set are those it has, so nothing changes.
        struct termios modes;
        if (tcgetattr(terminal, &modes) != 0) return true;
        if (tcsetattr(terminal, TCSANOW, &modes) != 0) {
            if (errno == EINTR) continue; // continued: look again
            return false;                 // EIO: an orphaned group is never resumed
        }
        // Set without a stop: SIGTTOU is ignored or blocked, so the program
        // may use the terminal from the background, as it was asked to.
        if (tcgetpgrp(terminal) != getpgrp()) return true;
    }
}

long long ResumeAfterStop(const struct timespec& lastRunning) {
    if (!gResumeNoted) return 0;
    gResumeNoted = 0;
    struct timespec stoppedAt = lastRunning;
    if (gSuspendTimed) {
        stoppedAt = gSuspendedAt;
        gSuspendTimed = 0;
    }
    struct timespec resumedAt = gResumedAt;
    if (gTerminal >= 0) {
        WaitUntilForeground(gTerminal);
        ReenterProgramModes();
        RepaintInFull();
    }
    long long stopped = NanosecondsBetween(stoppedAt, resumedAt);
    if (stopped < 0) stopped = 0;
    gStoppedInAll += stopped;
    return stopped;
}

long long NanosecondsStoppedInAll() {
    return gStoppedInAll;
}

long long ResumeAfterStop() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ResumeAfterStop(now);
}
