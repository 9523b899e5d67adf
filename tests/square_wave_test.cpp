// The tone generator's samples: the frequency, counted by the wave's sign
// changes, and the rise and fall of its loudness at a tone's start and stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "terminal/square_wave.h"

namespace {

// The wave is taken by reference and keeps its state, so successive calls give successive
// stretches of one sound.
std::vector<std::int16_t> Samples(SquareWave& wave, unsigned targetHz, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    FillSquareWave(wave, targetHz, samples.data(), count);
    return samples;
}

// Sign changes between non-zero samples.
int SignChanges(const std::vector<std::int16_t>& samples) {
    // Zeros are skipped and the last sign is kept across them: 5, 0, -5 counts as one change, and
    // 5, 0, 5 as none.
    int changes = 0;
    int previous = 0;
    for (std::int16_t s : samples) {
        int sign = (s > 0) - (s < 0);
        if (sign != 0 && previous != 0 && sign != previous) changes++;
        if (sign != 0) previous = sign;
    }
    return changes;
}

TEST(SquareWave, OneSecondHasTwoSignChangesForEveryCycle) {
    for (unsigned rate : {48000u, 44100u}) {
        for (unsigned hz : {19u, 440u, 500u, 860u, 980u, 4321u}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz at " + std::to_string(rate));
            SquareWave wave{.sampleRate = rate};
            Samples(wave, hz, rate / 10); // past the rise
            std::vector<std::int16_t> second = Samples(wave, hz, rate);
            // 440 Hz should give 880 changes. One more or less is allowed, because the counted
            // second need not begin at a change of sign.
            EXPECT_NEAR(SignChanges(second), 2 * int(hz), 1);
            for (std::int16_t s : second) ASSERT_EQ(std::abs(s), kSquareWavePeak);
        }
    }
}

TEST(SquareWave, ATonesStartRisesAndItsStopFallsToSilenceWithoutAJump) {
    SquareWave wave{.sampleRate = 48000};
    const std::size_t ramp = 48000 * kSquareWaveRampMs / 1000; // 144 samples
    // The first 144 samples hold the rise and the next 144 the full tone. A cycle at 700 Hz is
    // about 69 samples, so the sign changes during the rise and loudness has to be compared by
    // absolute value.
    std::vector<std::int16_t> start = Samples(wave, 700, 2 * ramp);
    EXPECT_GT(start[0], 0);                        // at a cycle's start
    EXPECT_LE(start[0], kSquareWavePeak / 100);    // barely above silence
    for (std::size_t n = 1; n < start.size(); n++) // loudness never falls
        ASSERT_GE(std::abs(start[n]), std::abs(start[n - 1])) << n;
    EXPECT_EQ(std::abs(start[ramp]), kSquareWavePeak); // full after the rise

    // A target of 0 Hz on the same wave starts the fall from full loudness. In 144 even steps each
    // would be under a hundredth of the peak, which is the room the bounds at both ends give.
    std::vector<std::int16_t> stop = Samples(wave, 0, 2 * ramp);
    EXPECT_GE(std::abs(stop[0]), kSquareWavePeak * 99 / 100);
    for (std::size_t n = 1; n < stop.size(); n++)
        ASSERT_LE(std::abs(stop[n]), std::abs(stop[n - 1]));
    EXPECT_LE(std::abs(stop[ramp - 2]), kSquareWavePeak / 100);
    EXPECT_EQ(stop[ramp], 0);
    EXPECT_EQ(stop.back(), 0);
    EXPECT_TRUE(SquareWaveSilent(wave));
}

TEST(SquareWave, APitchChangeKeepsFullLoudnessAndThePhase) {
    SquareWave wave{.sampleRate = 48000};
    Samples(wave, 880, 4800);
    double phase = wave.phase;
    std::vector<std::int16_t> next = Samples(wave, 860, 1);
    EXPECT_EQ(std::abs(next[0]), kSquareWavePeak);
    // The phase is a fraction of a cycle, and one sample adds 860 / 48000, about 0.018. fmod takes
    // off a completed cycle, and 860.0 keeps the division from being done in whole numbers, which
    // would give 0.
    EXPECT_NEAR(wave.phase, std::fmod(phase + 860.0 / 48000, 1.0), 1e-9);
}

TEST(SquareWave, SilenceForNoToneAndForATooHighOne) {
    // 24001 is just above half the sample rate of 48000, the highest frequency that such samples
    // can carry.
    for (unsigned hz : {0u, 24001u, 65535u}) {
        SquareWave wave{.sampleRate = 48000};
        std::vector<std::int16_t> samples = Samples(wave, hz, 480);
        EXPECT_EQ(samples, std::vector<std::int16_t>(480, 0)) << hz;
        EXPECT_TRUE(SquareWaveSilent(wave));
    }
}

} // namespace
