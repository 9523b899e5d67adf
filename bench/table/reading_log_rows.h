// The reading log's figures: what recording a sitting adds to a run's end
// (open the log on disk, record, close), --history's reading and text over a
// log of 10,000 sittings of 300 books beside one of 100,000, with the query
// plan of each, and the program's --history at a million sittings.
#pragma once

#include <string>

#include "bench/table/run_stats.h"

struct ReadingLogFigures {
    RunStats record;     // ms to open, record one sitting and close
    RunStats history10k; // ms to open, read and write the history's text
    RunStats history100k;
    bool samePlan = false; // the query plan at 100,000 is that at 10,000
    std::string plan;      // at 10,000, one step a line
};

constexpr int kReadingLogRuns = 21;

// Logs in a temporary folder of their own (under TMPDIR), removed afterwards.
ReadingLogFigures MeasureReadingLog();

// The program's --history (`binary`, its standard output /dev/null) over a
// log of kHistoryRunSittings sittings of 300 books: its time from start to
// exit and its peak memory (the resident set's high-water mark).
constexpr int kHistoryRunSittings = 1000000;
constexpr int kHistoryRuns = 5;
struct HistoryRunFigures {
    RunStats ms, peakKib;
    bool answered = false; // every run exited 0
};
HistoryRunFigures MeasureHistoryRun(const std::string& binary);

// The program's end with the log and without: `binary` paces a text of one
// line at 2000 words a minute in a pty and ends by itself; each run is timed
// from the start key to its exit, once recording in a log of its own
// (XDG_STATE_HOME in `scratch`) and once with --no-state, in turns. With
// `loggedSittings`, the log holds that many sittings of the same book before
// the timed runs (over read-throughs of 40 sittings, the last of each read to
// its end).
struct ProgramEndFigures {
    RunStats recording, notRecording; // ms
    bool recorded = false;            // every run with the log recorded its sitting
};
constexpr int kProgramEndRuns = 15;
constexpr int kManyLoggedSittings = 1000000;
ProgramEndFigures MeasureProgramEnd(const std::string& binary, int loggedSittings = 0);
