/*
 * Times two programs from their start to their first screen, run alternately so that a change in
 * the machine's load falls on both. Each timing is the moment the expected text was seen less the
 * run's own start stamp. Ending the program comes after that moment and is not counted.
 */
#include "bench/table/startup_row.h"

#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/timed_command.h"

namespace {

double TimeProgramStartup(const std::string& binary, const std::string& directory) {
    ProgramRun run;
    StartProgram(run, binary, {"Q"}, directory);
    double shownAt = WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    StopWithBreak(run);
    return shownAt - run.pty.startMs;
}

double TimeLessStartup(const std::string& less, const std::string& directory) {
    PtyRun pty = StartInPty({less, "KELVARIN.DOC"}, directory);
    TerminalStream screen;
    ResetTerminalStream(screen);
    double shownAt = WaitForRowText(pty, screen, 25, "KELVARIN.DOC", kPromptTimeoutMs);
    SendKeys(pty, "q");
    WaitForExit(pty);
    return shownAt - pty.startMs;
}

} // namespace

StartupFigures MeasureStartup(const std::string& binary, const std::string& directory) {
    StartupFigures f;
    f.lessPath = FindPlainLess();
    std::vector<double> program, less;
    // One run of each is thrown away, so that the cost of first loading the files from disk stays
    // out of the figures.
    TimeProgramStartup(binary, directory);
    if (!f.lessPath.empty()) TimeLessStartup(f.lessPath, directory);
    for (int i = 0; i < kStartupRuns; i++) {
        program.push_back(TimeProgramStartup(binary, directory));
        if (!f.lessPath.empty()) less.push_back(TimeLessStartup(f.lessPath, directory));
    }
    f.program = StatsOf(program);
    // Without less the list is empty, and its figures stay at 0 with 0 runs.
    f.less = StatsOf(less);
    return f;
}
