// The samples go to a fixed array, so that the thread never allocates while
// the bench forks the programs it runs; the count is published after each
// sample is stored.
#include "bench/table/wakeup_noise.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "bench/table/run_stats.h"

namespace {

constexpr long kPeriodNs = 5000000;
constexpr int kMostSamples = 200000; // 1000 s of periods

float gLateness[kMostSamples];
std::atomic<int> gSamples{0};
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
    int n = 0;
    while (!gStop.load() && n < kMostSamples) {
        Later(deadline, kPeriodNs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double late = double(now.tv_sec - deadline.tv_sec) * 1e3 +
                      double(now.tv_nsec - deadline.tv_nsec) / 1e6;
        gLateness[n++] = float(late);
        gSamples.store(n, std::memory_order_release);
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

int WakeupNoiseMark() {
    return gSamples.load(std::memory_order_acquire);
}

WakeupNoise WakeupNoiseSince(int mark) {
    WakeupNoise noise;
    int end = gSamples.load(std::memory_order_acquire);
    if (end <= mark) return noise;
    std::vector<double> samples(gLateness + mark, gLateness + end);
    std::sort(samples.begin(), samples.end());
    noise.samples = int(samples.size());
    noise.median = StatsOf(samples).median;
    noise.percentile99 = samples[samples.size() * 99 / 100];
    noise.largest = samples.back();
    return noise;
}

std::string FormatWakeupNoise(const WakeupNoise& noise) {
    if (noise.samples == 0) return "no samples";
    return "median " + FormatNumber(noise.median, 3) + ", 99th percentile " +
           FormatNumber(noise.percentile99, 3) + ", largest " + FormatNumber(noise.largest, 3);
}

void StopWakeupNoise() {
    gStop = true;
    if (gThread.joinable()) gThread.join();
}
