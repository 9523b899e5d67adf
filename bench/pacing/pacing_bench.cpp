// The pacing display's timing on a real terminal, the program beside a naive
// pacer, printed as a table of its own (see pacing_measure.h).
//   make bench   (prints these figures as rows of the one table)
//   build-bench/bench/kelvarin_pacing_bench [path of the kelvarin binary]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/pacing/pacing_measure.h"
#include "bench/pty/pty_run.h"

namespace {

// The first three figures of /proc/loadavg: a busy machine delays wake-ups.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    // The bracketed number is the count of processors online, without which the load figures can't
    // be judged: a load of 4 fills four processors but leaves sixteen mostly idle.
    return one + " " + five + " " + fifteen + " (" + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           " processors)\n";
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace

// Runs the side-by-side measurement and then the pause measurement, each of which starts its own
// processes, and prints figures, then verdicts. The exit code tells only whether the runs were
// complete: a missed target still gives 0.
int main(int argc, char** argv) {
    int naiveExit = 0;
    // Must come before anything is printed or measured. MeasurePacing starts this same executable
    // again with --naive-pacer and a path, and that child has to write nothing but the paced text
    // to its terminal.
    if (RunNaivePacerIfAsked(argc, argv, naiveExit)) return naiveExit;
    std::string binary = argc > 1 ? argv[1] : KELVARIN_BINARY;
    // The link gives the running executable's real path, so the bench can start itself whatever
    // directory or argv[0] it was called with.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");

    // The pace unit is 180000 / 2000 = 90 ms, the time for three words at this rate.
    std::printf("Pacing %d lines at %d words per minute with NO (pace unit %d ms), 80x25 pty\n",
                kPacingLineCount, kPacingRate, kPacingPaceUnit);
    std::printf("load average before the runs: %s", LoadAverage().c_str());
    std::printf("the bench reads the terminal at a real-time priority: %s\n",
                ReadAtRealTimePriority() ? "yes" : "no");
    PacingSideBySide both = MeasurePacing(binary, self);
    const PacingFigures& k = both.kelvarin;
    const PacingFigures& n = both.naive;
    const PacingFigures& s = both.withKeys;

    std::printf("\n%-38s %12s %12s %12s\n", "", "kelvarin", "--keys", "naive pacer");
    std::printf("%-38s %12d %12d %12d\n", "lines seen", k.linesPaced, s.linesPaced, n.linesPaced);
    std::printf("%-38s %12.3f %12.3f %12.3f\n", "largest line-start error (ms)",
                k.largestStartError, s.largestStartError, n.largestStartError);
    std::printf("%-38s %12.3f %12.3f %12.3f\n", "median line-start error (ms)", k.medianStartError,
                s.medianStartError, n.medianStartError);
    std::printf("%-38s %12.3f %12.3f %12.3f\n", "drift of the last line's end (ms)", k.endDrift,
                s.endDrift, n.endDrift);
    std::printf("%-38s %12.4f %12.4f %12.4f\n", "drift as % of the run", 100 * k.endDrift / k.runMs,
                100 * s.endDrift / s.runMs, 100 * n.endDrift / n.runMs);
    std::printf("%-38s %12.3f %12.3f %12.3f\n", "CPU time as % of wall time", k.cpuPercent,
                s.cpuPercent, n.cpuPercent);
    // The byte figures and exit codes have no naive column, as the targets below concern kelvarin
    // alone.
    std::printf("%-38s %12.1f\n", "bytes written per line", k.bytesPerLine);
    std::printf("%-38s %12.1f\n", "bytes beyond the line's own, mean", k.overheadPerLine);
    std::printf("%-38s %12.0f\n", "bytes beyond the line's own, largest", k.largestOverhead);
    std::printf("%-38s %12d %12d\n", "exit code", k.exitCode, s.exitCode);

    // A separate run of the program with --keys; the withKeys run above had no key pressed during
    // the pacing, so its figures hold no pauses.
    PauseFigures p = MeasurePauses(binary);
    std::printf("\nwith --keys, %d pauses of 150 to 390 ms: %d lines and %d paused rows seen\n",
                kPauseCount, p.linesPaced, p.pausesShown);
    std::printf("%-38s %12.3f %12.3f\n", "end less ideal + pauses (typed, shown)", p.endError,
                p.endErrorShown);
    std::printf("%-38s %12.1f %12.1f\n", "pauses in all, ms (typed, shown)", p.pausedMs,
                p.shownPausedMs);
    std::printf("%-38s %12.3f\n", "pause key to the screen, largest", p.largestKeyToScreen);
    std::printf("%-38s %12.3f\n", "pause key to the screen, median", p.medianKeyToScreen);
    // The divisor is held at 0.001 ms or more, so a drift of exactly 0 can't divide by zero. The
    // signs are dropped because ending early is as much a drift as ending late: -12 ms against 0.5
    // ms gives 24.
    double ratio = std::fabs(n.endDrift) / std::max(std::fabs(k.endDrift), 0.001);
    std::printf("\ndrift of the naive pacer / drift of kelvarin: %.1f\n", ratio);
    std::printf("(the run lasts %.0f ms from the first line to the last line's end)\n", k.runMs);

    // The naive pacer's run has no part in this, being there only for comparison.
    bool complete = both.complete && p.complete;
    // Figures start at 0 and stay there when lines went unseen, which would pass every "less than"
    // test, hence the complete in these conditions. CPU time goes without it because it is worked
    // out before the line count is checked.
    std::printf(
        "\ntargets: line-start error < 2 ms %s (--keys %s); end drift < 2 ms %s (--keys "
        "%s); CPU < 1 %% %s; overhead <= 40 bytes a line %s; end after pauses as shown < 2 ms "
        "%s; pause key to the screen <= 17 ms %s\n",
        Verdict(complete && k.largestStartError < 2), Verdict(complete && s.largestStartError < 2),
        Verdict(complete && std::fabs(k.endDrift) < 2),
        Verdict(complete && std::fabs(s.endDrift) < 2), Verdict(k.cpuPercent < 1),
        Verdict(complete && k.largestOverhead <= 40),
        Verdict(complete && std::fabs(p.endErrorShown) < 2),
        Verdict(complete && p.largestKeyToScreen <= 17));
    if (!complete) {
        std::fprintf(stderr, "the program did not pace every line or pause, or did not end "
                             "with 0\n");
        return 1;
    }
    return 0;
}
