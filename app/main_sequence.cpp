#include "app/main_sequence.h"

#include "app/title.h"
#include "app/usage.h"
#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/paced_display.h"
#include "pacing/paced_loader.h"
#include "runtime/runtime.h"
#include "viewer/text_viewer.h"

PathText TypedPath;
PacedText ThePacedText;

bool QuickStartAsked() {
    return FirstTwoWordsInclude("Q");
}

namespace {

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

void RunMainSequence() {
    OpenConsole();
    ClearWindow();
    if (!QuickStartAsked()) {
        PlayTitle();
        ViewTextFile("KELVARIN.DOC", 22);
    }
    AskForTextPath();
    LoadPacedFile(TypedPath, ThePacedText);
    RunPacedDisplay(ThePacedText);
    StopProgram(0);
}

} // namespace

int RunKelvarin(int argc, const char* const* argv) {
    TypedPath.length = 0;
    ResetPacedLoader(ThePacedText);
    ResetTextViewer();
    WordsPerMinute = 0;
    PaceUnit = 0;
    SetCommandLine(argc, argv);
    if (AnswerHelpOrVersion()) return 0;
    try {
        RunMainSequence();
    } catch (const ProgramStop& stop) {
        CloseConsole();
        return stop.exitCode;
    }
    return 0;
}
