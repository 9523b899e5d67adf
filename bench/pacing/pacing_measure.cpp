// Both pacers are followed through the same terminal stream: a line counts as
// shown when its first glyph lands at column 1 of its row, and output that
// arrives within a few milliseconds of the one before belongs to one frame.
#include "bench/pacing/pacing_measure.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pacing/ideal_schedule.h"
#include "bench/pacing/naive_pacer.h"
#include "bench/pty/pty_run.h"
#include "bench/pty/pty_screen.h"
#include "bench/pty/terminal_stream.h"

namespace {

constexpr double kFrameGapMs = 5; // output closer together than this is one frame

// Lines of mixed lengths, three in five of them 35 characters or more, each
// beginning with a capital letter and ending with a letter.
std::vector<std::string> MakeLines() {
    const int lengths[] = {12, 79, 35, 20, 50, 34, 64, 5, 40, 71, 27, 38, 1, 45, 36};
    std::vector<std::string> lines;
    unsigned seed = 12345;
    for (int i = 0; i < kPacingLineCount; i++) {
        int length = lengths[i % 15];
        std::string line(1, char('A' + i % 26));
        while (int(line.size()) < length) {
            seed = seed * 1103515245u + 12345u;
            bool blank =
                (seed >> 16) % 6 == 0 && line.back() != ' ' && int(line.size()) < length - 1;
            line += blank ? ' ' : char('a' + (seed >> 16) % 26);
        }
        lines.push_back(line);
    }
    return lines;
}

// One page of Cyrillic lines of mixed lengths, each beginning with a capital.
std::vector<std::string> MakeCyrillicLines() {
    const int lengths[] = {12, 79, 35, 20, 50, 34, 64, 5, 40, 71, 27, 38, 1, 45, 36};
    std::vector<std::string> lines;
    unsigned seed = 54321;
    for (int i = 0; i < kPageLines; i++) {
        int length = lengths[i % 15];
        char32_t capital = 0x410 + char32_t(i % 32); // А to Я
        std::string line = {char(0xC0 | (capital >> 6)), char(0x80 | (capital & 0x3F))};
        for (int n = 1; n < length; n++) {
            seed = seed * 1103515245u + 12345u;
            bool blank = (seed >> 16) % 6 == 0 && line.back() != ' ' && n < length - 1;
            char32_t c = blank ? U' ' : 0x430 + (seed >> 16) % 32; // а to я
            if (c < 0x80)
                line += char(c);
            else
                line += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        }
        lines.push_back(line);
    }
    return lines;
}

// The characters of a UTF-8 line, and its first one.
int CharacterCount(const std::string& line) {
    int count = 0;
    for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}
std::uint32_t FirstCodePoint(const std::string& line) {
    auto lead = static_cast<unsigned char>(line[0]);
    if (lead < 0x80) return lead;
    return std::uint32_t((lead & 0x1F) << 6 | (static_cast<unsigned char>(line[1]) & 0x3F));
}

std::string WriteText(const std::vector<std::string>& lines) {
    char pattern[] = "/tmp/kelvarin-pacing-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    std::string path = std::string(pattern) + "/paced.txt";
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    out << "\r\n"; // an empty last line: every line of text is paced
    return path;
}

// Waits until some row shows `text` and forgets the glyphs written so far.
void WaitForPrompt(PtyRun& run, TerminalStream& t, const char* text) {
    WaitForText(run, t, text, 10000);
    t.writes.clear();
}

// The output of one frame: its bytes and the lines that it showed.
struct FrameTally {
    long bytes = 0;
    std::vector<std::size_t> lines;
};

struct PacingMeasure {
    std::vector<double> lineStarts;   // when each line's first glyph arrived
    std::vector<long> lineFrameBytes; // bytes of the frame that showed each line
    double lastLineEnd = -1;          // the first page end after the last line's start
    std::vector<double> pausesShown;  // when each paused row arrived
    std::vector<double> resumesShown; // when each paused row went again
};

// A key the bench types during the pacing, `afterMs` after the first line
// appeared; `sentMs` when it was written.
struct TimedKey {
    double afterMs;
    std::string bytes;
    double sentMs = -1;
};

void CloseFrame(FrameTally& frame, PacingMeasure& m) {
    for (std::size_t k : frame.lines) m.lineFrameBytes[k] = frame.bytes;
    frame = FrameTally{};
}

// The page-end message and the paused row both begin "==> " at column 5 of
// row 25; the glyph at column 9 tells them apart (a frame sends only the
// cells that change).
constexpr int kMessageColumn = 9;

// Follows the output to its end, timing the lines (in order, each on its row),
// the page-end messages and the paused rows, grouping the output into frames,
// and typing `keys` when they are due.
PacingMeasure FollowPacing(PtyRun& run, TerminalStream& t, const std::vector<std::string>& lines,
                           std::vector<TimedKey>* keys = nullptr) {
    PacingMeasure m;
    FrameTally frame;
    double lastChunkMs = -1e9;
    std::size_t nextKey = 0;
    m.lineFrameBytes.assign(lines.size(), 0);
    for (;;) {
        int timeoutMs = 1000;
        if (keys && nextKey < keys->size() && !m.lineStarts.empty()) {
            double due = m.lineStarts[0] + (*keys)[nextKey].afterMs;
            double now = MonotonicMs();
            if (due <= now) {
                (*keys)[nextKey].sentMs = now;
                SendKeys(run, (*keys)[nextKey++].bytes);
                continue;
            }
            timeoutMs = std::min(timeoutMs, int(std::ceil(due - now)));
        }
        OutputChunk chunk;
        bool ended = false;
        if (!ReadChunk(run, timeoutMs, chunk, ended)) {
            if (ended) break;
            continue;
        }
        if (chunk.atMs - lastChunkMs > kFrameGapMs) CloseFrame(frame, m);
        lastChunkMs = chunk.atMs;
        frame.bytes += long(chunk.bytes.size());
        FeedTerminalStream(t, chunk.bytes);
        for (const GlyphWrite& w : t.writes) {
            std::size_t k = m.lineStarts.size();
            if (k < lines.size() && w.column == 1 && w.row == int(k % kPageLines) + 1 &&
                w.codepoint == FirstCodePoint(lines[k])) {
                m.lineStarts.push_back(chunk.atMs);
                frame.lines.push_back(k);
            } else if (k > 0 && w.column == kMessageColumn && w.row == 25 && w.codepoint == 'G') {
                if (k == lines.size() && m.lastLineEnd < 0) m.lastLineEnd = chunk.atMs;
            }
        }
        t.writes.clear();
        // The paused row, by what the terminal shows after the chunk.
        bool paused = t.cells[24][kMessageColumn - 1] == 'P';
        if (paused && m.pausesShown.size() == m.resumesShown.size())
            m.pausesShown.push_back(chunk.atMs);
        else if (!paused && m.pausesShown.size() > m.resumesShown.size())
            m.resumesShown.push_back(chunk.atMs);
    }
    CloseFrame(frame, m);
    return m;
}

PacingFigures Evaluate(const PacingMeasure& m, const PtyRun& run,
                       const std::vector<std::string>& lines) {
    PacingFigures f;
    f.exitCode = run.exitCode;
    f.linesPaced = int(m.lineStarts.size());
    f.cpuPercent = 100 * run.cpuMs / (run.endMs - run.startMs);
    if (m.lineStarts.size() != lines.size() || m.lastLineEnd < 0) return f;
    std::vector<int> lengths;
    for (const std::string& line : lines) lengths.push_back(CharacterCount(line));
    std::vector<double> ideal = IdealLineStarts(lengths, kPacingPaceUnit);
    double origin = m.lineStarts[0];
    std::vector<double> errors;
    for (std::size_t k = 0; k < lines.size(); k++)
        errors.push_back(std::fabs(m.lineStarts[k] - origin - ideal[k]));
    std::sort(errors.begin(), errors.end());
    f.largestStartError = errors.back();
    f.medianStartError = errors[errors.size() / 2];
    f.runMs = IdealLastLineEnd(lengths, kPacingPaceUnit);
    f.endDrift = m.lastLineEnd - origin - f.runMs;
    // Every line but the first, whose frame also clears the start screen.
    long bytes = 0, overhead = 0;
    for (std::size_t k = 1; k < lines.size(); k++) {
        long extra = m.lineFrameBytes[k] - long(lines[k].size());
        bytes += m.lineFrameBytes[k];
        overhead += extra;
        f.largestOverhead = std::max(f.largestOverhead, double(extra));
        f.largestBeyondTwoBytesACharacter =
            std::max(f.largestBeyondTwoBytesACharacter,
                     double(m.lineFrameBytes[k] - 2 * CharacterCount(lines[k])));
    }
    for (const std::string& line : lines) f.characters += CharacterCount(line);
    f.bytesPerLine = double(bytes) / double(lines.size() - 1);
    f.overheadPerLine = double(overhead) / double(lines.size() - 1);
    return f;
}

// Starts `binary` with `words` in a pty and brings it to its start screen
// with the text at `path` and the bench's rate.
PtyRun StartPacing(const std::string& binary, const std::vector<std::string>& words,
                   const std::string& path, TerminalStream& t) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), words.begin(), words.end());
    PtyRun run = StartInPty(argv);
    ResetTerminalStream(t);
    WaitForPrompt(run, t, "Path and Name of text file to display");
    SendKeys(run, path + "\r");
    WaitForPrompt(run, t, "Words per minute for pacing:");
    SendKeys(run, std::to_string(kPacingRate) + "\r");
    WaitForPrompt(run, t, "When you tap the space bar");
    return run;
}

PacingFigures RunProgram(const std::string& binary, const std::string& path,
                         const std::vector<std::string>& lines,
                         const std::vector<std::string>& words = {"Q", "NO"}) {
    TerminalStream t;
    PtyRun run = StartPacing(binary, words, path, t);
    SendKeys(run, " ");
    PacingMeasure m = FollowPacing(run, t, lines);
    WaitForExit(run);
    return Evaluate(m, run, lines);
}

PacingFigures RunNaive(const std::string& self, const std::string& path,
                       const std::vector<std::string>& lines) {
    PtyRun run = StartInPty({self, "--naive-pacer", path});
    TerminalStream t;
    ResetTerminalStream(t);
    PacingMeasure m = FollowPacing(run, t, lines);
    WaitForExit(run);
    return Evaluate(m, run, lines);
}

} // namespace

PacingSideBySide MeasurePacing(const std::string& binary, const std::string& self) {
    std::vector<std::string> lines = MakeLines();
    std::string path = WriteText(lines);
    PacingSideBySide both;
    both.kelvarin = RunProgram(binary, path, lines);
    both.naive = RunNaive(self, path, lines);
    both.withKeys = RunProgram(binary, path, lines, {"Q", "NO", "--keys"});
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    both.complete = both.kelvarin.linesPaced == kPacingLineCount && both.kelvarin.exitCode == 0 &&
                    both.withKeys.linesPaced == kPacingLineCount && both.withKeys.exitCode == 0;
    return both;
}

PacingFigures MeasureCyrillicPage(const std::string& binary) {
    std::vector<std::string> lines = MakeCyrillicLines();
    std::string path = WriteText(lines);
    PacingFigures figures = RunProgram(binary, path, lines);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    return figures;
}

PauseFigures MeasurePauses(const std::string& binary) {
    std::vector<std::string> lines = MakeLines();
    std::string path = WriteText(lines);
    // A pause every 1.4 s from half a second in, each held 150 to 390 ms.
    std::vector<TimedKey> keys;
    double at = 500;
    for (int i = 0; i < kPauseCount; i++) {
        double held = 150 + (i * 37) % 240;
        keys.push_back(TimedKey{at, " "});
        keys.push_back(TimedKey{at + held, " "});
        at += 1400;
    }
    TerminalStream t;
    PtyRun run = StartPacing(binary, {"Q", "NO", "--keys"}, path, t);
    SendKeys(run, " ");
    PacingMeasure m = FollowPacing(run, t, lines, &keys);
    WaitForExit(run);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());

    PauseFigures f;
    f.exitCode = run.exitCode;
    f.linesPaced = int(m.lineStarts.size());
    f.pausesShown = int(m.pausesShown.size());
    bool allSent = true;
    for (const TimedKey& key : keys) allSent = allSent && key.sentMs >= 0;
    if (f.linesPaced != int(lines.size()) || m.lastLineEnd < 0 || !allSent ||
        f.pausesShown != kPauseCount || m.resumesShown.size() != m.pausesShown.size())
        return f;
    std::vector<int> lengths;
    for (const std::string& line : lines) lengths.push_back(CharacterCount(line));
    for (std::size_t i = 0; i + 1 < keys.size(); i += 2)
        f.pausedMs += keys[i + 1].sentMs - keys[i].sentMs;
    for (std::size_t i = 0; i < m.resumesShown.size(); i++)
        f.shownPausedMs += m.resumesShown[i] - m.pausesShown[i];
    f.runMs = IdealLastLineEnd(lengths, kPacingPaceUnit);
    f.endError = m.lastLineEnd - m.lineStarts[0] - f.runMs - f.pausedMs;
    f.endErrorShown = m.lastLineEnd - m.lineStarts[0] - f.runMs - f.shownPausedMs;
    // Each pause key to its paused row: the rows come in the keys' order.
    std::vector<double> latencies;
    for (int i = 0; i < kPauseCount; i++)
        latencies.push_back(m.pausesShown[std::size_t(i)] - keys[std::size_t(2 * i)].sentMs);
    std::sort(latencies.begin(), latencies.end());
    f.largestKeyToScreen = latencies.back();
    f.medianKeyToScreen = latencies[latencies.size() / 2];
    f.complete = f.exitCode == 0;
    return f;
}

bool RunNaivePacerIfAsked(int argc, char** argv, int& exitCode) {
    if (argc != 3 || std::string(argv[1]) != "--naive-pacer") return false;
    exitCode = RunNaivePacer(argv[2], kPacingPaceUnit);
    return true;
}
