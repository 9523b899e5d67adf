// The unpaced test's page timing (--test) in a pseudo-terminal: the program
// reads a text of three pages from a log of the bench's own; the bench waits
// for each page to appear on the screen, holds it 400 ms and sends Space; the
// five questions are then answered. The program's reading time, as its log
// keeps it, less the bench's (each page from the chunk that showed it to its
// Space written), is the timing error of the test: its clock starts when the
// page is written, not when it is seen, and stops when the key is read, not
// when it is sent.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

constexpr int kTestTimingRuns = 5;

struct TestTimingFigures {
    RunStats error;        // ms per page, the program's time less the bench's
    int pages = 0;         // in each run
    bool complete = false; // every run ended with 0 and recorded its test
};

TestTimingFigures MeasureTestTiming(const std::string& binary);
