/*
 * Each sample first moves the gain one step towards its target, then takes its sign from the
 * phase, so a tone's state carries over from one call to the next through the wave alone.
 */
#include "terminal/square_wave.h"

#include <cmath>

namespace {

// The change of loudness from one sample to the next while it rises or falls.
double RampStep(unsigned sampleRate) {
    // At 48000 Hz and 3 ms this is 144 samples, a step of 1/144.
    double rampSamples = double(sampleRate) * kSquareWaveRampMs / 1000.0;
    return rampSamples < 1 ? 1 : 1 / rampSamples;
}

} // namespace

void FillSquareWave(SquareWave& wave, unsigned targetHz, std::int16_t* samples, std::size_t count) {
    if (targetHz > wave.sampleRate / 2) targetHz = 0; // no sample rate can carry it
    if (targetHz != 0) {
        if (SquareWaveSilent(wave)) wave.phase = 0;
        wave.hz = targetHz;
    }
    const double step = RampStep(wave.sampleRate);
    const double targetGain = targetHz != 0 ? 1 : 0;
    // During a fade-out this still uses the old frequency, since a target of 0 leaves it in place.
    const double advance = double(wave.hz) / double(wave.sampleRate);
    for (std::size_t n = 0; n < count; n++) {
        if (wave.gain < targetGain)
            wave.gain = std::fmin(targetGain, wave.gain + step);
        else if (wave.gain > targetGain)
            wave.gain = std::fmax(targetGain, wave.gain - step);
        double level = wave.phase < 0.5 ? wave.gain : -wave.gain;
        samples[n] = std::int16_t(std::lround(level * kSquareWavePeak));
        wave.phase += advance;
        if (wave.phase >= 1) wave.phase -= std::floor(wave.phase);
    }
    if (SquareWaveSilent(wave)) wave.hz = 0;
}

bool SquareWaveSilent(const SquareWave& wave) {
    return wave.gain <= 0;
}
