#include "app/main_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/book_names.h"
#include "app/go_on_words.h"
#include "app/history_command.h"
#include "app/log_export.h"
#include "app/merge_command.h"
#include "app/options.h"
#include "app/reading_end.h"
#include "app/standard_output.h"
#include "app/test_end.h"
#include "app/title.h"
#include "app/toc_command.h"
#include "app/usage.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "log/book_identity.h"
#include "log/reading_log.h"
#include "log/resume_rule.h"
#include "log/state_folder.h"
#include "pacing/headings.h"
#include "pacing/line_time.h"
#include "pacing/paced_display.h"
#include "pacing/paced_loader.h"
#include "runtime/home_path.h"
#include "runtime/installed_data.h"
#include "runtime/runtime.h"
#include "text/terminal_safe_name.h"
#include "viewer/text_viewer.h"

PathText TypedPath;
PacedText ThePacedText;

namespace {

// What the run learns about the text beside the PacedText, for the reading
// log, the summary and --resume.
struct RunRecord {
    explicit RunRecord(ReadingRecord& r) : reading(r) {}
    ReadingRecord& reading;
    bool displayEnded = false; // the pacing display returned: a summary is due
    bool testEnded = false;    // --test returned: its result is due
    ReadingEnd end;            // what the end needs: the book, the names, the note
    ReadingLog log;            // open with --resume, for the book's sittings
    RecordedReading recorded;  // the sitting recorded at the display's end
};

// The file-name prompt: the two headings, the question, and the typed path.
void AskForTextPath() {
    WriteHeading(20, BannerTitle);
    WriteHeading(21, CreditLine);
    MoveCursor(10, 10);
    WriteText("Path and Name of text file to display : ");
    MoveCursor(10, 12);
    TypedLine typed = ReadTypedLine();
    // A leading "~/" is the home folder, as a shell reads it.
    AssignText(TypedPath, HomeExpandedPath(TextOf(typed), std::getenv("HOME")));
}

bool NamedOnCommandLine(const ProgramOptions& options) {
    return options.fileGiven && options.file != "-";
}

// The text as the reader named it, for the summary.
std::string TextName(const ProgramOptions& options) {
    return options.fileGiven ? options.file : std::string(TextOf(TypedPath));
}

// With --resume: the sittings of the book in the reading log say where to go
// on (resume_rule.h), unless the file changed since.
void ApplyResumePoint(RunRecord& run) {
    ReadingRecord& reading = run.reading;
    ReadingEnd& end = run.end;
    if (!end.identified) {
        end.note =
            "kelvarin: the standard input has no remembered position; it started from line 1";
        return;
    }
    BookMatch match = run.log.db != nullptr ? FindBook(run.log, end.book) : BookMatch{};
    if (match.id == 0) {
        end.note =
            "kelvarin: no position is remembered for " + end.name + "; it started from line 1";
        return;
    }
    // The rate goes on also after a change.
    // Where the book stands is read by index (StandingOfBook): the same
    // point as over every sitting, at a cost that does not grow with them.
    ResumePoint all = ResumeRule(StandingOfBook(run.log, match.id, 0).sittings);
    bool paceGiven = reading.options.rate != 0 || reading.options.paceUnit != 0;
    if (!paceGiven && RateWithinBounds(all.rate))
        reading.displaySettings.givenRate = std::int16_t(all.rate);
    // Past 2000 words a minute the pace goes on exactly, with no rate prompt.
    if (!paceGiven && all.rate > kHighestRate)
        reading.displaySettings.givenPaceUnit = PaceUnitOfRate(all.rate);
    if (match.changed) {
        end.note =
            "kelvarin: " + end.name + " has changed since the last run; it started from line 1";
        return;
    }
    ResumePoint point = ResumeRule(StandingOfBook(run.log, match.id, match.sinceMs).sittings);
    if (!point.known) return;
    if (point.finished)
        end.note = "kelvarin: " + end.name +
                   " was read to its end; a new read-through started from line 1";
    reading.loadSettings.firstLine = point.nextLine;
    reading.displaySettings.resumeLine = point.nextLine;
    std::int32_t lines = CachedLineCount(run.log, end.book, point.wrap);
    reading.displaySettings.bookLines = lines > 0 ? lines : 0;
    if (reading.options.wrap && !point.wrap)
        end.note = "kelvarin: --resume went on without --wrap, as the sitting it went on from";
    reading.loadSettings.wrap = point.wrap;
}

// --from (or --resume) past the end of the text: said before the start
// screen, and the run ends with exit code 1.
[[noreturn]] void StopPastTheEnd(const RunRecord& run) {
    const ReadingEnd& end = run.end;
    std::string name = end.standardInput ? "the standard input" : end.name;
    std::int32_t lines = run.reading.loaded.passedOver;
    CloseConsoleBelowScreen();
    WriteWarning("kelvarin: " + name + " has only " + std::to_string(lines) +
                 (lines == 1 ? " line" : " lines") + " worth pacing; line " +
                 std::to_string(run.reading.loadSettings.firstLine) + " is past its end");
    StopProgram(1);
}

// --chapter that names no chapter of the text: said before the start
// screen, and the run ends with exit code 1.
[[noreturn]] void StopNoSuchChapter(const RunRecord& run) {
    const ReadingEnd& end = run.end;
    std::string name = end.standardInput ? "the standard input" : end.name;
    std::size_t count = run.reading.loaded.chapters.size();
    CloseConsoleBelowScreen();
    WriteWarning("kelvarin: " + name + " has no chapter '" + run.reading.loadSettings.chapter +
                 "' (" + std::to_string(count) + (count == 1 ? " chapter" : " chapters") +
                 "; --toc lists them)");
    StopProgram(1);
}

// With LineCounting::kInChild: a book that the loading did not read whole,
// and whose count the log does not keep, is counted by a child meanwhile, so
// that the sitting's end need not wait for it (background_count.h).
// `counted` is the count the log kept as read at the start, when `logRead`.
void CountApartWhenNeeded(RunRecord& run, std::int32_t counted, bool logRead) {
    const ReadingRecord& reading = run.reading;
    ReadingEnd& end = run.end;
    if (end.counting != LineCounting::kInChild || !reading.loaded.textLeftUnread ||
        !end.identified || !reading.options.rememberPositions || counted >= 0)
        return;
    CountRequest request;
    request.path = end.book.file.path;
    request.wrap = reading.loadSettings.wrap;
    request.keptWrap = reading.loadSettings.wrap || reading.loaded.document;
    request.book = end.book;
    request.stateFolder = StateFolderPath();
    if (!logRead && LineCountInLog(request.stateFolder, end.book, request.keptWrap) >= 0) return;
    end.countFd = StartCountInChild(request);
}

void RunMainSequence(RunRecord& run) {
    ReadingRecord& reading = run.reading;
    const ProgramOptions& options = reading.options;
    OpenConsole();
    ClearWindow();
    if (!options.quickStart) {
        PlayTitle();
        ViewTextFile("KELVARIN.DOC", 22);
    }
    if (!options.fileGiven) {
        AskForTextPath();
        StartLoading(TypedPath, ThePacedText);
    } else if (options.file == "-") {
        StartLoading(PathText{}, ThePacedText);
    } else {
        StartLoadingNamed(options.file, ThePacedText);
    }
    ReadingEnd& end = run.end;
    end.identified = IdentifyBook(LoadedTextDescriptor(), end.book);
    end.name = TextName(options);
    end.standardInput = options.fileGiven ? options.file == "-" : TypedPath.length == 0;
    end.commandFile =
        PathToPaste(NamedOnCommandLine(options) || !end.identified ? end.name : end.book.file.path);
    // A test reads from the book's place, as --resume goes on from it.
    if (options.resume || options.test) ApplyResumePoint(run);
    // The book's lines as the log counted them before, with and without the
    // wrap rule (a document is wrapped whatever was asked), for the progress.
    std::int32_t countedLines[2] = {-1, -1};
    bool logRead = end.identified && run.log.db != nullptr;
    if (logRead)
        for (int wrap = 0; wrap < 2; wrap++)
            countedLines[wrap] = CachedLineCount(run.log, end.book, wrap == 1);
    CloseReadingLog(run.log);
    ReadPacedLines(ThePacedText, reading.loadSettings, reading.loaded);
    if (!reading.loadSettings.chapter.empty()) {
        if (!reading.loaded.chapterFound) StopNoSuchChapter(run);
        // From here on the chapter is the line it starts at, as --from gives it.
        reading.loadSettings.firstLine = reading.loaded.passedOver + 1;
    }
    if (ThePacedText.LineCount == 0 && reading.loadSettings.firstLine > 1) StopPastTheEnd(run);
    // The whole text read: its lines are counted, for the progress row.
    if (!reading.loaded.textLeftUnread)
        reading.displaySettings.bookLines = reading.loaded.passedOver + ThePacedText.LineCount;
    std::int32_t counted = countedLines[reading.loadSettings.wrap || reading.loaded.document];
    if (reading.displaySettings.bookLines == 0 && counted > 0)
        reading.displaySettings.bookLines = counted;
    reading.displaySettings.estimatedLines = reading.loaded.estimatedLines;
    CountApartWhenNeeded(run, counted, logRead);
    if (ChaptersNamed(reading.loaded.chapters, reading.loaded.document))
        reading.displaySettings.chapters = &reading.loaded.chapters;
    reading.displaySettings.firstLine = reading.loadSettings.firstLine;
    // The questions' seed: the place read from, so that the same book read
    // from the same place asks the same questions.
    reading.displaySettings.questionSeed = std::uint64_t(reading.loadSettings.firstLine);
    if (options.test) {
        RunReadingTest(ThePacedText, reading.displaySettings.questionSeed, reading.tested);
    } else {
        RunPacedDisplay(ThePacedText, reading.displaySettings, reading.shown);
        CheckBreak();
        // The sitting is recorded while the screen stands and the terminal is
        // in the program's modes, so that a Ctrl-C meanwhile (while another
        // run holds the log's lock) is noted without an echo and ends the run
        // as anywhere else: "^C" on its own line and exit code 255.
        RecordReading(reading, ThePacedText, run.end, false, run.recorded);
        if (run.recorded.stopped) throw run.recorded.stop;
    }
    // The summary goes below the screen, after the terminal is given back;
    // written elsewhere, it leaves the screen as the classic end does.
    CheckBreak();
    if (isatty(1)) CloseConsoleBelowScreen();
    run.displayEnded = !options.test;
    run.testEnded = options.test;
    StopProgram(0);
}

// Sets the loader and the display from the options, and with --resume opens
// the reading log, before the terminal is touched, so that a warning is seen.
void ApplyOptions(RunRecord& run, const char* programName) {
    ReadingRecord& reading = run.reading;
    const ProgramOptions& options = reading.options;
    reading.displaySettings.givenRate = options.rate;
    reading.displaySettings.givenPaceUnit = options.paceUnit;
    reading.displaySettings.constantPace = options.constantPace;
    reading.displaySettings.steeringKeys = options.steeringKeys;
    reading.displaySettings.progress = options.progress;
    reading.displaySettings.check = options.check;
    reading.displaySettings.adapt = options.adapt;
    // A test without FILE reads the sample text that comes with the program.
    if (options.test && !options.fileGiven) {
        reading.options.fileGiven = true;
        reading.options.file = SampleTextPath();
    }
    reading.loadSettings.firstLine = options.fromLine > 0 ? options.fromLine : 1;
    reading.loadSettings.wrap = options.wrap;
    reading.loadSettings.chapter = options.chapter;
    run.end.program = GoOnProgramName(programName != nullptr ? programName : "kelvarin");
    if (!(options.resume || options.test || options.progress) || !options.rememberPositions) return;
    std::string warning;
    OpenReadingLog(run.log, StateFolderPath(), false, warning);
    WriteWarning(warning);
}

} // namespace

int RunKelvarin(int argc, const char* const* argv) {
    ReadingRecord reading;
    return RunKelvarin(argc, argv, reading, LineCounting::kInChild);
}

int RunKelvarin(int argc, const char* const* argv, ReadingRecord& reading, LineCounting counting) {
    TypedPath.length = 0;
    ResetPacedLoader(ThePacedText);
    WordsPerMinute = 0;
    PaceUnit = 0;
    reading = ReadingRecord{};
    RunRecord run(reading);
    run.end.counting = counting;
    switch (ReadCommandLine(argc, argv, reading.options)) {
    case CommandLineVerdict::Answered: return AnswerHelpOrVersion(reading.options.ask);
    case CommandLineVerdict::Refused: return kUsageExitCode;
    case CommandLineVerdict::Run: break;
    }
    if (reading.options.completeBooks) return PrintBookNames(reading.options.rememberPositions);
    ExportFormat exportFormat;
    if (ExportFormatOfWord(reading.options.exportFormat, exportFormat))
        return ExportLog(exportFormat, reading.options.rememberPositions);
    if (!reading.options.mergeFile.empty())
        return MergeLogCommand(reading.options.mergeFile, reading.options.rememberPositions);
    if (reading.options.history)
        return ShowHistory(reading.options.fileGiven ? reading.options.file : "",
                           reading.options.effective, reading.options.rememberPositions);
    if (reading.options.toc) return ShowTableOfContents(reading.options.file, reading.options.wrap);
    ApplyOptions(run, argc > 0 ? argv[0] : nullptr);
    try {
        RunMainSequence(run);
    } catch (const ProgramStop& stop) {
        CloseConsole();
        CloseReadingLog(run.log);
        // A display that showed a line is recorded however it ended; after
        // Ctrl-C, or a signal that asked the program to end, it is told in
        // one line.
        bool broken =
            (stop.exitCode == kBreakExitCode || stop.signal != 0) && reading.shown.linesShown > 0;
        if (stop.exitCode == 0 && run.testEnded) EndOfTest(reading, ThePacedText, run.end);
        if ((stop.exitCode == 0 && run.displayEnded) || broken)
            EndOfReading(reading, ThePacedText, run.end, broken, run.recorded);
        return stop.exitCode;
    }
    return 0;
}
