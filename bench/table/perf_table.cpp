// The program's performance, measured side by side with a peer in the same
// run and printed as one table: each row a figure, the peer's figure, the
// target and whether it is met. Runs that are repeated give their median and,
// in brackets, their smallest and largest run; the load average before and
// after, and how late a plain sleeper woke meanwhile, show how busy the
// machine was. Ends with 1 when a figure misses its target.
//   make bench
//   build-bench/bench/kelvarin_perf_table [path of the kelvarin binary]
//   KELVARIN_BENCH_ONLY=log,books measures only those groups of rows (the
//   names in main below).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pacing/ideal_schedule.h"
#include "bench/pacing/pacing_measure.h"
#include "bench/pty/pty_run.h"
#include "bench/table/book_rows.h"
#include "bench/table/book_structure_rows.h"
#include "bench/table/count_rows.h"
#include "bench/table/document_memory_rows.h"
#include "bench/table/loading_rows.h"
#include "bench/table/memory_row.h"
#include "bench/table/question_row.h"
#include "bench/table/reading_log_rows.h"
#include "bench/table/run_stats.h"
#include "bench/table/startup_row.h"
#include "bench/table/test_timing_row.h"
#include "bench/table/viewer_rows.h"
#include "bench/table/wakeup_noise.h"

namespace {

// One line of the table. The four texts are ready to print, and `met` alone carries the verdict.
struct Row {
    std::string figure, program, peer, target;
    bool met;
};

// The groups append to these two as they are measured and PrintTable reads them at the end, so the
// order of the calls in main is the order of the output.
std::vector<Row> gRows;
std::vector<std::string> gNotes;

// The caller works out `met` from the unrounded figures, so a median of 1.9996 prints as 2.000 and
// still meets "< 2".
void AddRow(const std::string& figure, const std::string& program, const std::string& peer,
            const std::string& target, bool met) {
    gRows.push_back(Row{figure, program, peer, target, met});
}

// Says what is measured now; gives a mark in the sleeper's samples.
int Progress(const char* what) {
    // Goes to stderr, which keeps the table on stdout free of progress lines when it is sent to a
    // file.
    std::fprintf(stderr, "measuring %s...\n", what);
    return WakeupNoiseMark();
}

// Covers the time from `mark` until this call, so it belongs at the end of a group, when its
// measurements are done.
std::string NoiseSince(int mark) {
    return "; a sleeper's wake-up lateness meanwhile, ms: " +
           FormatWakeupNoise(WakeupNoiseSince(mark));
}

void LoadingRows(const std::string& binary) {
    int mark = Progress("loading 1 GiB files (about a minute)");
    LoadingFigures f = MeasureLoading(binary);
    // The target moves with the peer's median of the same run: if wc -l took 200 ms, the program
    // would have to load the file within 140. The text in the target column and the condition
    // repeat the same factor and must be changed together.
    AddRow("load 1 GiB without a line end, ms", FormatStats(f.oneLine, 1),
           "wc -l " + FormatStats(f.oneLineWc, 1),
           "<= 0.7 x wc -l = " + FormatNumber(0.7 * f.oneLineWc.median, 1),
           f.oneLine.median <= 0.7 * f.oneLineWc.median);
    AddRow("load 1 GiB of Cyrillic, no line end, ms", FormatStats(f.cyrillic, 1),
           "wc -l " + FormatStats(f.cyrillicWc, 1),
           "<= 1.0 x wc -l = " + FormatNumber(f.cyrillicWc.median, 1),
           f.cyrillic.median <= f.cyrillicWc.median);
    // The limit here is a fixed 5 ms and wc -l is shown for scale: wc reads the whole file, while
    // the program stops after the lines it keeps.
    AddRow("load 1 GiB of short lines, ms", FormatStats(f.shortLines, 2),
           "wc -l " + FormatStats(f.shortLinesWc, 1), "< 5", f.shortLines.median < 5);
    gNotes.push_back("loading: the program in a pty from Enter after the path to the rate prompt "
                     "shown; wc -l from its spawn to its end; " +
                     std::to_string(kLoadingRuns) +
                     " runs each in turns after one of each untimed, the file read once before" +
                     NoiseSince(mark));
}

void MemoryRow(const std::string& binary) {
    Progress("peak memory");
    // The file must exist before the measuring starts; MeasureMemory removes it again when it is
    // done.
    std::string path = MakePacedFile();
    MemoryPeer less = LessPeer(path);
    MemoryFigures f = MeasureMemory(binary, less, path);
    // Without less there is nothing to compare with, so the row counts as missed and the bench
    // ends with 1. The program's own figure is printed all the same.
    if (less.argv.empty()) {
        AddRow("peak memory pacing 1999 lines, KiB", FormatStats(f.program, 0),
               "less not installed", "<= less + 2048", false);
        return;
    }
    AddRow("peak memory pacing 1999 lines, KiB", FormatStats(f.program, 0),
           "less " + FormatStats(f.peer, 0),
           "<= less + 2048 = " + FormatNumber(f.peer.median + 2048, 0),
           f.program.median <= f.peer.median + 2048);
    gNotes.push_back("memory: VmHWM read while the program paces (its threads then: " +
                     std::to_string(f.programThreads) +
                     ") and while less shows the same file's first screen, in turns");
    // Written when either side maps a library that the other does not; one of the two lists may
    // then be empty.
    if (!f.onlyInProgram.empty() || !f.onlyInPeer.empty())
        gNotes.push_back("memory: shared objects of the program only: " + f.onlyInProgram +
                         "; of less only: " + f.onlyInPeer);
}

// A book's structure: many chapters, a break while loading, the Debian books.
void BookStructureRows(const std::string& binary) {
    int mark = Progress("books of many chapters and the Debian books (about a minute)");
    BookStructureFigures f = MeasureBookStructure(binary);
    // Dividing by the number of chapters shows whether the cost grows faster than the book. If
    // 10,000 chapters took 1000 ms, that is 0.1 ms each, and 100 chapters would have to take at
    // least 5 ms, 0.05 each, for the row to be met. A cost growing with the square of the chapters
    // would fail by far.
    double manyPer = f.many.median / f.manyChapters, fewPer = f.few.median / f.fewChapters;
    AddRow("load " + std::to_string(f.manyChapters) +
               " chapters to the rate prompt, --from the "
               "last line, ms",
           FormatStats(f.many, 1), "", "< 2000", f.many.median < 2000);
    AddRow("load per chapter, 10,000 chapters beside 100, ms", FormatNumber(manyPer, 4),
           std::to_string(f.fewChapters) + " chapters " + FormatNumber(fewPer, 4),
           "<= 2 x 100 chapters' = " + FormatNumber(2 * fewPer, 4), manyPer <= 2 * fewPer);
    // Judged by the slowest run and not the median, so a single late exit is enough to miss the
    // target.
    AddRow("Ctrl-C 1 s into loading to the exit, ms", FormatStats(f.breakMs, 1), "", "<= 50",
           f.breakMs.most <= 50);
    for (const RealBookFigures& real : f.real) {
        std::string name = real.path.substr(real.path.rfind('/') + 1);
        // A book that is not installed leaves a note and no rows, so unlike a missing less it does
        // not make the bench fail.
        if (!real.found) {
            gNotes.push_back(name + ": not installed, its rows left out");
            continue;
        }
        // A reference of 1000 lines accepts 900 to 1100. The test for a reference above 0 is
        // needed because 0 lines against a reference of 0 would otherwise pass both comparisons.
        bool near = real.reference > 0 && real.lines >= 0.9 * real.reference &&
                    real.lines <= 1.1 * real.reference;
        AddRow(name + ": lines worth pacing", std::to_string(real.lines),
               "each file once, wrapped at 79: " + std::to_string(real.reference), "within 10 %",
               near);
        AddRow(name + ": load to the rate prompt, ms", FormatStats(real.load, 1), "", "< 150",
               real.load.median < 150);
    }
    gNotes.push_back("chapters: EPUBs of one-paragraph chapters written by the bench; the break "
                     "1 s into loading " +
                     std::string("100,000 of them") +
                     "; the Debian books' reference made "
                     "with libxml2's HTML parser" +
                     NoiseSince(mark));
}

// Large documents loaded to the rate prompt: their peak memory, beside the
// 5 MB book's.
void DocumentMemoryRows(const std::string& binary) {
    int mark = Progress("peak memory of large documents (about a minute)");
    DocumentMemoryFigures f = MeasureDocumentMemory(binary);
    // Converts for display: the conditions below compare the original KiB with 32 x 1024 = 32,768.
    // The number of runs is a count and is carried over undivided.
    auto mib = [](const RunStats& kib) {
        return RunStats{kib.median / 1024, kib.least / 1024, kib.most / 1024, kib.runs};
    };
    AddRow("peak memory, 100 MB paragraph EPUB, MiB", FormatStats(mib(f.paragraph), 1), "", "<= 32",
           f.paragraph.median <= 32 * 1024);
    AddRow("peak memory, 256 MiB stored member, MiB", FormatStats(mib(f.stored), 1), "", "<= 32",
           f.stored.median <= 32 * 1024);
    AddRow("peak memory, 7.6 MB p.html.gz, MiB", FormatStats(mib(f.gzipHtml), 1), "", "<= 32",
           f.gzipHtml.median <= 32 * 1024);
    gNotes.push_back("large documents: VmHWM when the rate prompt shows, " +
                     std::to_string(kMemoryRuns) +
                     " runs each; an EPUB of one chapter, one paragraph of 100 MB of words without "
                     "markup, deflated (" +
                     std::to_string(f.paragraphBytes) +
                     " bytes); the same paragraph in a 256 MiB member stored as it is (" +
                     std::to_string(f.storedBytes) +
                     " bytes); <html><body><p> and \"ab c\" repeated to 1500 MB, gzip'd at level "
                     "1 (" +
                     std::to_string(f.gzipHtmlBytes) + " bytes)" + NoiseSince(mark));
    AddRow("peak memory, 100 MB <script> HTML, MiB", FormatStats(mib(f.script), 1), "", "<= 32",
           f.script.median <= 32 * 1024);
    // Like the break in the many-chapter book, this takes the slowest run; the memory rows around
    // it take the median.
    AddRow("Ctrl-C 1 s into a long <script>, ms", FormatStats(f.scriptBreak, 1), "", "<= 50",
           f.scriptBreak.most <= 50);
    gNotes.push_back("scripts: an HTML file of one <script> of a line of code repeated (" +
                     std::to_string(f.scriptBytes) +
                     " bytes), then a paragraph; Ctrl-C 1 s after Enter while the same "
                     "with a longer script loads (" +
                     std::to_string(f.scriptBreakBytes) + " bytes), timed to the exit");
    AddRow("peak memory, 100 MB UTF-16 <script>, MiB", FormatStats(mib(f.utf16Script), 1), "",
           "<= 32", f.utf16Script.median <= 32 * 1024);
    AddRow("Ctrl-C 1 s into a long UTF-16 <script>, ms", FormatStats(f.utf16ScriptBreak, 1), "",
           "<= 50", f.utf16ScriptBreak.most <= 50);
    gNotes.push_back("UTF-16 scripts: the same two files in UTF-16LE after a byte-order mark, " +
                     std::to_string(f.utf16ScriptBytes) + " bytes and as long as the other");
    AddRow("peak memory, " + std::to_string(f.chapterCount) + "-chapter EPUB, MiB",
           FormatStats(mib(f.chapters), 1), "", "<= 32", f.chapters.median <= 32 * 1024);
    gNotes.push_back("many chapters: an EPUB of " + std::to_string(f.chapterCount) +
                     " one-paragraph chapters (" + std::to_string(f.chaptersBytes) +
                     " bytes), VmHWM when the rate prompt shows");
}

void BookRows(const std::string& binary, const std::string& hello) {
    int mark = Progress("a book and 1 GiB of compressed text (about a minute)");
    BookFigures f = MeasureBooks(binary, hello);
    // Folds both limits into one: an unzip median of 60 ms gives a target of 120, and one of 90 ms
    // gives 150, since twice that is above the fixed limit.
    double bookTarget = std::min(150.0, 2 * f.unzip.median);
    AddRow("load a 5 MB EPUB to the rate prompt, ms", FormatStats(f.book, 1),
           "unzip -p " + FormatStats(f.unzip, 1),
           "< 150 and < 2 x unzip = " + FormatNumber(bookTarget, 1), f.book.median < bookTarget);
    // The peer is a small program with the same libraries, so the 8192 KiB allowed on top are for
    // what the program itself adds while it paces the book.
    AddRow("peak memory pacing the EPUB, KiB", FormatStats(f.memory.program, 0),
           "hello world " + FormatStats(f.memory.peer, 0),
           "<= hello + 8192 = " + FormatNumber(f.memory.peer.median + 8192, 0),
           f.memory.program.median <= f.memory.peer.median + 8192);
    // The large documents belong to this group too, which is why main does not run them again when
    // books are chosen. They are measured before the note below is made, so the sleeper's lateness
    // in that note spans them as well.
    DocumentMemoryRows(binary);
    AddRow("load 1 GiB of gzip text without a line end, ms", FormatStats(f.gzipText, 1),
           "zcat | wc -l " + FormatStats(f.zcatWc, 1),
           "<= 1.2 x zcat | wc -l = " + FormatNumber(1.2 * f.zcatWc.median, 1),
           f.gzipText.median <= 1.2 * f.zcatWc.median);
    gNotes.push_back("books: an EPUB of " + std::to_string(f.bookBytes) +
                     " bytes of generated XHTML chapters, and 1 GiB of text without a line end "
                     "gzip'd to " +
                     std::to_string(f.gzipBytes) + " bytes, both written by the bench; " +
                     std::to_string(kBookRuns) +
                     " runs each in turns after one of each untimed; the book's memory as the "
                     "memory row's" +
                     NoiseSince(mark));
    // Comes after the group's note and takes a mark of its own, so its time is not counted in the
    // lateness given above.
    BookStructureRows(binary);
}

void QuestionRow() {
    int mark = Progress("making questions");
    QuestionFigures f = MeasureQuestions();
    // The count of questions made is checked first, so that a run which made none cannot pass on
    // its time. The word counts stand in the peer column for comparison and are not judged.
    AddRow("a question at a page end, 5 MB book, ms", FormatStats(f.question, 3),
           "word counts once " + FormatStats(f.counting, 2), "< 5",
           f.questions > 0 && f.question.median < 5);
    gNotes.push_back(
        "questions: the first 1999 lines (as a loading keeps) of a generated book of " +
        std::to_string(f.bookBytes) +
        " bytes, words of a 20,000-word vocabulary by a Zipf-like law; one question "
        "on each stretch of two pages, " +
        std::to_string(f.question.runs) + " in all (" + std::to_string(f.questions) +
        " made), the worst " + FormatNumber(f.worstQuestion, 3) +
        " ms; the word counts are made once, before the first line" + NoiseSince(mark));
}

// The unpaced test's page timing, beside the key-to-screen row of the pauses.
void TestTimingRow(const std::string& binary) {
    int mark = Progress("the unpaced test's page timing");
    TestTimingFigures f = MeasureTestTiming(binary);
    // The error has a sign, the program's time less the bench's, so its absolute value is taken: a
    // page timed 20 ms short misses as surely as one timed 20 ms long. An incomplete set of tests
    // misses whatever the times say.
    AddRow("--test: a page's time less the bench's, ms", FormatStats(f.error, 3),
           "see the pause key to the screen", "<= 17 (one frame)",
           f.complete && std::fabs(f.error.median) <= 17);
    gNotes.push_back("--test: " + std::to_string(kTestTimingRuns) + " tests of " +
                     std::to_string(f.pages) +
                     " pages, each held 400 ms from the chunk that showed it to Space sent; the "
                     "program's reading time from its log less the bench's, a page; every test "
                     "recorded and exit code 0: " +
                     (f.complete ? "yes" : "NO") + NoiseSince(mark));
}

void StartupRow(const std::string& binary, const std::string& directory) {
    int mark = Progress("start-up");
    StartupFigures f = MeasureStartup(binary, directory);
    // An empty path means that less was not found; the row is then missed, as in the memory group,
    // and the note is left out.
    if (f.lessPath.empty()) {
        AddRow("start-up to the first screen (Q), ms", FormatStats(f.program, 2),
               "less not installed", "<= less", false);
        return;
    }
    AddRow("start-up to the first screen (Q), ms", FormatStats(f.program, 2),
           "less " + FormatStats(f.less, 2), "<= less", f.program.median <= f.less.median);
    gNotes.push_back("start-up: from before the fork to the file-name prompt shown, and to less's "
                     "first prompt on KELVARIN.DOC; " +
                     std::to_string(kStartupRuns) + " runs each in turns" + NoiseSince(mark));
}

void ViewerRows(const std::string& binary, const std::string& directory) {
    int mark = Progress("the viewer (the title plays first in every run)");
    ViewerFigures f = MeasureViewer(binary, directory);
    AddRow("Esc in the viewer to the next screen, ms", FormatStats(f.escape, 1), "escape time 10",
           "<= 12", f.escape.median <= 12);
    // The bytes and cells are sums over the runs while pageTurns is the count in one run, hence
    // the product. The lower bound of 1 keeps the divisions defined when no page turn was seen.
    double turns = std::max(1, f.pageTurns * kViewerRuns);
    double bytes = double(f.pageTurnBytes) / turns;
    double cells = double(f.pageTurnCells) / turns;
    // The allowance is a byte for each changed cell and a tenth more for the control sequences:
    // 400 changed cells allow 440 bytes.
    AddRow("bytes per viewer page turn (PgDn)", FormatNumber(bytes, 0),
           "changed cells " + FormatNumber(cells, 0),
           "<= cells + 10 % = " + FormatNumber(1.1 * cells, 0), bytes <= 1.1 * cells);
    gNotes.push_back("viewer: " + std::to_string(f.pageTurns) +
                     " page turns to the end of KELVARIN.DOC in each of " +
                     std::to_string(kViewerRuns) + " runs; the worst turn sent " +
                     FormatNumber(f.worstTurnRatio, 2) +
                     " bytes a changed cell; Esc timed from its byte to the file-name prompt" +
                     NoiseSince(mark));
}

constexpr int kPacingRuns = 3;

// Medians over the runs of one figure of each pacer.
struct PacingStats {
    RunStats program, naive;
};

// `figure` picks one number out of a PacingFigures and is applied to both pacers of the same run,
// so the two sets of statistics rest on the same runs and have the same number of samples.
template <typename Figure>
PacingStats StatsOfPacing(const std::vector<PacingSideBySide>& runs, Figure figure) {
    std::vector<double> program, naive;
    for (const PacingSideBySide& run : runs) {
        program.push_back(figure(run.kelvarin));
        naive.push_back(figure(run.naive));
    }
    return PacingStats{StatsOf(program), StatsOf(naive)};
}

// The steering keys' pauses: the last line's end against the schedule plus
// the pauses, and a pause key's byte to the paused row on the screen.
void PauseRows(const std::string& binary) {
    int mark = Progress("pauses with --keys (about two minutes)");
    std::vector<double> endErrors, endErrorsShown, largest, median;
    bool complete = true;
    // Declared outside the loop because the note below quotes the run and pause times of the last
    // run.
    PauseFigures f;
    for (int i = 0; i < kPacingRuns; i++) {
        f = MeasurePauses(binary);
        // One run with a line or pause unseen is enough to turn this false for good, and both rows
        // below are then missed.
        complete = complete && f.complete;
        endErrors.push_back(f.endError);
        endErrorsShown.push_back(f.endErrorShown);
        largest.push_back(f.largestKeyToScreen);
        median.push_back(f.medianKeyToScreen);
    }
    // The row is judged by the pauses as the screen showed them. The figure from the pauses as
    // typed stands beside it and also holds the bench's own lateness in sending the keys.
    RunStats typed = StatsOf(endErrors), shown = StatsOf(endErrorsShown);
    RunStats worst = StatsOf(largest), typical = StatsOf(median);
    AddRow("pacing --keys, " + std::to_string(kPauseCount) + " pauses: end less ideal, ms",
           FormatStats(shown, 3), "pauses as typed " + FormatStats(typed, 3), "< 2",
           complete && std::fabs(shown.median) < 2);
    // Takes the worst key of each run and then the median of those: worst keys of 9, 12 and 20 ms
    // give 12, which meets the target although one run went over it.
    AddRow("pacing --keys: pause key to the screen, ms", FormatStats(worst, 3),
           "median key " + FormatStats(typical, 3), "<= 17 (one frame)",
           complete && worst.median <= 17);
    gNotes.push_back("pauses: " + std::to_string(kPacingLineCount) + " lines at " +
                     std::to_string(kPacingRate) + " words a minute with Q NO --keys, " +
                     std::to_string(kPauseCount) + " pauses of 150 to 390 ms, one every 1.4 s, " +
                     std::to_string(kPacingRuns) + " runs of " + FormatNumber(f.runMs / 1000, 1) +
                     " s paced + " + FormatNumber(f.pausedMs / 1000, 1) +
                     " s paused (a shorter run than two minutes, the same number of pauses); "
                     "the end is the last line's end against the rule's schedule plus the pauses "
                     "as the screen showed them (the paused row's arrival to its going), beside "
                     "the same with the pauses as the bench typed them (Space to Space, so that "
                     "each key's wake-up lateness adds in); a key to the screen is the largest "
                     "of the run's " +
                     std::to_string(kPauseCount) +
                     " pause keys, from its byte written to the "
                     "paused row read; every line and pause seen, exit code 0: " +
                     (complete ? "yes" : "NO") + NoiseSince(mark));
}

// The counterpart of StatsOfPacing for the third side of each run, the program with --keys and no
// key pressed.
template <typename Figure>
RunStats StatsOfKeys(const std::vector<PacingSideBySide>& runs, Figure figure) {
    std::vector<double> keys;
    for (const PacingSideBySide& run : runs) keys.push_back(figure(run.withKeys));
    return StatsOf(keys);
}

void PacingRows(const std::string& binary, const std::string& self) {
    int mark = Progress("the pacing display (about five minutes)");
    std::vector<PacingSideBySide> runs;
    bool complete = true;
    for (int i = 0; i < kPacingRuns; i++) {
        // The bench passes its own path along because main can also act as the naive pacer, when
        // it is started with the arguments for that.
        runs.push_back(MeasurePacing(binary, self));
        complete = complete && runs.back().complete;
    }
    // Each figure is already the worst line of its run, so the statistics are the median, least
    // and most of the runs' worst lines, not of all lines.
    PacingStats error =
        StatsOfPacing(runs, [](const PacingFigures& f) { return f.largestStartError; });
    PacingStats drift = StatsOfPacing(runs, [](const PacingFigures& f) { return f.endDrift; });
    PacingStats cpu = StatsOfPacing(runs, [](const PacingFigures& f) { return f.cpuPercent; });
    PacingStats overhead =
        StatsOfPacing(runs, [](const PacingFigures& f) { return f.largestOverhead; });
    PacingStats medianError =
        StatsOfPacing(runs, [](const PacingFigures& f) { return f.medianStartError; });
    PacingStats bytes = StatsOfPacing(runs, [](const PacingFigures& f) { return f.bytesPerLine; });

    AddRow("pacing: largest line-start error, ms", FormatStats(error.program, 3),
           "naive pacer " + FormatStats(error.naive, 1), "< 2",
           complete && error.program.median < 2);
    // Drift has a sign, since the last line may end early or late, so the absolute value is
    // compared; the table shows it with its sign.
    AddRow("pacing: drift of the last line's end, ms", FormatStats(drift.program, 3),
           "naive pacer " + FormatStats(drift.naive, 1), "< 2",
           complete && std::fabs(drift.program.median) < 2);
    // With --keys and no key pressed: the same figures beside those without.
    RunStats withKeysError =
        StatsOfKeys(runs, [](const PacingFigures& f) { return f.largestStartError; });
    RunStats withKeysDrift = StatsOfKeys(runs, [](const PacingFigures& f) { return f.endDrift; });
    AddRow("pacing --keys: largest line-start error, ms", FormatStats(withKeysError, 3),
           "without --keys " + FormatStats(error.program, 3), "< 2",
           complete && withKeysError.median < 2);
    AddRow("pacing --keys: drift of the last line's end, ms", FormatStats(withKeysDrift, 3),
           "without --keys " + FormatStats(drift.program, 3), "< 2",
           complete && std::fabs(withKeysDrift.median) < 2);
    AddRow("pacing: CPU time, % of wall time", FormatStats(cpu.program, 3),
           "naive pacer " + FormatStats(cpu.naive, 3), "< 1", cpu.program.median < 1);
    // Counts what a line sends besides its own characters, cursor movement for instance, and
    // judges the worst line of a run. The Cyrillic row below uses the same median as its target.
    AddRow("pacing: bytes a line beyond its text", FormatStats(overhead.program, 0),
           "naive pacer " + FormatStats(overhead.naive, 0), "<= 40",
           complete && overhead.program.median <= 40);

    // A page of Cyrillic: two bytes of UTF-8 a character, and no more
    // beyond them than a line of ASCII sends beyond its text.
    std::vector<double> cyrillicBeyond;
    bool cyrillicComplete = true;
    int cyrillicCharacters = 0;
    for (int i = 0; i < kPacingRuns; i++) {
        PacingFigures f = MeasureCyrillicPage(binary);
        // A page counts as complete when exactly kPageLines lines were seen and the program exited
        // with 0; one run that falls short makes the Cyrillic row a miss.
        cyrillicComplete = cyrillicComplete && f.linesPaced == kPageLines && f.exitCode == 0;
        // Cyrillic letters take two bytes each in UTF-8, so a line of 60 characters sent in a
        // frame of 150 bytes counts as 150 - 120 = 30 beyond.
        cyrillicBeyond.push_back(f.largestBeyondTwoBytesACharacter);
        cyrillicCharacters = f.characters;
    }
    RunStats beyond = StatsOf(cyrillicBeyond);
    // The target is not a constant but the ASCII overhead measured just before, so this row must
    // come after those statistics.
    AddRow("pacing Cyrillic: bytes a line beyond 2/char", FormatStats(beyond, 0),
           "ASCII beyond text " + FormatStats(overhead.program, 0),
           "<= ASCII = " + FormatNumber(overhead.program.median, 0),
           cyrillicComplete && beyond.median <= overhead.program.median);
    // The first run gives the length printed in the note and the base of the drift in percent: a
    // drift of 0.6 ms over 120,000 ms would be 0.0005 %.
    const PacingFigures& first = runs.front().kelvarin;
    gNotes.push_back(
        "pacing: " + std::to_string(kPacingLineCount) + " lines at " + std::to_string(kPacingRate) +
        " words a minute with Q NO, " + std::to_string(kPacingRuns) + " runs of " +
        FormatNumber(first.runMs / 1000, 1) +
        " s for each pacer in turns; every line seen and exit code 0 in every run: " +
        (complete ? "yes" : "NO") + "; median line-start error " +
        FormatStats(medianError.program, 3) + " ms (naive " + FormatStats(medianError.naive, 1) +
        "); drift " + FormatNumber(100 * drift.program.median / first.runMs, 4) +
        " % of the run; " + FormatStats(bytes.program, 1) +
        " bytes a line in all, the largest "
        "line-start error and the bytes beyond the text are those of the worst line; "
        "Cyrillic: one page of " +
        std::to_string(kPageLines) + " lines, " + std::to_string(cyrillicCharacters) +
        " characters, " + std::to_string(kPacingRuns) +
        " runs, the worst line's frame less 2 bytes a character; every line seen: " +
        (cyrillicComplete ? "yes" : "NO") + NoiseSince(mark));
    WakeupNoise noise = WakeupNoiseSince(mark);
    // Adds an explanation and changes no verdict. With an error of 3.1 ms and a sleeper up to 4.0
    // ms late the note appears; with a sleeper at most 1.0 ms late it does not, since the machine
    // then does not account for the error.
    if (error.program.median >= 2 && noise.largest >= error.program.median)
        gNotes.push_back(
            "pacing: the largest line-start error, " + FormatNumber(error.program.median, 3) +
            " ms, is no more than a plain sleeper in the bench was late meanwhile (" +
            FormatNumber(noise.largest, 3) +
            " ms at worst): those lines waited for a busy machine to wake the program");
}

void ReadingLogRows(const std::string& binary) {
    int mark = Progress("the reading log");
    ProgramEndFigures end = MeasureProgramEnd(binary);
    // What counts is the difference between the medians, not the time itself: 40 ms with the log
    // and 33 without add 7, which is within the 10 allowed.
    double added = end.recording.median - end.notRecording.median;
    // A run that ends quickly because it recorded nothing must not pass, so `recorded` is required
    // along with the time.
    AddRow("a run's end with the reading log, ms", FormatStats(end.recording, 1),
           "--no-state " + FormatStats(end.notRecording, 1), "<= --no-state + 10",
           end.recorded && added <= 10);
    // The same measurement with a log that is already full, which shows whether the cost of
    // recording grows with the log. It is judged against its own runs without the log.
    ProgramEndFigures many = MeasureProgramEnd(binary, kManyLoggedSittings);
    double addedAtMany = many.recording.median - many.notRecording.median;
    AddRow("a run's end, 10^6 sittings in the log, ms", FormatStats(many.recording, 1),
           "--no-state " + FormatStats(many.notRecording, 1), "<= --no-state + 10",
           many.recorded && addedAtMany <= 10);
    ReadingLogFigures f = MeasureReadingLog();
    AddRow("recording a sitting at the end, ms", FormatStats(f.record, 2), "-", "<= 10",
           f.record.median <= 10);
    // The time at 100,000 sittings is shown but not judged. What is judged there is the query
    // plan: it has to be the same at both sizes, so a change that made the larger log be read
    // another way would miss.
    AddRow("--history over 10,000 sittings, ms", FormatStats(f.history10k, 1),
           "100,000: " + FormatStats(f.history100k, 1), "< 100, the same plan",
           f.history10k.median < 100 && f.samePlan);
    HistoryRunFigures run = MeasureHistoryRun(binary);
    AddRow("kelvarin --history at 1,000,000 sittings, ms", FormatStats(run.ms, 0), "-", "<= 500",
           run.answered && run.ms.median <= 500);
    // The label's "its" points to the row above, so the two have to stay next to each other. As
    // with the large documents, the display is in MiB and the comparison in KiB.
    AddRow("its peak memory, MiB",
           FormatStats(RunStats{run.peakKib.median / 1024, run.peakKib.least / 1024,
                                run.peakKib.most / 1024, run.peakKib.runs},
                       1),
           "-", "<= 32", run.answered && run.peakKib.median <= 32 * 1024);
    std::string plan = f.plan;
    // The plan spans several lines, while a note is printed as one; a semicolon takes the place of
    // each line end.
    for (char& c : plan)
        if (c == '\n') c = ';';
    gNotes.push_back("reading log: a run of one line at 2000 words a minute, timed from its start "
                     "key to its exit, " +
                     std::to_string(kProgramEndRuns) +
                     " runs each in turns with the log and with --no-state: the log adds " +
                     FormatNumber(added, 1) +
                     " ms (every sitting recorded: " + (end.recorded ? "yes" : "NO") +
                     "); the same with 10^6 sittings of the book already in the log (read-"
                     "throughs of 40 sittings): it adds " +
                     FormatNumber(addedAtMany, 1) +
                     " ms (every sitting recorded: " + (many.recorded ? "yes" : "NO") + ")");
    gNotes.push_back(
        "reading log: a log on disk in WAL mode with synchronous=NORMAL; recording "
        "opens it, records one sitting (a book among 300, 10,000 sittings) and "
        "closes it; --history opens it, reads the kept counts and the recent sittings "
        "by index and makes the "
        "text, at 10,000 sittings of 300 books and at 100,000; the program's "
        "--history at 1,000,000 (" +
        std::to_string(kHistoryRuns) + " runs, output to /dev/null, peak memory ru_maxrss); " +
        std::to_string(kReadingLogRuns) + " runs each in turns; the query plan (" + plan +
        ") is the same at 100,000: " + (f.samePlan ? "yes" : "NO") + NoiseSince(mark));
}

void CountRows(const std::string& binary) {
    int mark = Progress("the count of a book's lines");
    CountFigures f = MeasureCounting(binary);
    // The entries hold references into `f`, which outlives them here, so the figures are not
    // copied.
    struct {
        const char* figure;
        const SittingEndFigures& end;
    } ends[] = {{"a first sitting's end, 53 MB text, ms", f.text},
                {"a first sitting's end, 2,000-file EPUB, ms", f.book}};
    // `counted` is part of the verdict because a quick exit is worth nothing if the count made
    // apart from the sitting did not reach the log afterwards.
    for (const auto& e : ends)
        AddRow(e.figure, FormatStats(e.end.withLog, 1),
               "--no-state " + FormatStats(e.end.noState, 1), "<= 100",
               e.end.counted && e.end.withLog.median <= 100);
    // No runs means that unzip was not found. The row is then missed and says so, and the median
    // of an empty set does not enter the comparison.
    bool unzipped = f.unzip.runs > 0;
    AddRow("counting every line of that EPUB, ms", FormatStats(f.toc, 0),
           unzipped ? "unzip -p " + FormatStats(f.unzip, 0) : "unzip not found", "<= 4 x unzip -p",
           unzipped && f.toc.median <= 4 * f.unzip.median);
    gNotes.push_back(
        "count: a first sitting of the book (no count in the log), --keys at 2000 words a "
        "minute, stopped with q once its first line shows, timed from q to the exit, " +
        std::to_string(kSittingEndRuns) +
        " runs each in turns with the log and with --no-state; before each run with the log the "
        "book's time of change moves on, so that the log forgets its count, and after it the "
        "bench waits until the count made apart reaches the log (every count reached it: " +
        (f.text.counted && f.book.counted ? "yes" : "NO") + "); the text is " +
        std::to_string(kLargeTextBytes) + " bytes of lines of 68 columns, the EPUB " +
        std::to_string(kCountBookChapters) +
        " chapter files of 12 paragraphs of 40 to 160 words, " + std::to_string(f.bookBytes) +
        " bytes; counting: kelvarin --toc (which counts every "
        "line) beside unzip -p to /dev/null, " +
        std::to_string(kCountRuns) + " runs each in turns, the book in the page cache" +
        NoiseSince(mark));
}

// Prints the rows and then the notes, and gives back whether each row was met, from which main
// takes its exit code.
bool PrintTable(const std::string& loadBefore, const std::string& loadAfter,
                const std::string& wakeups, bool realTime, double seconds) {
    // The widths are minimums: a longer text is not cut but pushes the rest of its row to the
    // right. The heading uses the same format, with an empty text above the verdicts.
    const char* format = "%-42s %-22s %-32s %-28s %s\n";
    std::printf("\nkelvarin performance, each figure beside its peer measured in the same run\n");
    std::printf("load average before: %s; after: %s\n", loadBefore.c_str(), loadAfter.c_str());
    std::printf("a sleeper's wake-up lateness (every 5 ms of the whole run), ms: %s\n",
                wakeups.c_str());
    std::printf("the bench reads the terminal at a real-time priority: %s\n\n",
                realTime ? "yes" : "no (not allowed here: its own wake-ups add to the times)");
    std::printf(format, "figure", "kelvarin", "peer", "target", "");
    // Starts out true, so a table without rows, as when KELVARIN_BENCH_ONLY names no known group,
    // counts as met and the bench ends with 0.
    bool allMet = true;
    for (const Row& r : gRows) {
        std::printf(format, r.figure.c_str(), r.program.c_str(), r.peer.c_str(), r.target.c_str(),
                    r.met ? "met" : "MISSED");
        allMet = allMet && r.met;
    }
    std::printf("\nmedian [smallest-largest] of the repeated runs\n");
    for (const std::string& note : gNotes) std::printf("- %s\n", note.c_str());
    std::printf("(%.0f s in all)\n", seconds);
    return allMet;
}

// Whether the group of rows named `group` is measured: all of them unless
// KELVARIN_BENCH_ONLY names some, separated by commas or spaces.
bool Chosen(const char* only, const std::string& group) {
    // A variable that is set but empty is treated like one that is not set.
    if (only == nullptr || *only == '\0') return true;
    // The commas at both ends let whole names match and parts of names not: "log,books" becomes
    // ",log,books,", in which ",books," is found and ",book," is not. "log, books" gives two
    // commas in a row, which does no harm to the search.
    std::string names = std::string(",") + only + ",";
    std::replace(names.begin(), names.end(), ' ', ',');
    return names.find("," + group + ",") != std::string::npos;
}

} // namespace

int main(int argc, char** argv) {
    int naiveExit = 0;
    // Has to come before everything else: a process started as the naive pacer should pace and
    // exit, without a sleeper, a change of priority or a table of its own.
    if (RunNaivePacerIfAsked(argc, argv, naiveExit)) return naiveExit;
    // The path given on the command line comes before the one fixed when the bench was built.
    std::string binary = argc > 1 ? argv[1] : KELVARIN_BINARY;
    // The link is resolved here because "/proc/self/exe" means whichever process opens it, so the
    // name itself would not do to hand to another program.
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    double start = MonotonicMs();
    std::string loadBefore = LoadAverage();
    StartWakeupNoise(); // first, so that the sleeper keeps the normal priority
    bool realTime = ReadAtRealTimePriority();

    const char* only = std::getenv("KELVARIN_BENCH_ONLY");
    if (Chosen(only, "loading")) LoadingRows(binary);
    if (Chosen(only, "memory")) MemoryRow(binary);
    if (Chosen(only, "books")) BookRows(binary, KELVARIN_HELLO);
    // Lets the large documents be measured without the other books. When books are chosen,
    // BookRows has already measured them, and a second pass would double their rows.
    if (!Chosen(only, "books") && Chosen(only, "documents")) DocumentMemoryRows(binary);
    if (Chosen(only, "log")) ReadingLogRows(binary);
    if (Chosen(only, "count")) CountRows(binary);
    if (Chosen(only, "question")) QuestionRow();
    if (Chosen(only, "startup")) StartupRow(binary, KELVARIN_SOURCE_DIR);
    if (Chosen(only, "viewer")) ViewerRows(binary, KELVARIN_SOURCE_DIR);
    if (Chosen(only, "pacing")) PacingRows(binary, self);
    if (Chosen(only, "pause")) PauseRows(binary);
    if (Chosen(only, "test")) TestTimingRow(binary);

    // Mark 0 takes the samples from the beginning, so this covers the whole run; it is read before
    // the sleeper is stopped.
    std::string noise = FormatWakeupNoise(WakeupNoiseSince(0));
    StopWakeupNoise();
    // The second load average and the elapsed time are taken here, once the last group is done.
    bool allMet =
        PrintTable(loadBefore, LoadAverage(), noise, realTime, (MonotonicMs() - start) / 1000);
    if (!allMet) std::fprintf(stderr, "some figures missed their targets\n");
    // The exit code tells a script whether the targets were met, without reading the table.
    return allMet ? 0 : 1;
}
