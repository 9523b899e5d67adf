// The simplest pacer one could write, for comparison: write a line, sleep its
// time as a relative delay, blank it, write the next. Each line's writing and
// the wake-up latency add to the delays, so it drifts.
#pragma once

// Paces the lines of `path` (CR LF lines, empty ones skipped) on standard
// output at a constant pace of `paceUnit` ms for three words; gives 0.
int RunNaivePacer(const char* path, int paceUnit);
