#include "tests/scripted_device.h"

#include <cstddef>

namespace {

DeviceRecording gRecording;
std::vector<ScriptedKey> gKeys;
std::size_t gNextKey = 0;
bool gBreak = false;
void (*gLookObserver)() = nullptr;

// Notes a scripted break whose time has come.
void NoteDueBreak() {
    if (gNextKey < gKeys.size() && gKeys[gNextKey].key == kScriptedBreak &&
        gKeys[gNextKey].atMs <= gRecording.clockMs) {
        gBreak = true;
        gNextKey++;
    }
}

} // namespace

void ScriptDevice(std::vector<ScriptedKey> keys) {
    gRecording = DeviceRecording{};
    gKeys = std::move(keys);
    gNextKey = 0;
    gBreak = false;
}

const DeviceRecording& ScriptedRecording() {
    return gRecording;
}

std::vector<ScriptedKey> UnreadScriptedKeys() {
    return std::vector<ScriptedKey>(gKeys.begin() + std::ptrdiff_t(gNextKey), gKeys.end());
}

void DeviceOpen() {
    gRecording.opened = true;
}

void DevicePresent(const Screen& screen) {
    gRecording.frames.push_back(RecordedFrame{gRecording.clockMs, screen});
}

void DeviceBell() {
    gRecording.bells.push_back(gRecording.clockMs);
}

bool DeviceKeyWaiting() {
    NoteDueBreak();
    return gNextKey < gKeys.size() && gKeys[gNextKey].atMs <= gRecording.clockMs;
}

int DeviceReadKey() {
    if (gNextKey >= gKeys.size())
        throw ScriptExhausted("the program waits for a key at " +
                              std::to_string(gRecording.clockMs) + " ms; the script has none");
    ScriptedKey next = gKeys[gNextKey];
    if (next.atMs > gRecording.clockMs) gRecording.clockMs = next.atMs;
    NoteDueBreak();
    if (gBreak) return -1;
    gNextKey++;
    return next.key;
}

void DeviceDelay(unsigned ms) {
    gRecording.delays.push_back(RecordedDelay{gRecording.clockMs, ms});
    long long end = gRecording.clockMs + ms;
    // A break that comes during the delay ends it then, as Ctrl-C does.
    if (gNextKey < gKeys.size() && gKeys[gNextKey].key == kScriptedBreak &&
        gKeys[gNextKey].atMs < end) {
        if (gKeys[gNextKey].atMs > gRecording.clockMs) gRecording.clockMs = gKeys[gNextKey].atMs;
        NoteDueBreak();
        return;
    }
    gRecording.clockMs = end;
}

// The pace clock is the virtual clock; it never stands stopped.
long long DeviceClockUs() {
    return gRecording.clockMs * 1000;
}

// Ends at the deadline (the clock moved on to the whole millisecond at or
// after it), or earlier when the next scripted key or break comes before it.
bool DeviceWaitUntil(long long deadlineUs) {
    long long deadlineMs = (deadlineUs + 999) / 1000;
    RecordedWait wait{gRecording.clockMs, deadlineMs, gRecording.clockMs};
    bool deadlineCame = false;
    if (!DeviceKeyWaiting() && !gBreak) {
        if (gNextKey < gKeys.size() && gKeys[gNextKey].atMs < deadlineMs) {
            gRecording.clockMs = gKeys[gNextKey].atMs;
            NoteDueBreak();
        } else {
            if (deadlineMs > gRecording.clockMs) gRecording.clockMs = deadlineMs;
            deadlineCame = true;
        }
    }
    wait.endMs = gRecording.clockMs;
    gRecording.waits.push_back(wait);
    return deadlineCame;
}

void DeviceStartTone(unsigned hz) {
    gRecording.tones.push_back(RecordedTone{gRecording.clockMs, -1, hz});
}

void DeviceStopTone() {
    if (!gRecording.tones.empty() && gRecording.tones.back().stopMs < 0)
        gRecording.tones.back().stopMs = gRecording.clockMs;
}

void ObserveBreakLooks(void (*observer)()) {
    gLookObserver = observer;
}

bool DeviceBreakRequested() {
    if (gLookObserver) gLookObserver();
    NoteDueBreak();
    return gBreak;
}

// The script sends no signal but the break.
int DeviceEndingSignal() {
    return 0;
}

void DeviceEndBySignal() {}

void DeviceFlushKeys() {
    while (gNextKey < gKeys.size() && gKeys[gNextKey].atMs <= gRecording.clockMs) gNextKey++;
}

void DeviceCursorBelowScreen() {
    gRecording.cursorBelowScreen = true;
}

void DeviceWriteBelowScreen(std::string_view text) {
    gRecording.cursorBelowScreen = true;
    gRecording.belowScreen += text;
}

// The script's keys are no terminal: no file reads from it, and there is no
// line mode to lend.
bool DeviceIsTerminal(int) {
    return false;
}
void DeviceLineInput(bool) {}

// The standard output of a test is a pipe or a file.
int DeviceStandardOutputColumns() {
    return 0;
}

void DeviceClose() {
    gRecording.closed = true;
}

// The script stands for no terminal: there is nothing to leave.
bool DeviceLeaveTerminal() {
    return true;
}
