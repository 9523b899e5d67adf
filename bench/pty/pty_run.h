// A program run in a pseudo-terminal of 80x25: its output read as it arrives,
// each chunk stamped with the monotonic clock, keys sent to it, and its exit
// code and CPU time taken when it ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct OutputChunk {
    double atMs; // monotonic clock when the bytes were read
    std::string bytes;
};

struct PtyRun {
    pid_t pid = -1;
    int masterFd = -1;
    double startMs = 0; // when the program was started
    double endMs = 0;   // when its exit was seen
    int exitCode = -1;
    double cpuMs = 0; // user and system time of the program
};

// Makes the calling thread read the terminal at a real-time priority, so that
// the times it notes are the program's and not the bench's own wake-up
// delays; the programs it starts run at the normal priority all the same.
// Gives false where that is not allowed (it needs CAP_SYS_NICE).
bool ReadAtRealTimePriority();

// The monotonic clock in milliseconds.
double MonotonicMs();

// Starts argv[0] with `argv` in a new pseudo-terminal of 80x25 with TERM set,
// in `directory` (empty: the bench's own). Exits the bench with a message when
// that is not possible.
// The program keeps no reading log (KELVARIN_STATE=off) unless `readingLog`:
// then it keeps one where XDG_STATE_HOME says, which the caller sets to a
// folder of its own.
PtyRun StartInPty(const std::vector<std::string>& argv, const std::string& directory = "",
                  bool readingLog = false);

// Reads what is there or arrives within `timeoutMs`; gives false at the end of
// the output (the program closed the terminal) or on timeout with nothing read.
bool ReadChunk(PtyRun& run, int timeoutMs, OutputChunk& chunk, bool& ended);

// Sends bytes as typed keys.
void SendKeys(PtyRun& run, const std::string& keys);

// Waits for the program to end and takes its exit code and CPU time.
void WaitForExit(PtyRun& run);
