// The samples go to a fixed array, so that the thread never allocates while
// the bench forks the programs it runs.
#include "bench/table/wakeup_noise.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr long kPeriodNs = 5000000;
constexpr int kMostSamples = 200000; // 1000 s of periods

float gLateness[kMostSamples];
int gSamples = 0;
std::atomic<bool> gStop{false};
std::thread gThread;

void Later(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_sec++;
        t.tv_nsec -= 1000000000L;
    }
}

void Probe() {
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (!gStop.load() && gSamples < kMostSamples) {
        Later(deadline, kPeriodNs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double late = double(now.tv_sec - deadline.tv_sec) * 1e3 +
                      double(now.tv_nsec - deadline.tv_nsec) / 1e6;
        gLateness[gSamples++] = float(late);
        // After a long stall, the next deadline is one period from now.
        if (late > kPeriodNs / 1e6) deadline = now;
    }
}

} // namespace

void StartWakeupNoise() {
    gStop = false;
    gSamples = 0;
    gThread = std::thread(Probe);
}

RunStats StopWakeupNoise(double& percentile99) {
    gStop = true;
    gThread.join();
    std::vector<double> samples(gLateness, gLateness + gSamples);
    std::sort(samples.begin(), samples.end());
    percentile99 = samples.empty() ? 0 : samples[samples.size() * 99 / 100];
    return StatsOf(samples);
}
