// The output thread: it loads ALSA's library and opens the default device,
// then waits for a tone, (re)starts the device, and writes
// periods of the square wave until the tone has stopped and a rest's worth of
// silence has followed; then it drops what the device still holds (silence
// only) and waits again. Writes block while the device's buffer is full; a
// device that never blocks (a file, the null device) is held to the clock.
#include "terminal/sound.h"

#if KELVARIN_WITH_ALSA

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

std::atomic<unsigned> gToneHz{0};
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

// Waits until a tone is asked for (true) or the thread is to end (false).
bool WaitForTone() {
    std::unique_lock<std::mutex> lock(gWakeLock);
    gWake.wait(lock, [] { return gToneHz.load() != 0 || gQuit.load(); });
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

// Sleeps while more than two buffers' worth has been written beyond what the
// clock says a device could have played since `started`.
void KeepToTheClock(const Playback& playback, Clock::time_point started,
                    std::uint64_t framesWritten) {
    std::uint64_t ahead = 2 * std::uint64_t(playback.bufferFrames);
    if (framesWritten <= ahead) return;
    auto due = std::chrono::duration<double>(double(framesWritten - ahead) / playback.rate);
    std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(due));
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
    const std::uint64_t restFrames = std::max<std::uint64_t>(
        std::uint64_t(playback.rate) * kRestAfterMs / 1000, playback.bufferFrames);
    bool playing = false;
    Clock::time_point started;
    std::uint64_t framesWritten = 0;
    std::uint64_t silentFrames = 0; // written since the wave last sounded
    for (;;) {
        if (!playing) {
            if (!WaitForTone() || gAlsa->snd_pcm_prepare(playback.pcm) < 0) break;
            playing = true;
            started = Clock::now();
            framesWritten = 0;
            silentFrames = 0;
        }
        FillSquareWave(wave, gToneHz.load(), period.data(), period.size());
        if (!WritePeriod(playback, period)) break;
        framesWritten += period.size();
        KeepToTheClock(playback, started, framesWritten);
        silentFrames = SquareWaveSilent(wave) ? silentFrames + period.size() : 0;
        // Ending, only the fade-out needs to reach the speaker: one buffer of
        // silence behind it pushes it through.
        std::uint64_t restAfter = gQuit.load() ? playback.bufferFrames : restFrames;
        if (silentFrames >= restAfter && gToneHz.load() == 0) {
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
    gToneHz = 0;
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

void SetSoundOutputTone(unsigned hz) {
    gToneHz = hz;
    if (hz == 0) return;
    { std::lock_guard<std::mutex> lock(gWakeLock); }
    gWake.notify_one();
}

void SilenceSoundOutput() {
    gToneHz = 0;
}

void CloseSoundOutput() {
    if (!gThread) return;
    gToneHz = 0;
    {
        std::lock_guard<std::mutex> lock(gWakeLock);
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
void SetSoundOutputTone(unsigned) {}
void SilenceSoundOutput() {}
void CloseSoundOutput() {}

#endif
