// Line blocks come from the free store one at a time; a failed allocation is
// reported as null so that the loader can stop with the run-time error report.
#include "pacing/line_blocks.h"

#include <new>

#include "runtime/line_allocation_seam.h"

PacedLine* NewLineBlock() {
    if (LineAllocationRefused()) return nullptr;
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
