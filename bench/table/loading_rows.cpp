/*
 * Times the program loading a file of 1 GiB against `wc -l` on the same file, for three kinds of
 * content. Each file is made, measured by MeasureBothSides and removed before the next, so the
 * scratch folder needs room for one of them at a time.
 */
#include "bench/table/loading_rows.h"

#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"
#include "bench/table/timed_command.h"

namespace {

// One run of each side untimed, then the timed runs in turns.
void MeasureBothSides(const std::string& binary, const std::string& path, RunStats& program,
                      RunStats& wc) {
    // The file is read once and each side run once before the timing, so that neither side pays
    // for a cold cache; taking turns afterwards spreads a change in the machine's load over both.
    WarmPageCache(path);
    TimeToRatePrompt(binary, path);
    TimeCommand({"wc", "-l", path});
    std::vector<double> programRuns, wcRuns;
    for (int i = 0; i < kLoadingRuns; i++) {
        programRuns.push_back(TimeToRatePrompt(binary, path));
        wcRuns.push_back(TimeCommand({"wc", "-l", path}));
    }
    program = StatsOf(programRuns);
    wc = StatsOf(wcRuns);
}

} // namespace

LoadingFigures MeasureLoading(const std::string& binary) {
    LoadingFigures f;
    std::string oneLine = MakeScratchFile("one-line.txt", kBigFileSize,
                                          "A line that never ends goes on and on and on. ");
    MeasureBothSides(binary, oneLine, f.oneLine, f.oneLineWc);
    RemoveScratchFiles();

    std::string cyrillic = MakeScratchFile("cyrillic-line.txt", kBigFileSize,
                                           "Строка, которая никогда не кончается. ");
    MeasureBothSides(binary, cyrillic, f.cyrillic, f.cyrillicWc);
    RemoveScratchFiles();

    std::string shortLines =
        MakeScratchFile("short-lines.txt", kBigFileSize, "A short line of text to pace.\r\n");
    MeasureBothSides(binary, shortLines, f.shortLines, f.shortLinesWc);
    RemoveScratchFiles();
    return f;
}
