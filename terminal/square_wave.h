// The samples of the tone generator: a square wave of the asked frequency
// whose loudness rises over a few milliseconds when a tone starts and falls
// when it stops, so that neither makes a click. A new frequency takes over at
// once with the wave's phase carried on, so that a change of pitch has no
// jump either. Pure: no device and no clock.
#pragma once

#include <cstddef>
#include <cstdint>

// The peak of a sample at full loudness (of 32767): a square wave is loud.
constexpr std::int16_t kSquareWavePeak = 6000;
// How long the loudness takes to rise from silence to full, or to fall back.
constexpr unsigned kSquareWaveRampMs = 3;

struct SquareWave {
    unsigned sampleRate = 48000; // samples per second
    unsigned hz = 0;             // the frequency sounding (kept while it fades out)
    double phase = 0;            // the place in the current cycle, 0 <= phase < 1
    double gain = 0;             // the loudness, 0 (silent) to 1 (full)
};

// Writes `count` samples of `wave` heading for a tone of `targetHz`, or for
// silence when `targetHz` is 0 (or above half the sample rate, which no
// sample stream can carry). The first half of every cycle is positive,
// the second negative; from silence the wave starts at a cycle's start.
void FillSquareWave(SquareWave& wave, unsigned targetHz, std::int16_t* samples, std::size_t count);

// True when `wave` has faded out completely.
bool SquareWaveSilent(const SquareWave& wave);
