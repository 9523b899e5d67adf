#include "app/main_sequence.h"

#include <cstdio>
#include <unistd.h>

#include "app/options.h"
#include "app/positions.h"
#include "app/summary.h"
#include "app/title.h"
#include "app/usage.h"
#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/paced_display.h"
#include "pacing/paced_loader.h"
#include "runtime/file_identity.h"
#include "runtime/runtime.h"
#include "viewer/text_viewer.h"

PathText TypedPath;
PacedText ThePacedText;

bool QuickStartAsked() {
    return FirstTwoWordsInclude("Q");
}

namespace {

// What the run learns about the text beside the PacedText, for the summary
// and the remembered position.
struct RunRecord {
    bool displayEnded = false; // the pacing display returned: a summary is due
    bool identified = false;   // the text is a regular file opened by name
    FileIdentity identity;
    std::string positionFile; // "" when positions are neither read nor kept
    std::vector<PositionEntry> positions;
    std::string note; // a line about --resume for the summary
};
RunRecord Run;

void WriteWarning(const std::string& warning) {
    if (warning.empty()) return;
    std::fprintf(stderr, "%s\n", warning.c_str());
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
    AssignText(TypedPath, TextOf(typed));
}

bool NamedOnCommandLine() {
    return Options.fileGiven && Options.file != "-";
}

// The text as the reader named it, for the summary.
std::string TextName() {
    return Options.fileGiven ? Options.file : std::string(TextOf(TypedPath));
}

// With --resume: the line and the rate where the last run on this file
// ended, unless the file changed since.
void ApplyRememberedPosition() {
    if (!Run.identified) {
        Run.note =
            "kelvarin: the standard input has no remembered position; it started from line 1";
        return;
    }
    const PositionEntry* entry = FindPosition(Run.positions, Run.identity.path);
    if (entry == nullptr) {
        Run.note =
            "kelvarin: no position is remembered for " + TextName() + "; it started from line 1";
        return;
    }
    if (Options.rate == 0) GivenRate = entry->rate;
    if (entry->file.size != Run.identity.size ||
        entry->file.changedSec != Run.identity.changedSec ||
        entry->file.changedNsec != Run.identity.changedNsec) {
        Run.note =
            "kelvarin: " + TextName() + " has changed since the last run; it started from line 1";
        return;
    }
    FirstPacedLine = entry->nextLine;
}

void RunMainSequence() {
    OpenConsole();
    ClearWindow();
    if (!QuickStartAsked()) {
        PlayTitle();
        ViewTextFile("KELVARIN.DOC", 22);
    }
    if (!Options.fileGiven) {
        AskForTextPath();
        StartLoading(TypedPath, ThePacedText);
    } else if (Options.file == "-") {
        StartLoading(PathText{}, ThePacedText);
    } else {
        StartLoadingNamed(Options.file, ThePacedText);
    }
    Run.identified = IdentifyTextFile(PacedFile, Run.identity);
    if (Options.resume) ApplyRememberedPosition();
    ReadPacedLines(ThePacedText);
    RunPacedDisplay(ThePacedText);
    // The summary goes below the screen, after the terminal is given back;
    // written elsewhere, it leaves the screen as the classic end does.
    CheckBreak();
    if (isatty(1)) CloseConsoleBelowScreen();
    Run.displayEnded = true;
    StopProgram(0);
}

ReadingSummary SummaryOfRun() {
    ReadingSummary s;
    s.standardInput = Options.fileGiven ? Options.file == "-" : TypedPath.length == 0;
    s.name = TextName();
    s.firstLine = FirstPacedLine;
    s.linesShown = LinesShown;
    s.pacedMs = PacedMs;
    s.startRate = WordsPerMinute;
    s.endPaceUnit = PaceUnit;
    s.textRemains = LinesShown < ThePacedText.LineCount || TextLeftUnread;
    s.cutLines = CutLineCount;
    s.wrap = WrapLongLines;
    s.constantPace = FirstTwoWordsInclude("NO");
    s.commandFile = NamedOnCommandLine() || !Run.identified ? TextName() : Run.identity.path;
    s.note = Run.note;
    return s;
}

// After the display: the summary on the standard output, and the position
// kept for --resume.
void EndOfReading() {
    ReadingSummary summary = SummaryOfRun();
    std::string text = SummaryText(summary);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (!Run.identified || !Options.rememberPositions || Run.positionFile.empty()) return;
    PositionEntry entry;
    entry.file = Run.identity;
    // A text read to its end is read from the start next time.
    entry.nextLine = summary.textRemains ? summary.firstLine + summary.linesShown : 1;
    entry.rate = RateToGoOnWith(summary);
    WriteWarning(RecordPosition(Run.positionFile, entry));
}

// Sets the loader and the display from the options, and reads the positions
// for --resume, before the terminal is touched, so that a warning is seen.
void ApplyOptions() {
    GivenRate = Options.rate;
    FirstPacedLine = Options.fromLine > 0 ? Options.fromLine : 1;
    WrapLongLines = Options.wrap;
    if (!Options.resume && !Options.rememberPositions) return;
    Run.positionFile = PositionFilePath();
    if (Run.positionFile.empty()) {
        WriteWarning("kelvarin: warning: no home folder to keep positions in");
        return;
    }
    if (!Options.resume) return;
    std::string warning;
    Run.positions = ReadPositions(Run.positionFile, true, warning);
    WriteWarning(warning);
}

} // namespace

int RunKelvarin(int argc, const char* const* argv) {
    TypedPath.length = 0;
    ResetPacedLoader(ThePacedText);
    ResetTextViewer();
    WordsPerMinute = 0;
    PaceUnit = 0;
    GivenRate = 0;
    LinesShown = 0;
    PacedMs = 0;
    Run = RunRecord{};
    SetCommandLine(argc, argv);
    switch (ReadCommandLine(argc, argv)) {
    case CommandLineVerdict::Answered: return AnswerHelpOrVersion();
    case CommandLineVerdict::Refused: return kUsageExitCode;
    case CommandLineVerdict::Run: break;
    }
    ApplyOptions();
    try {
        RunMainSequence();
    } catch (const ProgramStop& stop) {
        CloseConsole();
        if (stop.exitCode == 0 && Run.displayEnded) EndOfReading();
        return stop.exitCode;
    }
    return 0;
}
