/*
 * Drives the program under test through one pseudo-terminal: start it, wait for a prompt, send
 * keys, and time the answer from Enter to the next prompt.
 */
#include "bench/table/program_run.h"

#include "bench/pty/pty_screen.h"

namespace {

// Where the prompt's typed text starts: column 10 of row 12.
constexpr int kTypingColumn = 10;
constexpr int kTypingRow = 12;

} // namespace

void StartProgram(ProgramRun& run, const std::string& binary, const std::vector<std::string>& words,
                  const std::string& directory) {
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), words.begin(), words.end());
    // The screen is reset before the start, so nothing drawn by an earlier run can satisfy a wait.
    ResetTerminalStream(run.screen);
    run.pty = StartInPty(argv, directory);
}

double EnterPath(ProgramRun& run, const std::string& path) {
    SendKeys(run.pty, path);
    // The echo wraps at column 80 as the console wraps, one cell a character.
    int offset = kTypingColumn - 1 + int(path.size());
    // A path of 75 characters gives offset 84, so the wait is for column 5 of row 13; size()
    // counts bytes, so this holds for one byte a character.
    WaitForCursor(run.pty, run.screen, offset % 80 + 1, kTypingRow + offset / 80, kPromptTimeoutMs);
    double enterAt = MonotonicMs();
    SendKeys(run.pty, "\r");
    return enterAt;
}

void StopWithBreak(ProgramRun& run) {
    SendKeys(run.pty, "\x03");
    WaitForExit(run.pty);
}

double TimeToRatePrompt(const std::string& binary, const std::string& path) {
    ProgramRun run;
    StartProgram(run, binary, {"Q"});
    WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    double enterAt = EnterPath(run, path);
    double promptAt = WaitForText(run.pty, run.screen, kRatePrompt, kPromptTimeoutMs);
    StopWithBreak(run);
    return promptAt - enterAt;
}
