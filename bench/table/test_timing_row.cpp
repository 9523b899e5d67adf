/*
 * Plays a reader through the program's test and compares two measurements of the same pages.
 * OneTest drives one run by the text on the screen, then takes the program's time from the log it
 * wrote. WaitUntil keeps the screen model up to date while the questions are answered.
 * MeasureTestTiming owns the folder with the text and the log, and gathers the error of each
 * recorded run.
 */
#include "bench/table/test_timing_row.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "log/reading_log.h"
#include "tests/scoped_environment.h"

namespace {

constexpr double kHeldMs = 400;
constexpr double kTimeoutMs = 20000;

// Three pages of 23 lines of 12 words: the test reads two (552 words).
void WriteTestText(const std::string& path) {
    // Binary mode keeps the written CR LF pairs exactly as they stand.
    std::ofstream text(path, std::ios::binary);
    for (int k = 1; k <= 69; k++)
        text << "line " << k << " of the bench text with words that the test reads\r\n";
}

// Follows the screen until `shows` holds of it; false on timeout or at the
// program's end.
template <typename Condition> bool WaitUntil(ProgramRun& run, Condition shows) {
    double until = MonotonicMs() + kTimeoutMs;
    // The condition is tested before any read, so a screen that already satisfies it returns at
    // once.
    while (!shows()) {
        OutputChunk chunk;
        bool ended = false;
        if (MonotonicMs() > until) return false;
        if (ReadChunk(run.pty, 50, chunk, ended)) FeedTerminalStream(run.screen, chunk.bytes);
        if (ended) return false;
    }
    return true;
}

// One test: the bench's page times added up, and the program's from its log.
bool OneTest(const std::string& binary, const std::string& scratch, double& benchMs,
             double& programMs, int& pages) {
    ProgramRun run;
    StartProgram(run, binary, {"q", "--test", "text.txt"}, scratch, true);
    WaitForText(run.pty, run.screen, "Tap the space bar to begin.", kPromptTimeoutMs);
    SendKeys(run.pty, " ");
    benchMs = 0;
    pages = 0;
    for (const char* bottom : {"==> SPACE: NEXT PAGE", "==> SPACE: THE QUESTIONS"}) {
        double shown = WaitForRowText(run.pty, run.screen, 25, bottom, kTimeoutMs);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kHeldMs));
        double sent = MonotonicMs();
        SendKeys(run.pty, " ");
        // The hold lies inside both measurements and cancels out in the difference. A page shown
        // at 1000 ms with its key sent at 1400 ms adds 400.
        benchMs += sent - shown;
        pages++;
    }
    // Each question answered; its verdict seen, then gone.
    for (int question = 0; question < 5; question++) {
        auto row = [&](int r) { return ShownRow(run.screen, r); };
        if (!WaitUntil(run, [&] { return row(18).find("Press") != std::string::npos; }))
            return false;
        // A question that offers numbers gets a digit, any other gets y. Whether the answer is
        // right does not matter, as the check below looks at the count of questions and not the
        // score.
        SendKeys(run.pty, row(18).find("1, 2") != std::string::npos ? "1" : "y");
        if (!WaitUntil(run, [&] { return row(21).find('.') != std::string::npos; })) return false;
        // The old verdict must leave row 21 first, or its full stop would pass for the next
        // question's verdict. After the fifth, the program's exit is awaited instead.
        if (question < 4 &&
            !WaitUntil(run, [&] { return row(21).find_first_not_of(' ') == std::string::npos; }))
            return false;
    }
    // The log is opened after the exit, when the program can no longer be writing to it.
    WaitForExit(run.pty);
    if (run.pty.exitCode != 0) return false;
    ReadingLog log;
    std::string warning;
    bool found = false;
    if (OpenReadingLog(log, scratch + "/state/kelvarin", false, warning) == LogOpening::kOpened) {
        LogContents contents;
        if (ReadLogContents(log, contents, warning) && !contents.sittings.empty()) {
            const Sitting& s = contents.sittings.back().sitting;
            // A last sitting of another kind, or with fewer questions, does not count as this
            // run's record.
            found = s.kind == SittingKind::kTest && s.questions == 5;
            programMs = double(s.readingMs);
        }
    }
    CloseReadingLog(log);
    // Each run starts without a log, so the last sitting found is its own.
    std::filesystem::remove_all(scratch + "/state");
    return found;
}

} // namespace

TestTimingFigures MeasureTestTiming(const std::string& binary) {
    TestTimingFigures f;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-bench-test-XXXXXX").string();
    // mkdtemp fills in the name within pattern. On failure the figures go back with complete still
    // false.
    if (mkdtemp(pattern.data()) == nullptr) return f;
    std::string scratch = pattern;
    WriteTestText(scratch + "/text.txt");
    // Sends the program's log to the folder that OneTest reads and clears.
    ScopedEnvironment stateHome("XDG_STATE_HOME", scratch + "/state");
    std::vector<double> errors;
    bool complete = true;
    for (int i = 0; i < kTestTimingRuns; i++) {
        double benchMs = 0, programMs = 0;
        int pages = 0;
        bool recorded = OneTest(binary, scratch, benchMs, programMs, pages);
        complete = complete && recorded;
        // With 1104 ms in the log against 1100 ms here over 2 pages, the error is 2 ms a page. A
        // run without a record adds no error but clears complete for the whole row.
        if (recorded) errors.push_back((programMs - benchMs) / pages);
        f.pages = pages;
    }
    std::filesystem::remove_all(scratch);
    f.error = StatsOf(errors);
    f.complete = complete && !errors.empty();
    return f;
}
