#include "runtime/line_allocation_seam.h"

namespace {
int gBlocksBeforeFailure = -1; // -1: no failure armed
}

bool LineAllocationRefused() {
    if (gBlocksBeforeFailure < 0) return false;
    if (gBlocksBeforeFailure-- > 0) return false;
    return true; // the count has reached -1 again: disarmed
}

void RefuseLineAllocationAfter(int blocksThatSucceed) {
    gBlocksBeforeFailure = blocksThatSucceed < 0 ? -1 : blocksThatSucceed;
}
