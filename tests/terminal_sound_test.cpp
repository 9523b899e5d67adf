// The sound output played through ALSA without a sound card: into a WAV file
// through ALSA's file plugin over its null device, with a configuration of
// the test's own (ALSA_CONFIG_PATH), and with no device at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "terminal/sound.h"
#include "terminal/square_wave.h"
#include "tests/scenario.h"
#include "tests/standard_output_capture.h"
#include "tests/wav_file.h"

namespace {

#define SKIP_WITHOUT_ALSA()                                                                        \
    if (!SoundOutputBuiltIn())                                                                     \
    GTEST_SKIP() << "built without ALSA (install libasound2-dev to build with sound)"

struct timespec Now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

void UseAlsaConfiguration(const std::string& directory, const std::string& text) {
    std::string path = directory + "/asound.conf";
    WriteFile(path, text);
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

TEST(SoundOutput, PlaysTheAskedFrequencyRisingAndFallingIntoAWavFile) {
    SKIP_WITHOUT_ALSA();
    std::string directory = MakeTemporaryDirectory();
    std::string wavPath = directory + "/tone.wav";
    UseAlsaConfiguration(directory, "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
                                    "  file \"" +
                                        wavPath + "\"\n  format \"wav\"\n}\n");
    OpenSoundOutput();
    SetSoundOutputTone(700, Now());
    // Let a few tenths of a second of the tone reach the file.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(wavPath) || std::filesystem::file_size(wavPath) < 48000) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no tone written to " << wavPath;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SetSoundOutputTone(0, Now());
    CloseSoundOutput();
    unsetenv("ALSA_CONFIG_PATH");

    WavFile wav = ReadWavFile(wavPath);
    ASSERT_EQ(wav.channels, 1u);
    ASSERT_EQ(wav.bits, 16u);
    ASSERT_GT(wav.rate, 0u);
    const std::vector<std::int16_t>& s = wav.samples;
    auto first = std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; });
    auto last = std::find_if(s.rbegin(), s.rend(), [](std::int16_t v) { return v != 0; });
    ASSERT_NE(first, s.end());
    // The tone rises from silence and falls back to it: no click at either end.
    EXPECT_LE(std::abs(*first), kSquareWavePeak / 100);
    EXPECT_LE(std::abs(*last), kSquareWavePeak / 100);
    // Its frequency, from the sign changes of its full-loudness part.
    std::size_t begin = std::size_t(first - s.begin()),
                end = s.size() - std::size_t(last - s.rbegin());
    std::size_t ramp = wav.rate * kSquareWaveRampMs / 1000 + 1;
    ASSERT_GT(end - begin, 4 * ramp + wav.rate / 10);
    int changes = 0;
    for (std::size_t n = begin + ramp + 1; n < end - ramp; n++) {
        ASSERT_EQ(std::abs(s[n]), kSquareWavePeak) << "at sample " << n;
        if ((s[n] > 0) != (s[n - 1] > 0)) changes++;
    }
    double seconds = double(end - 2 * ramp - begin - 1) / wav.rate;
    EXPECT_NEAR(changes / 2.0 / seconds, 700.0, 7.0);
}

TEST(SoundOutput, WithoutASoundDeviceItIsSilentAndSaysNothing) {
    SKIP_WITHOUT_ALSA();
    std::string directory = MakeTemporaryDirectory();
    // A configuration without a default device: ALSA would complain about it.
    UseAlsaConfiguration(directory, "pcm.other { type null }\n");
    std::string said = CaptureOutput(2, [] {
        OpenSoundOutput();
        SetSoundOutputTone(500, Now());
        SetSoundOutputTone(0, Now());
        CloseSoundOutput();
    });
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(said, "");
}

} // namespace
