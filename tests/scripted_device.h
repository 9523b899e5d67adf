// The scripted device: the tests' stand-in for the terminal. A virtual clock
// starts at 0 and only delays and waits move it; keys are pressed at scripted times;
// every present, delay, tone and bell is recorded with its time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/screen.h"

// A key pressed at a virtual time: a character code, kExtendedKey + a scan
// code, or kScriptedBreak (Ctrl-Break).
constexpr int kScriptedBreak = -2;
struct ScriptedKey {
    long long atMs;
    int key;
};

struct RecordedFrame {
    long long atMs;
    Screen screen;
};
struct RecordedDelay {
    long long atMs;
    unsigned ms;
};
// A wait for a pace deadline (DeviceWaitUntil): when it began, its deadline
// and when it ended (at the deadline, or when a key came).
struct RecordedWait {
    long long atMs;
    long long deadlineMs;
    long long endMs;
};
struct RecordedTone {
    long long startMs;
    long long stopMs; // -1 while it sounds
    unsigned hz;
};

struct DeviceRecording {
    std::vector<RecordedFrame> frames;
    std::vector<RecordedDelay> delays;
    std::vector<RecordedWait> waits;
    std::vector<RecordedTone> tones;
    std::vector<long long> bells;
    long long clockMs = 0;
    bool opened = false;
    bool closed = false;
    bool cursorBelowScreen = false; // the cursor was left below the screen
    std::string belowScreen;        // what was written there
};

// Starts a new script: the clock at 0, nothing recorded, these keys to come
// (in the order given; their times must not decrease).
void ScriptDevice(std::vector<ScriptedKey> keys);

// What the device saw since ScriptDevice.
const DeviceRecording& ScriptedRecording();

// The keys not read by the program (still waiting at its end, or never reached).
std::vector<ScriptedKey> UnreadScriptedKeys();

// Calls `observer` at each look for a break (DeviceBreakRequested) from now
// on; none when it is null. ScriptDevice keeps it.
void ObserveBreakLooks(void (*observer)());

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};
