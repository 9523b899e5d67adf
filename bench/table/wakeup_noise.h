// The machine's noise as a sleeper sees it: a thread of the bench sleeps to
// absolute deadlines on the monotonic clock, one every 5 ms, and notes how
// late it wakes. On a quiet machine that is tens of microseconds; when other
// work keeps the processors busy it grows to milliseconds, and no program
// that sleeps can keep time better than that.
#pragma once

#include <string>

void StartWakeupNoise();

// A mark in the samples: the lateness since a mark can be had for each part of
// the bench.
int WakeupNoiseMark();

// The lateness in ms of the samples since `mark`.
struct WakeupNoise {
    int samples = 0;
    double median = 0, percentile99 = 0, largest = 0;
};
WakeupNoise WakeupNoiseSince(int mark);

// "median a, 99th percentile b, largest c".
std::string FormatWakeupNoise(const WakeupNoise& noise);

void StopWakeupNoise();
