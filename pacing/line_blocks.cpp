// Line blocks come from the free store one at a time; a failed allocation is
// reported as null so that the loader can stop with the run-time error report.
#include "pacing/line_blocks.h"

#include <new>

namespace {
int gBlocksBeforeFailure = -1; // -1: no failure asked for
}

PacedLine* NewLineBlock() {
    if (gBlocksBeforeFailure == 0) {
        gBlocksBeforeFailure = -1;
        return nullptr;
    }
    if (gBlocksBeforeFailure > 0) gBlocksBeforeFailure--;
    return new (std::nothrow) PacedLine;
}

void ReleaseLineBlocks(PacedText& text) {
    for (int k = 1; k <= kPacedTableSize; k++) {
        delete text.Lines[k];
        text.Lines[k] = nullptr;
        text.Lengths[k] = 0;
    }
    text.LineCount = 0;
}

void FailLineBlockAfter(int blocksThatSucceed) {
    gBlocksBeforeFailure = blocksThatSucceed < 0 ? -1 : blocksThatSucceed;
}
