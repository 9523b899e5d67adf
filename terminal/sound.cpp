// The output thread: it loads ALSA's library and opens the default device,
// then waits for a tone and plays the tones' timeline: every change of tone
// is noted with its time on the monotonic clock, and the thread writes each
// period of the square wave once that period's time and a lag for the
// program's own lateness have passed, with the tone each sample's time had. A tone so keeps its
// length, and none is lost, however late a busy machine lets the thread run; a buffer of silence
// written ahead keeps the device fed meanwhile. After a rest's worth of
// silence the device drops what it holds and the thread waits again.
#include "terminal/sound.h"

#if KELVARIN_WITH_ALSA

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "terminal/sound_library.h"
#include "terminal/square_wave.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kWantedRate = 48000;
constexpr unsigned kWantedPeriodUs = 2500;
constexpr unsigned kWantedBufferUs = 10000;
constexpr unsigned kRestAfterMs = 250;

// A change of tone at a time: to `hz`, or to silence when 0.
struct ToneChange {
    Clock::time_point at;
    unsigned hz;
};
constexpr std::size_t kMostChanges = 4096; // older ones are dropped beyond
std::deque<ToneChange> gChanges;           // not yet played; guarded by gWakeLock
// Silence at once, the changes not yet played dropped: set from a signal
// handler, which can take no lock.
std::atomic<bool> gHushed{false};
std::atomic<bool> gQuit{false};
// Set once the thread has opened the device, or has given up on it.
bool gSettled = false; // guarded by gWakeLock
std::condition_variable gSettledWake;
// How long the program waits for the device at the first tone at most.
constexpr auto kMostSettleWait = std::chrono::seconds(3);
std::mutex gWakeLock;
std::condition_variable gWake;
// Never destroyed while it runs: a joinable std::thread destroyed at the
// program's exit would abort it.
std::thread* gThread = nullptr;
// ALSA's routines, loaded by the thread when it starts.
const AlsaLibrary* gAlsa = nullptr;

struct Playback {
    snd_pcm_t* pcm = nullptr;
    unsigned rate = 0;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t bufferFrames = 0;
};

// ALSA's own messages would land on the terminal the program draws on.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool SetHardwareParameters(Playback& playback) {
    std::vector<unsigned char> space(gAlsa->snd_pcm_hw_params_sizeof()); // zeroed
    auto* hw = reinterpret_cast<snd_pcm_hw_params_t*>(space.data());
    snd_pcm_t* pcm = playback.pcm;
    unsigned rate = kWantedRate, bufferUs = kWantedBufferUs, periodUs = kWantedPeriodUs;
    if (gAlsa->snd_pcm_hw_params_any(pcm, hw) < 0 ||
        gAlsa->snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        gAlsa->snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0 ||
        gAlsa->snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
        gAlsa->snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 ||
        gAlsa->snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr) < 0 ||
        gAlsa->snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr) < 0 ||
        gAlsa->snd_pcm_hw_params(pcm, hw) < 0)
        return false;
    playback.rate = rate;
    return gAlsa->snd_pcm_get_params(pcm, &playback.bufferFrames, &playback.periodFrames) == 0 &&
           playback.periodFrames > 0 && playback.bufferFrames >= playback.periodFrames;
}

// The device starts playing as soon as one period has been written.
bool SetSoftwareParameters(const Playback& playback) {
    std::vector<unsigned char> space(gAlsa->snd_pcm_sw_params_sizeof()); // zeroed
    auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(space.data());
    return gAlsa->snd_pcm_sw_params_current(playback.pcm, sw) == 0 &&
           gAlsa->snd_pcm_sw_params_set_start_threshold(playback.pcm, sw, playback.periodFrames) ==
               0 &&
           gAlsa->snd_pcm_sw_params_set_avail_min(playback.pcm, sw, playback.periodFrames) == 0 &&
           gAlsa->snd_pcm_sw_params(playback.pcm, sw) == 0;
}

bool OpenPlayback(Playback& playback) {
    // Opened without blocking, so that a busy device does not hold the
    // thread; written to with blocking writes.
    if (gAlsa->snd_pcm_open(&playback.pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) <
        0)
        return false;
    if (gAlsa->snd_pcm_nonblock(playback.pcm, 0) == 0 && SetHardwareParameters(playback) &&
        SetSoftwareParameters(playback))
        return true;
    gAlsa->snd_pcm_close(playback.pcm);
    playback.pcm = nullptr;
    return false;
}

// Waits until a change of tone comes (true) or the thread is to end (false).
bool WaitForTone() {
    std::unique_lock<std::mutex> lock(gWakeLock);
    gWake.wait(lock, [] { return !gChanges.empty() || gQuit.load(); });
    return !gQuit.load();
}

// Writes one period whole, recovering from an underrun or a suspend; false
// when the device is lost.
bool WritePeriod(const Playback& playback, const std::vector<std::int16_t>& period) {
    const std::int16_t* samples = period.data();
    snd_pcm_uframes_t left = period.size();
    while (left > 0) {
        snd_pcm_sframes_t written = gAlsa->snd_pcm_writei(playback.pcm, samples, left);
        if (written < 0) {
            if (gAlsa->snd_pcm_recover(playback.pcm, int(written), 1) < 0) return false;
            continue;
        }
        samples += written;
        left -= snd_pcm_uframes_t(written);
    }
    return true;
}

// Fills `period` with the wave of the tones from `from`, a sample every
// `sample`, taking every change whose time has come; `hz` is the tone that
// sounds, kept from one period to the next.
void FillFromTimeline(SquareWave& wave, unsigned& hz, Clock::time_point from,
                      std::chrono::duration<double> sample, std::vector<std::int16_t>& period) {
    std::lock_guard<std::mutex> lock(gWakeLock);
    if (gHushed.exchange(false)) {
        gChanges.clear();
        hz = 0;
    }
    std::size_t done = 0;
    while (done < period.size()) {
        std::size_t next = period.size();
        if (!gChanges.empty()) {
            auto offset = std::chrono::duration<double>(gChanges.front().at - from) / sample;
            if (offset <= double(done)) {
                hz = gChanges.front().hz;
                gChanges.pop_front();
                continue;
            }
            if (offset < double(next)) next = std::size_t(offset) + 1;
        }
        FillSquareWave(wave, hz, period.data() + done, next - done);
        done = next;
    }
}

bool ChangesPending() {
    std::lock_guard<std::mutex> lock(gWakeLock);
    return !gChanges.empty();
}

// Tells the program's thread that the device is open or will never be.
void Settle() {
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
        gSettled = true;
    }
    gSettledWake.notify_all();
}

void RunOutput() {
    gAlsa = LoadAlsaLibrary();
    if (gAlsa == nullptr) return Settle();
    gAlsa->snd_lib_error_set_handler(IgnoreAlsaMessage);
    Playback playback;
    bool opened = OpenPlayback(playback);
    Settle();
    if (!opened) return;
    SquareWave wave{.sampleRate = playback.rate};
    std::vector<std::int16_t> period(playback.periodFrames);
    const std::vector<std::int16_t> ahead(playback.bufferFrames - playback.periodFrames, 0);
    const std::uint64_t restFrames = std::max<std::uint64_t>(
        std::uint64_t(playback.rate) * kRestAfterMs / 1000, playback.bufferFrames);
    const std::chrono::duration<double> sample(1.0 / playback.rate);
    bool playing = false;
    Clock::time_point started; // the time of the timeline's first sample
    std::uint64_t framesWritten = 0;
    std::uint64_t silentFrames = 0; // written since the wave last sounded
    unsigned hz = 0;
    for (;;) {
        if (!playing) {
            if (!WaitForTone() || gAlsa->snd_pcm_prepare(playback.pcm) < 0) break;
            playing = true;
            {
                std::lock_guard<std::mutex> lock(gWakeLock);
                started = gChanges.empty() ? Clock::now() : gChanges.front().at;
            }
            framesWritten = 0;
            silentFrames = 0;
            if (!ahead.empty() && !WritePeriod(playback, ahead)) break;
        }
        // A period is written once its time, and the lag the program may
        // have in telling its changes, have passed: its changes are known.
        Clock::time_point from =
            started + std::chrono::duration_cast<Clock::duration>(sample * double(framesWritten));
        // Ending, nothing more is waited for.
        Clock::time_point due =
            from + std::chrono::duration_cast<Clock::duration>(sample * double(period.size())) +
            std::chrono::milliseconds(kSoundOutputLagMs);
        {
            std::unique_lock<std::mutex> lock(gWakeLock);
            gWake.wait_until(lock, due, [] { return gQuit.load(); });
        }
        FillFromTimeline(wave, hz, from, sample, period);
        if (!WritePeriod(playback, period)) break;
        framesWritten += period.size();
        silentFrames = SquareWaveSilent(wave) ? silentFrames + period.size() : 0;
        // Ending, only the fade-out needs to reach the speaker: one buffer of
        // silence behind it pushes it through.
        std::uint64_t restAfter = gQuit.load() ? playback.bufferFrames : restFrames;
        if (silentFrames >= restAfter && hz == 0 && !ChangesPending()) {
            gAlsa->snd_pcm_drop(playback.pcm);
            playing = false;
        }
    }
    gAlsa->snd_pcm_close(playback.pcm);
}

} // namespace

bool SoundOutputBuiltIn() {
    return true;
}

void OpenSoundOutput() {
    if (gThread) return;
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
        gChanges.clear();
    }
    gHushed = false;
    gQuit = false;
    // The thread starts with every signal blocked, so that Ctrl-C and a
    // resize always interrupt the program's own waits.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    gSettled = false;
    try {
        gThread = new std::thread(RunOutput);
    } catch (const std::system_error&) {
        gThread = nullptr; // no thread: no sound
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // The device ready before the first tone, so that no tone is lost or cut
    // short while it opens, however busy the machine.
    if (!gThread) return;
    std::unique_lock<std::mutex> lock(gWakeLock);
    gSettledWake.wait_for(lock, kMostSettleWait, [] { return gSettled; });
}

void SetSoundOutputTone(unsigned hz, const struct timespec& at) {
    if (!gThread) return;
    // steady_clock is CLOCK_MONOTONIC.
    Clock::time_point when(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec)));
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
        if (gHushed.exchange(false)) gChanges.clear();
        if (gChanges.size() >= kMostChanges) gChanges.pop_front();
        if (!gChanges.empty() && when < gChanges.back().at) when = gChanges.back().at;
        gChanges.push_back(ToneChange{when, hz});
    }
    gWake.notify_one();
}

void SilenceSoundOutput() {
    gHushed = true;
}

void CloseSoundOutput() {
    if (!gThread) return;
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
        Clock::time_point now = Clock::now();
        if (!gChanges.empty() && now < gChanges.back().at) now = gChanges.back().at;
        gChanges.push_back(ToneChange{now, 0});
        gQuit = true;
    }
    gWake.notify_one();
    gThread->join();
    delete gThread;
    gThread = nullptr;
}

#else // built without ALSA: the program is silent

bool SoundOutputBuiltIn() {
    return false;
}
void OpenSoundOutput() {}
void SetSoundOutputTone(unsigned, const struct timespec&) {}
void SilenceSoundOutput() {}
void CloseSoundOutput() {}

#endif
