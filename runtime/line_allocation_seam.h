// A seam chosen at link time, as the console's device is, through which tests
// make the allocation of a line's block fail as if memory had run out. The
// loader and the viewer ask it before each block. The program links
// runtime/program_seams.cpp, where no allocation is refused; the tests link
// tests/test_seams.cpp, which refuses the one they arm.
#pragma once

// True when this allocation is to fail.
bool LineAllocationRefused();
