// Drawing the screen: the console's writes and the renderer's difference to
// the terminal, frame after frame, as the pacing display and the viewer make
// them. Each frame is also copied once, as the terminal device keeps the last
// screen it presented.
//   cmake -S . -B build-bench -DKELVARIN_BENCH=ON && cmake --build build-bench
//   build-bench/bench/kelvarin_bench --benchmark_filter=Frame
#include <benchmark/benchmark.h>

#include <string>

#include "console/console.h"
#include "terminal/frame_render.h"
#include "tests/scripted_device.h"
#include "text/host_text.h"

namespace {

// A line of 79 columns of `word` repeated.
std::string LineOf(const std::string& word) {
    std::string line;
    while (ColumnsOfText(line + word) <= 79) line += word;
    return line;
}

// Presents the console's screen as the terminal device does: keeps a copy,
// then renders the difference.
void PresentFrame(TerminalView& view, Screen& last, std::string& out) {
    last = ConsoleScreen();
    out.clear();
    RenderFrame(view, last, kScreenColumns, kScreenRows, out);
    benchmark::DoNotOptimize(out.data());
}

// The pacing display: one line alone on its row, the line before it blanked,
// a new page from the top after 23 lines.
void PaceLines(benchmark::State& state, const std::string& word) {
    ScriptDevice({});
    OpenConsole();
    TerminalView view;
    static Screen last;
    std::string out;
    const std::string line = LineOf(word);
    const std::string blank(79, ' ');
    int row = 0;
    for (auto _ : state) {
        if (row == 23) {
            ClearWindow();
            row = 0;
        }
        if (row > 0) {
            MoveCursor(1, row);
            WriteText(blank);
        }
        MoveCursor(1, ++row);
        WriteText(line);
        PresentFrame(view, last, out);
    }
    CloseConsole();
}

// The viewer: a page of 22 lines, turned to the next one every frame.
void TurnPages(benchmark::State& state, const std::string& word) {
    ScriptDevice({});
    OpenConsole();
    TerminalView view;
    static Screen last;
    std::string out;
    const std::string lines[2] = {LineOf(word), LineOf("x" + word)};
    int page = 0;
    for (auto _ : state) {
        ClearWindow();
        for (int row = 1; row <= 22; row++) {
            MoveCursor(1, row);
            WriteText(lines[(row + page) % 2]);
        }
        page++;
        PresentFrame(view, last, out);
    }
    CloseConsole();
}

void BM_PacingFrameAscii(benchmark::State& state) {
    PaceLines(state, "reading ");
}
void BM_PacingFrameMixed(benchmark::State& state) {
    PaceLines(state, "чтение 読書 \xF0\x9F\x91\x8D ");
}
void BM_ViewerFrameAscii(benchmark::State& state) {
    TurnPages(state, "reading ");
}
void BM_ViewerFrameMixed(benchmark::State& state) {
    TurnPages(state, "чтение 読書 \xF0\x9F\x91\x8D ");
}

} // namespace

BENCHMARK(BM_PacingFrameAscii);
BENCHMARK(BM_PacingFrameMixed);
BENCHMARK(BM_ViewerFrameAscii);
BENCHMARK(BM_ViewerFrameMixed);
