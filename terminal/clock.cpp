// Delays: a sleep on the monotonic clock to an absolute deadline. A delay that
// follows the previous one (no key read or waited for in between, and less
// than a second after its deadline) starts at that deadline, so that the time
// spent drawing between delays does not add up. A resize wakes the sleep; the
// screen is repainted and the sleep goes on to the same deadline. Nothing
// else cuts a delay short, a break included. (A resize that comes between the
// look at its flag and the start of the sleep is repainted when the sleep
// ends: clock_nanosleep cannot let a signal in atomically as ppoll can.)
#include <cerrno>
#include <ctime>

#include "console/device.h"
#include "terminal/terminal.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

struct timespec gLastDeadline;
bool gChained = false; // the next delay may start at gLastDeadline

long long NanosecondsBetween(const struct timespec& from, const struct timespec& to) {
    return (long long)(to.tv_sec - from.tv_sec) * kNanosecondsPerSecond +
           (to.tv_nsec - from.tv_nsec);
}

struct timespec Later(struct timespec t, unsigned ms) {
    t.tv_sec += ms / 1000;
    t.tv_nsec += long(ms % 1000) * 1000000L;
    if (t.tv_nsec >= kNanosecondsPerSecond) {
        t.tv_sec++;
        t.tv_nsec -= kNanosecondsPerSecond;
    }
    return t;
}

} // namespace

void BreakDelayChain() {
    gChained = false;
}

void DeviceDelay(unsigned ms) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (gChained && NanosecondsBetween(gLastDeadline, start) < kNanosecondsPerSecond)
        start = gLastDeadline;
    struct timespec deadline = Later(start, ms);
    for (;;) {
        RepaintAfterResize();
        int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        if (result != EINTR) break;
    }
    gLastDeadline = deadline;
    gChained = true;
}
