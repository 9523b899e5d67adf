// A seam for the tests to make the allocation of a line's block fail as if
// memory had run out. The loader and the viewer ask it before each block; the
// program itself never arms it.
#pragma once

// True when this allocation is to fail; consumes the armed failure.
bool LineAllocationRefused();

// For tests only. After `blocksThatSucceed` more line blocks, the next one
// fails, once; a negative count lets every allocation succeed.
void RefuseLineAllocationAfter(int blocksThatSucceed);
