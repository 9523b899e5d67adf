/*
 * Drives the viewer from the title to the end of the document and back to the prompt, once per
 * run. TurnPages compares the screen before and after each key to set the bytes sent against the
 * cells changed. Byte and cell totals grow over all runs, while the number of turns is that of the
 * latest run.
 */
#include "bench/table/viewer_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"

namespace {

constexpr char kPageDown[] = "\x1b[6~";
constexpr double kFrameQuietMs = 50;
constexpr int kMostPageTurns = 100;

// A cell redrawn with the same content counts as unchanged, so needless redrawing shows up as a
// higher ratio of bytes to cells.
int ChangedCells(const TerminalStream& before, const TerminalStream& after) {
    int changed = 0;
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) changed += before.cells[r][c] != after.cells[r][c];
    return changed;
}

// Pages down to the end of the text, tallying bytes and changed cells.
void TurnPages(ProgramRun& run, ViewerFigures& f) {
    int turns = 0;
    for (int i = 0; i < kMostPageTurns; i++) {
        TerminalStream before = run.screen;
        SendKeys(run.pty, kPageDown);
        long bytes = ReadUntilQuiet(run.pty, run.screen, kFrameQuietMs, 2000);
        int cells = ChangedCells(before, run.screen);
        if (cells == 0 && bytes == 0) break; // the last line alone on row 1: the end
        f.pageTurnBytes += bytes;
        f.pageTurnCells += cells;
        // The divisor is at least 1: a turn that sends 40 bytes and changes nothing scores 40
        // instead of dividing by zero.
        f.worstTurnRatio = std::max(f.worstTurnRatio, double(bytes) / std::max(cells, 1));
        turns++;
    }
    f.pageTurns = turns;
}

} // namespace

ViewerFigures MeasureViewer(const std::string& binary, const std::string& directory) {
    ViewerFigures f;
    std::vector<double> escape;
    for (int i = 0; i < kViewerRuns; i++) {
        ProgramRun run;
        StartProgram(run, binary, {}, directory);
        WaitForText(run.pty, run.screen, " Hit the space bar to continue. ", kPromptTimeoutMs);
        SendKeys(run.pty, " ");
        WaitForRowText(run.pty, run.screen, 25, "COMMANDS:", kPromptTimeoutMs);
        // Takes in the rest of the first page, so that its bytes are not charged to the first
        // turn.
        ReadUntilQuiet(run.pty, run.screen, kFrameQuietMs, 200);
        TurnPages(run, f);

        double escapeAt = MonotonicMs();
        SendKeys(run.pty, "\x1b");
        double promptAt = WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
        escape.push_back(promptAt - escapeAt);
        StopWithBreak(run);
    }
    f.escape = StatsOf(escape);
    return f;
}
