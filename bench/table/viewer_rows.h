// The documentation viewer on the real KELVARIN.DOC, reached through the
// title: how many bytes a page turn (PgDn, page after page to the end) sends
// to the terminal against the number of cells it changes, and how long Esc
// takes from its byte to the file-name prompt on the terminal. A lone Esc is
// told from the start of a key sequence by a short wait, which is part of
// that time.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr int kViewerRuns = 5;

struct ViewerFigures {
    RunStats escape;                           // ms
    long pageTurnBytes = 0, pageTurnCells = 0; // over every page turn of every run
    double worstTurnRatio = 0;                 // bytes / changed cells of the worst turn
    int pageTurns = 0;                         // turns that changed the screen, per run
};

// `directory` holds KELVARIN.DOC.
ViewerFigures MeasureViewer(const std::string& binary, const std::string& directory);
