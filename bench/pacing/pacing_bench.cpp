// The pacing display's timing on a real terminal: the program runs in a
// pseudo-terminal of 80x25 with the words Q NO, paces a generated text of 120
// lines at 2000 words per minute, and each line's appearance is timed from the
// terminal output as it arrives (the line's first glyph written at column 1 of
// its row). Printed: the largest error of a line's start against the schedule
// the rule gives, the drift of the last line's end, the program's CPU time
// against the wall time, and the bytes sent per line. A naive pacer (write,
// sleep relatively) runs the same way for comparison.
//   make bench
//   build-bench/bench/kelvarin_pacing_bench [path of the kelvarin binary]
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
#include "bench/pacing/pty_run.h"
#include "bench/pacing/terminal_stream.h"

namespace {

constexpr int kRate = 2000;
constexpr int kPaceUnit = 180000 / kRate;
constexpr int kLineCount = 120;
constexpr double kFrameGapMs = 5; // output closer together than this is one frame

// Lines of mixed lengths, three in five of them 35 characters or more, each
// beginning with a capital letter and ending with a letter.
std::vector<std::string> MakeLines() {
    const int lengths[] = {12, 79, 35, 20, 50, 34, 64, 5, 40, 71, 27, 38, 1, 45, 36};
    std::vector<std::string> lines;
    unsigned seed = 12345;
    for (int i = 0; i < kLineCount; i++) {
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

// Reads until some row shows `text`; exits the bench after ten seconds.
void WaitForText(PtyRun& run, TerminalStream& t, const char* text) {
    double deadline = MonotonicMs() + 10000;
    while (!ShowsText(t, text)) {
        OutputChunk chunk;
        bool ended = false;
        if (ReadChunk(run, 100, chunk, ended)) FeedTerminalStream(t, chunk.bytes);
        if (ended || MonotonicMs() > deadline) {
            std::fprintf(stderr, "the program never showed \"%s\"\n", text);
            std::exit(2);
        }
    }
    t.writes.clear();
}

// The output of one frame: its bytes and the lines that it showed.
struct FrameTally {
    long bytes = 0;
    std::vector<std::size_t> lines;
};

struct PacingMeasure {
    std::vector<double> lineStarts;   // when each line's first glyph arrived
    std::vector<double> pageEnds;     // when each page-end message arrived
    std::vector<long> lineFrameBytes; // bytes of the frame that showed each line
};

void CloseFrame(FrameTally& frame, PacingMeasure& m) {
    for (std::size_t k : frame.lines) m.lineFrameBytes[k] = frame.bytes;
    frame = FrameTally{};
}

// Follows the output to its end, timing the lines (in order, each on its row)
// and the page-end messages, and grouping the output into frames.
PacingMeasure MeasurePacing(PtyRun& run, TerminalStream& t, const std::vector<std::string>& lines) {
    PacingMeasure m;
    FrameTally frame;
    double lastChunkMs = -1e9;
    m.lineFrameBytes.assign(lines.size(), 0);
    for (;;) {
        OutputChunk chunk;
        bool ended = false;
        if (!ReadChunk(run, 1000, chunk, ended)) {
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
                w.codepoint == static_cast<unsigned char>(lines[k][0])) {
                m.lineStarts.push_back(chunk.atMs);
                frame.lines.push_back(k);
            } else if (k > 0 && w.column == 5 && w.row == 25 && w.codepoint == '=') {
                m.pageEnds.push_back(chunk.atMs);
            }
        }
        t.writes.clear();
    }
    CloseFrame(frame, m);
    return m;
}

struct Figures {
    int linesPaced = 0;
    double largestStartError = 0; // ms
    double medianStartError = 0;  // ms
    double endDrift = 0;          // ms, measured less ideal
    double runMs = 0;             // ideal first line to last line's end
    double cpuPercent = 0;
    double bytesPerLine = 0, overheadPerLine = 0, largestOverhead = 0;
    int exitCode = -1;
};

Figures Evaluate(const PacingMeasure& m, const PtyRun& run, const std::vector<std::string>& lines) {
    Figures f;
    f.exitCode = run.exitCode;
    f.linesPaced = int(m.lineStarts.size());
    f.cpuPercent = 100 * run.cpuMs / (run.endMs - run.startMs);
    if (m.lineStarts.size() != lines.size() || m.pageEnds.empty()) return f;
    std::vector<int> lengths;
    for (const std::string& line : lines) lengths.push_back(int(line.size()));
    std::vector<double> ideal = IdealLineStarts(lengths, kPaceUnit);
    double origin = m.lineStarts[0];
    std::vector<double> errors;
    for (std::size_t k = 0; k < lines.size(); k++)
        errors.push_back(std::fabs(m.lineStarts[k] - origin - ideal[k]));
    std::sort(errors.begin(), errors.end());
    f.largestStartError = errors.back();
    f.medianStartError = errors[errors.size() / 2];
    f.runMs = IdealLastLineEnd(lengths, kPaceUnit);
    f.endDrift = m.pageEnds.back() - origin - f.runMs;
    // Every line but the first, whose frame also clears the start screen.
    long bytes = 0, overhead = 0;
    for (std::size_t k = 1; k < lines.size(); k++) {
        long extra = m.lineFrameBytes[k] - long(lines[k].size());
        bytes += m.lineFrameBytes[k];
        overhead += extra;
        f.largestOverhead = std::max(f.largestOverhead, double(extra));
    }
    f.bytesPerLine = double(bytes) / double(lines.size() - 1);
    f.overheadPerLine = double(overhead) / double(lines.size() - 1);
    return f;
}

Figures RunProgram(const std::string& binary, const std::string& path,
                   const std::vector<std::string>& lines) {
    PtyRun run = StartInPty({binary, "Q", "NO"});
    TerminalStream t;
    ResetTerminalStream(t);
    WaitForText(run, t, "Path and Name of text file to display");
    SendKeys(run, path + "\r");
    WaitForText(run, t, "Words per minute for pacing:");
    SendKeys(run, std::to_string(kRate) + "\r");
    WaitForText(run, t, "When you tap the space bar");
    SendKeys(run, " ");
    PacingMeasure m = MeasurePacing(run, t, lines);
    WaitForExit(run);
    return Evaluate(m, run, lines);
}

Figures RunNaive(const std::string& self, const std::string& path,
                 const std::vector<std::string>& lines) {
    PtyRun run = StartInPty({self, "--naive-pacer", path});
    TerminalStream t;
    ResetTerminalStream(t);
    PacingMeasure m = MeasurePacing(run, t, lines);
    WaitForExit(run);
    return Evaluate(m, run, lines);
}

// The first three figures of /proc/loadavg: a busy machine delays wake-ups.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen + " (" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           " processors)\n";
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--naive-pacer")
        return RunNaivePacer(argv[2], kPaceUnit);
    std::string binary = argc > 1 ? argv[1] : KELVARIN_BINARY;
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> lines = MakeLines();
    std::string path = WriteText(lines);

    std::printf("Pacing %d lines at %d words per minute with NO (pace unit %d ms), 80x25 pty\n",
                kLineCount, kRate, kPaceUnit);
    std::printf("load average before the runs: %s", LoadAverage().c_str());
    Figures k = RunProgram(binary, path, lines);
    Figures n = RunNaive(self, path, lines);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());

    std::printf("\n%-38s %12s %12s\n", "", "kelvarin", "naive pacer");
    std::printf("%-38s %12d %12d\n", "lines seen", k.linesPaced, n.linesPaced);
    std::printf("%-38s %12.3f %12.3f\n", "largest line-start error (ms)", k.largestStartError,
                n.largestStartError);
    std::printf("%-38s %12.3f %12.3f\n", "median line-start error (ms)", k.medianStartError,
                n.medianStartError);
    std::printf("%-38s %12.3f %12.3f\n", "drift of the last line's end (ms)", k.endDrift,
                n.endDrift);
    std::printf("%-38s %12.4f %12.4f\n", "drift as % of the run", 100 * k.endDrift / k.runMs,
                100 * n.endDrift / n.runMs);
    std::printf("%-38s %12.3f %12.3f\n", "CPU time as % of wall time", k.cpuPercent, n.cpuPercent);
    std::printf("%-38s %12.1f\n", "bytes written per line", k.bytesPerLine);
    std::printf("%-38s %12.1f\n", "bytes beyond the line's own, mean", k.overheadPerLine);
    std::printf("%-38s %12.0f\n", "bytes beyond the line's own, largest", k.largestOverhead);
    std::printf("%-38s %12d\n", "exit code", k.exitCode);
    double ratio = std::fabs(n.endDrift) / std::max(std::fabs(k.endDrift), 0.001);
    std::printf("\ndrift of the naive pacer / drift of kelvarin: %.1f\n", ratio);
    std::printf("(the run lasts %.0f ms from the first line to the last line's end)\n", k.runMs);

    bool complete = k.linesPaced == kLineCount && k.exitCode == 0;
    std::printf("\ntargets: line-start error < 2 ms %s; end drift < 2 ms %s; CPU < 1 %% %s; "
                "overhead <= 40 bytes a line %s\n",
                Verdict(complete && k.largestStartError < 2),
                Verdict(complete && std::fabs(k.endDrift) < 2), Verdict(k.cpuPercent < 1),
                Verdict(complete && k.largestOverhead <= 40));
    if (!complete) {
        std::fprintf(stderr, "the program did not pace every line or did not end with 0\n");
        return 1;
    }
    return 0;
}
