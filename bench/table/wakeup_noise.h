// The machine's noise as a sleeper sees it: a thread of the bench sleeps to
// absolute deadlines on the monotonic clock, one every few milliseconds, and
// notes how late it wakes. On a quiet machine that is tens of microseconds;
// when other work keeps the processors busy it grows to milliseconds, and no
// program that sleeps can keep time better than that.
#pragma once

#include "bench/table/run_stats.h"

void StartWakeupNoise();

// Stops the thread; gives the lateness in ms (median, least, most) and the
// 99th percentile.
RunStats StopWakeupNoise(double& percentile99);
