#include "app/main_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/options.h"
#include "app/positions.h"
#include "app/summary.h"
#include "app/title.h"
#include "app/usage.h"
#include "console/console.h"
#include "console/line_editor.h"
#include "pacing/headings.h"
#include "pacing/paced_display.h"
#include "pacing/paced_loader.h"
#include "runtime/file_identity.h"
#include "runtime/home_path.h"
#include "runtime/runtime.h"
#include "text/terminal_safe_name.h"
#include "viewer/text_viewer.h"

PathText TypedPath;
PacedText ThePacedText;

namespace {

// What the run learns about the text beside the PacedText, for the summary
// and the remembered position.
struct RunRecord {
    explicit RunRecord(ReadingRecord& r) : reading(r) {}
    ReadingRecord& reading;
    bool displayEnded = false; // the pacing display returned: a summary is due
    bool identified = false;   // the text is a regular file opened by name
    FileIdentity identity;
    std::string positionFile; // "" when positions are neither read nor kept
    std::vector<PositionEntry> positions;
    std::string note; // a line about --resume for the summary
};

void WriteWarning(const std::string& warning) {
    if (warning.empty()) return;
    std::fprintf(stderr, "%s\n", NameSafeForTerminal(warning).c_str());
    std::fflush(stderr);
}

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

// With --resume: the line and the rate where the last run on this file
// ended, unless the file changed since.
void ApplyRememberedPosition(RunRecord& run) {
    ReadingRecord& reading = run.reading;
    if (!run.identified) {
        run.note =
            "kelvarin: the standard input has no remembered position; it started from line 1";
        return;
    }
    const PositionEntry* entry = FindPosition(run.positions, run.identity.path);
    std::string name = TextName(reading.options);
    if (entry == nullptr) {
        run.note = "kelvarin: no position is remembered for " + name + "; it started from line 1";
        return;
    }
    if (reading.options.rate == 0) reading.displaySettings.givenRate = entry->rate;
    if (entry->file.size != run.identity.size ||
        entry->file.changedSec != run.identity.changedSec ||
        entry->file.changedNsec != run.identity.changedNsec) {
        run.note = "kelvarin: " + name + " has changed since the last run; it started from line 1";
        return;
    }
    reading.loadSettings.firstLine = entry->nextLine;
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
    run.identified = IdentifyTextFile(PacedFile, run.identity);
    if (options.resume) ApplyRememberedPosition(run);
    ReadPacedLines(ThePacedText, reading.loadSettings, reading.loaded);
    RunPacedDisplay(ThePacedText, reading.displaySettings, reading.shown);
    // The summary goes below the screen, after the terminal is given back;
    // written elsewhere, it leaves the screen as the classic end does.
    CheckBreak();
    if (isatty(1)) CloseConsoleBelowScreen();
    run.displayEnded = true;
    StopProgram(0);
}

ReadingSummary SummaryOfRun(const RunRecord& run) {
    const ReadingRecord& reading = run.reading;
    const ProgramOptions& options = reading.options;
    ReadingSummary s;
    s.standardInput = options.fileGiven ? options.file == "-" : TypedPath.length == 0;
    s.name = TextName(options);
    s.title = reading.loaded.title;
    s.warnings = reading.loaded.warnings;
    s.warningCount = reading.loaded.warningCount;
    s.firstLine = reading.loadSettings.firstLine;
    s.linesShown = reading.shown.linesShown;
    s.pacedMs = reading.shown.pacedMs;
    s.startRate = reading.shown.startRate;
    // With the steering keys, the rate in force on the last line shown: a
    // key may have ended the display at any line.
    s.endPaceUnit =
        reading.displaySettings.steeringKeys ? reading.shown.lastLinePaceUnit : PaceUnit;
    s.textRemains =
        reading.shown.linesShown < ThePacedText.LineCount || reading.loaded.textLeftUnread;
    s.cutLines = reading.loaded.cutLines;
    s.wrap = reading.loadSettings.wrap;
    s.constantPace = reading.displaySettings.constantPace;
    s.steeringKeys = reading.displaySettings.steeringKeys;
    s.progress = reading.displaySettings.progress;
    s.commandFile =
        NamedOnCommandLine(options) || !run.identified ? TextName(options) : run.identity.path;
    s.note = run.note;
    return s;
}

// After the display: the summary on the standard output, and the position
// kept for --resume.
void EndOfReading(const RunRecord& run) {
    ReadingSummary summary = SummaryOfRun(run);
    std::string text = SummaryText(summary);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!run.identified || !run.reading.options.rememberPositions || run.positionFile.empty())
        return;
    PositionEntry entry;
    entry.file = run.identity;
    // A text read to its end is read from the start next time.
    entry.nextLine = summary.textRemains ? summary.firstLine + summary.linesShown : 1;
    entry.rate = RateToGoOnWith(summary);
    WriteWarning(RecordPosition(run.positionFile, entry));
}

// Sets the loader and the display from the options, and reads the positions
// for --resume, before the terminal is touched, so that a warning is seen.
void ApplyOptions(RunRecord& run) {
    ReadingRecord& reading = run.reading;
    const ProgramOptions& options = reading.options;
    reading.displaySettings.givenRate = options.rate;
    reading.displaySettings.constantPace = options.constantPace;
    reading.displaySettings.steeringKeys = options.steeringKeys;
    reading.displaySettings.progress = options.progress;
    reading.loadSettings.firstLine = options.fromLine > 0 ? options.fromLine : 1;
    reading.loadSettings.wrap = options.wrap;
    if (!options.resume && !options.rememberPositions) return;
    run.positionFile = PositionFilePath();
    if (run.positionFile.empty()) {
        WriteWarning("kelvarin: warning: no home folder to keep positions in");
        return;
    }
    if (!options.resume) return;
    std::string warning;
    run.positions = ReadPositions(run.positionFile, true, warning);
    WriteWarning(warning);
}

} // namespace

int RunKelvarin(int argc, const char* const* argv) {
    ReadingRecord reading;
    return RunKelvarin(argc, argv, reading);
}

int RunKelvarin(int argc, const char* const* argv, ReadingRecord& reading) {
    TypedPath.length = 0;
    ResetPacedLoader(ThePacedText);
    WordsPerMinute = 0;
    PaceUnit = 0;
    reading = ReadingRecord{};
    RunRecord run(reading);
    switch (ReadCommandLine(argc, argv, reading.options)) {
    case CommandLineVerdict::Answered: return AnswerHelpOrVersion(reading.options.ask);
    case CommandLineVerdict::Refused: return kUsageExitCode;
    case CommandLineVerdict::Run: break;
    }
    ApplyOptions(run);
    try {
        RunMainSequence(run);
    } catch (const ProgramStop& stop) {
        CloseConsole();
        if (stop.exitCode == 0 && run.displayEnded) EndOfReading(run);
        return stop.exitCode;
    }
    return 0;
}
