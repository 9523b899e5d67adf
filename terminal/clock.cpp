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
//
// The pace clock is the monotonic clock less every stop, so that a deadline
// set on it moves on by a stop's length in the same way. A wait for a pace
// deadline polls the terminal beside the timer and ends as soon as a byte of
// a key arrives.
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

enum class WaitEnd { kDeadline, kInput, kSignal };

// Waits until `deadline`, until a signal is noted or, with `orInput`, until
// the terminal has a byte to read (or has hung up).
WaitEnd WaitUntil(const struct timespec& deadline, bool orInput) {
    if (gTimer < 0) gTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (gTimer < 0 && !orInput) { // no timer to poll: a plain sleep, which a signal cuts short
        if (SignalNoted()) return WaitEnd::kSignal;
        return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == 0
                   ? WaitEnd::kDeadline
                   : WaitEnd::kSignal;
    }
    struct pollfd waited[2] = {{gTimer, POLLIN, 0}, {gTerminal, POLLIN, 0}};
    struct timespec timeout = {0, 0};
    if (gTimer >= 0) {
        struct itimerspec setting = {{0, 0}, deadline};
        timerfd_settime(gTimer, TFD_TIMER_ABSTIME, &setting, nullptr);
    } else { // no timer: the time to the deadline, from now
        long long ns = NanosecondsBetween(Now(), deadline);
        if (ns < 0) ns = 0;
        timeout = {time_t(ns / kNanosecondsPerSecond), long(ns % kNanosecondsPerSecond)};
    }
    struct pollfd* first = gTimer >= 0 ? &waited[0] : &waited[1];
    nfds_t count = (gTimer >= 0 ? 1 : 0) + (orInput && gTerminal >= 0 ? 1 : 0);

    sigset_t unblocked = BlockNotedSignals();
    int ready =
        SignalNoted() ? 0 : ppoll(first, count, gTimer >= 0 ? nullptr : &timeout, &unblocked);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    if (ready < 0 || (ready == 0 && gTimer >= 0)) return WaitEnd::kSignal;
    if (ready == 0) return WaitEnd::kDeadline; // the timeout, without a timer
    if (orInput && waited[1].revents != 0) return WaitEnd::kInput;
    unsigned long long expirations;
    ssize_t n = read(gTimer, &expirations, sizeof expirations);
    (void)n;
    return WaitEnd::kDeadline;
}

// The pace clock's time `us` on the monotonic clock.
struct timespec MonotonicOfPaceClock(long long us) {
    long long ns = us * 1000LL + NanosecondsStoppedInAll();
    return {time_t(ns / kNanosecondsPerSecond), long(ns % kNanosecondsPerSecond)};
}

long long PaceClockOfMonotonic(const struct timespec& t) {
    long long ns = (long long)t.tv_sec * kNanosecondsPerSecond + t.tv_nsec;
    return (ns - NanosecondsStoppedInAll()) / 1000LL;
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
        if (WaitUntil(deadline, false) == WaitEnd::kDeadline && !gResumeNoted) break;
        deadline = LaterByNanoseconds(deadline, ResumeAfterStop(waitStart));
    }
    gLastDeadline = deadline;
    gChained = true;
}

long long NanosecondsBetween(const struct timespec& from, const struct timespec& to) {
    return (long long)(to.tv_sec - from.tv_sec) * kNanosecondsPerSecond +
           (to.tv_nsec - from.tv_nsec);
}

long long DeviceClockUs() {
    return PaceClockOfMonotonic(Now());
}

bool DeviceWaitUntil(long long deadlineUs) {
    BreakDelayChain();
    for (;;) {
        struct timespec waitStart = Now();
        // The look at the keys also repaints after a resize and puts the
        // modes back after a stop; a stop that SIGSTOP made is timed from
        // the start of this wait.
        ResumeAfterStop(waitStart);
        if (DeviceKeyWaiting()) return false;
        struct timespec deadline = MonotonicOfPaceClock(deadlineUs);
        if (NanosecondsBetween(Now(), deadline) <= 0) return true;
        switch (WaitUntil(deadline, true)) {
        case WaitEnd::kDeadline:
            if (!gResumeNoted) return true;
            break;
        case WaitEnd::kInput: return false;
        case WaitEnd::kSignal: break; // look at the noted flags, then wait on
        }
    }
}
