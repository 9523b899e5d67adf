// Keys from the terminal. Bytes are read one at a time, and only as many as
// the key being decoded needs, so that every later key stays in the kernel's
// input queue: a key that is only looked at (DeviceKeyWaiting) is still there
// for the shell when the program ends. The few bytes read but not yet used (an
// ESC that turned out to stand alone before another key) wait here.
//
// Waiting is done with ppoll(), which lets SIGINT, SIGWINCH and SIGCONT in
// only while it waits, so that none can slip in between the look at the
// noted flags and the wait.
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/device.h"
#include "console/program_stop.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal.h"

namespace {

// How long after its first byte a key's bytes may still come (tmux's escape
// time). A lone ESC is the Esc key once this much time has passed since it
// was read; a byte that comes later starts a key of its own.
constexpr long kEscapeTimeNs = 10 * 1000000L;

struct timespec MonotonicNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

// The time left from `now` to `deadline`, 0 when it has passed.
struct timespec TimeLeft(const struct timespec& deadline, const struct timespec& now) {
    long long left = (deadline.tv_sec - now.tv_sec) * 1000000000LL + deadline.tv_nsec - now.tv_nsec;
    if (left < 0) left = 0;
    return {time_t(left / 1000000000LL), long(left % 1000000000LL)};
}

unsigned char gBytes[32]; // read from the terminal, not yet given as keys
std::size_t gByteCount = 0;

void DropBytes(std::size_t n) {
    if (n > gByteCount) n = gByteCount;
    for (std::size_t i = n; i < gByteCount; i++) gBytes[i - n] = gBytes[i];
    gByteCount -= n;
}

enum class Input { kByteRead, kTimedOut, kSignal, kGone };

// Waits for one byte (at most `timeout`, or without end when it is null) and
// reads it into gBytes. kSignal when a break, a resize or a resume is noted.
Input ReadOneByte(const struct timespec* timeout) {
    sigset_t unblocked = BlockNotedSignals();
    struct pollfd terminal {
        gTerminal, POLLIN, 0
    };
    int ready = 0;
    if (!gBreakNoted && !gResizeNoted && !gResumeNoted)
        ready = ppoll(&terminal, 1, timeout, &unblocked);
    int pollError = errno;
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);

    if (gBreakNoted || gResizeNoted || gResumeNoted) return Input::kSignal;
    if (ready < 0) return pollError == EINTR ? Input::kSignal : Input::kGone;
    if (ready == 0) return Input::kTimedOut;
    for (;;) {
        ssize_t n = read(gTerminal, gBytes + gByteCount, 1);
        if (n == 1) {
            gByteCount++;
            return Input::kByteRead;
        }
        if (n < 0 && errno == EINTR) return Input::kSignal;
        if (n < 0 && errno == EAGAIN) return Input::kSignal; // look again
        return Input::kGone;
    }
}

// The terminal has hung up or fails: there is no one left to type.
[[noreturn]] void StopForLostTerminal() {
    throw ProgramStop{1};
}

} // namespace

int DeviceReadKey() {
    BreakDelayChain();
    if (gTerminal < 0) StopForLostTerminal();
    DeviceLineInput(false);      // keys are read raw
    bool waitingForMore = false; // the bytes so far start a key that needs more
    bool keyStarted = false;     // the key's first byte was read; its bytes end by
    struct timespec keyDeadline; // this time
    for (;;) {
        if (gBreakNoted) return -1;
        RepaintAfterResize();
        ResumeAfterStop();
        if (gByteCount > 0 && !waitingForMore) {
            DecodedKey key = DecodeKey(gBytes, gByteCount);
            if (key.outcome == KeyDecoding::kFound) {
                DropBytes(key.length);
                return key.key;
            }
            keyStarted = key.outcome == KeyDecoding::kPartial && keyStarted;
            if (key.outcome == KeyDecoding::kUnknown) {
                DropBytes(key.length);
                continue;
            }
            if (gByteCount == sizeof gBytes) { // a sequence too long to be a key
                gByteCount = 0;
                keyStarted = false;
                continue;
            }
            waitingForMore = true;
            if (!keyStarted) {
                keyStarted = true;
                keyDeadline = MonotonicNow();
                keyDeadline.tv_nsec += kEscapeTimeNs;
                if (keyDeadline.tv_nsec >= 1000000000L) {
                    keyDeadline.tv_sec++;
                    keyDeadline.tv_nsec -= 1000000000L;
                }
            }
        }
        struct timespec left;
        if (waitingForMore) left = TimeLeft(keyDeadline, MonotonicNow());
        switch (ReadOneByte(waitingForMore ? &left : nullptr)) {
        case Input::kByteRead: waitingForMore = false; break;
        case Input::kSignal: break; // look at the flags, then wait on
        case Input::kGone: StopForLostTerminal();
        case Input::kTimedOut: {
            DecodedKey key = DecodeKey(gBytes, gByteCount, true);
            DropBytes(key.length);
            waitingForMore = false;
            keyStarted = false;
            if (key.outcome == KeyDecoding::kFound) return key.key;
            break;
        }
        }
    }
}

bool DeviceKeyWaiting() {
    if (gBreakNoted) return true;
    if (gTerminal < 0) return false;
    DeviceLineInput(false);
    RepaintAfterResize();
    ResumeAfterStop();
    if (gByteCount > 0) return true;
    int queued = 0;
    return ioctl(gTerminal, FIONREAD, &queued) == 0 && queued > 0;
}

void DeviceFlushKeys() {
    DeviceLineInput(false); // a break ends the typing of a text too
    gByteCount = 0;
    if (gTerminal >= 0) tcflush(gTerminal, TCIFLUSH);
}
