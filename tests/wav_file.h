// Reading the WAV files that ALSA's file plugin writes (16-bit samples), and
// finding the tones of a square wave in them, for the tests of the sound.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct WavFile {
    unsigned rate = 0, channels = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

inline std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

// The "fmt " and "data" chunks of a RIFF WAVE file; nothing when it is none.
inline WavFile ReadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    WavFile wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        std::size_t size = LittleEndian(bytes, at + 4, 4);
        std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wav.channels = LittleEndian(bytes, body + 2, 2);
            wav.rate = LittleEndian(bytes, body + 4, 4);
            wav.bits = LittleEndian(bytes, body + 14, 2);
        } else if (id == "data") {
            size = std::min(size, bytes.size() - body);
            for (std::size_t n = 0; n + 1 < size; n += 2)
                wav.samples.push_back(std::int16_t(LittleEndian(bytes, body + n, 2)));
        }
        at = body + size + size % 2;
    }
    return wav;
}

// The frequency of the square wave in samples[start, end): from the lengths
// of its half cycles (between sign changes) near their median, so that a
// stretch of silence inside gives no wrong answer; 0 when too few.
inline double SquareWaveFrequency(const std::vector<std::int16_t>& samples, std::size_t start,
                                  std::size_t end, unsigned rate) {
    std::vector<double> halves;
    std::size_t lastEdge = 0;
    int sign = 0;
    for (std::size_t n = start; n < end; n++) {
        int s = (samples[n] > 0) - (samples[n] < 0);
        if (s != 0 && sign != 0 && s != sign) {
            if (lastEdge != 0) halves.push_back(double(n - lastEdge));
            lastEdge = n;
        }
        if (s != 0) sign = s;
    }
    if (halves.size() < 3) return 0;
    std::vector<double> sorted = halves;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    double median = sorted[sorted.size() / 2];
    double total = 0;
    int kept = 0;
    for (double h : halves) {
        if (h < median - 2 || h > median + 2) continue;
        total += h;
        kept++;
    }
    return kept < 3 ? 0 : rate * kept / (2 * total);
}

// The frequencies of the tones in `samples`, in the order they sound, each
// once however long it lasts. The samples are cut into windows of 10 ms,
// each measured within about 0.2%; a frequency counts when two windows in a
// row agree on it within 0.5%. A window that straddles two tones agrees so
// closely with a neighbour only when it is nearly all that neighbour's tone,
// so it is taken for that tone (tones closer than 1% are taken for one) and
// gives no tone of its own. Silence gives nothing.
inline std::vector<double> ToneSequence(const std::vector<std::int16_t>& samples, unsigned rate) {
    const std::size_t window = rate / 100;
    auto within = [](double a, double b, double share) {
        return a < b * (1 + share) && a > b * (1 - share);
    };
    std::vector<double> tones;
    double previous = 0; // the frequency of the window before, 0 for none
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double hz = SquareWaveFrequency(samples, start, start + window, rate);
        if (hz > 0 && within(hz, previous, 0.005) &&
            (tones.empty() || !within(hz, tones.back(), 0.01)))
            tones.push_back(hz);
        previous = hz;
    }
    return tones;
}
