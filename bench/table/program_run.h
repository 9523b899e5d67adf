// The program in a pseudo-terminal of 80x25, driven as a user drives it: its
// screen followed as it is drawn, the path typed at the file-name prompt, and
// Ctrl-C to end it where no key is left to end it otherwise.
#pragma once

#include <string>
#include <vector>

#include "bench/pty/pty_run.h"
#include "bench/pty/terminal_stream.h"

constexpr char kPathPrompt[] = "Path and Name of text file to display";
constexpr char kRatePrompt[] = "Words per minute for pacing:";
constexpr double kPromptTimeoutMs = 20000;

struct ProgramRun {
    PtyRun pty;
    TerminalStream screen;
};

// Starts `binary` with `words` in `directory` (empty: the bench's own); the
// screen is followed from the first byte.
void StartProgram(ProgramRun& run, const std::string& binary, const std::vector<std::string>& words,
                  const std::string& directory = "");

// Types `path` at the file-name prompt, waits for its echo to end, then
// presses Enter; gives the time at which Enter was sent.
double EnterPath(ProgramRun& run, const std::string& path);

// Starts `binary` with Q, enters `path` at the file-name prompt and gives the
// ms from Enter to the rate prompt shown; then ends it with Ctrl-C.
double TimeToRatePrompt(const std::string& binary, const std::string& path);

// Ends the program with Ctrl-C and waits for it.
void StopWithBreak(ProgramRun& run);
