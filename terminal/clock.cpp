// Delays: a wait on the monotonic clock to an absolute deadline. A delay that
// follows the previous one (no key read or waited for in between, and less
// than a second after its deadline) starts at that deadline, so that the time
// spent drawing between delays does not add up.
//
// The wait is ppoll() on a timer (timerfd) set to the deadline, with SIGINT,
// SIGWINCH and SIGCONT let in only while it waits, so that none of them can
// slip in between the look at the noted flags and the wait. A break ends the
// delay at once (the console then acts on it). A resize repaints the screen
// and the wait goes on to the same deadline. After a stop (Ctrl-Z, then fg)
// the screen is repainted and the deadline moves on by the time the program
// stood stopped: the line on the screen gets the rest of its time, and the
// delays chain again from there.
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "console/device.h"
#include "terminal/terminal.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

struct timespec gLastDeadline;
bool gChained = false; // the next delay may start at gLastDeadline
int gTimer = -1;       // the timerfd of the waits; -1 before the first

struct timespec LaterByNanoseconds(struct timespec t, long long ns) {
    t.tv_sec += time_t(ns / kNanosecondsPerSecond);
    t.tv_nsec += long(ns % kNanosecondsPerSecond);
    if (t.tv_nsec >= kNanosecondsPerSecond) {
        t.tv_sec++;
        t.tv_nsec -= kNanosecondsPerSecond;
    }
    return t;
}

struct timespec Now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

bool SignalNoted() {
    return gBreakNoted || gResizeNoted || gResumeNoted;
}

// Waits until `deadline` or until a signal is noted. True when the deadline
// has come.
bool WaitUntil(const struct timespec& deadline) {
    if (gTimer < 0) gTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (gTimer < 0) { // no timer to poll: a plain sleep, which a signal cuts short
        if (SignalNoted()) return false;
        return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == 0;
    }
    struct itimerspec setting = {{0, 0}, deadline};
    timerfd_settime(gTimer, TFD_TIMER_ABSTIME, &setting, nullptr);

    sigset_t unblocked = BlockNotedSignals();
    struct pollfd timer {
        gTimer, POLLIN, 0
    };
    int ready = SignalNoted() ? 0 : ppoll(&timer, 1, nullptr, &unblocked);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    if (ready <= 0) return false;
    unsigned long long expirations;
    ssize_t n = read(gTimer, &expirations, sizeof expirations);
    (void)n;
    return true;
}

} // namespace

void BreakDelayChain() {
    gChained = false;
}

struct timespec DelayClockNow() {
    struct timespec now = Now();
    if (gChained && NanosecondsBetween(gLastDeadline, now) < kNanosecondsPerSecond)
        return gLastDeadline;
    return now;
}

void DeviceDelay(unsigned ms) {
    struct timespec start = Now();
    if (gChained && NanosecondsBetween(gLastDeadline, start) < kNanosecondsPerSecond)
        start = gLastDeadline;
    struct timespec deadline = LaterByNanoseconds(start, (long long)ms * 1000000LL);
    for (;;) {
        RepaintAfterResize();
        if (gBreakNoted) break;
        struct timespec waitStart = Now();
        if (WaitUntil(deadline) && !gResumeNoted) break;
        deadline = LaterByNanoseconds(deadline, ResumeAfterStop(waitStart));
    }
    gLastDeadline = deadline;
    gChained = true;
}

long long NanosecondsBetween(const struct timespec& from, const struct timespec& to) {
    return (long long)(to.tv_sec - from.tv_sec) * kNanosecondsPerSecond +
           (to.tv_nsec - from.tv_nsec);
}
