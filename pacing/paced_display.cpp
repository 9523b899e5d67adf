// The pacing display: the rate prompt, the start screen, then page after page
// of lines. Between the lines of a page and between pages it only looks at the
// keyboard (KeyWaiting) and writes nothing else; the console presents each
// line before its delay, so a line appears exactly when its time starts.
#include "pacing/paced_display.h"

#include "console/console.h"
#include "pacing/bottom_row.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "pacing/progress.h"
#include "pacing/steered_pages.h"
#include "runtime/runtime.h"

std::int16_t WordsPerMinute = 0;
std::int32_t PaceUnit = 0;

namespace {

constexpr int kLowestRate = 100;
constexpr int kHighestRate = 2000;

// Asks until a rate from 100 to 2000 is typed and keeps it in WordsPerMinute.
void AskForRate() {
    for (;;) {
        ClearWindow();
        MoveCursor(10, 10);
        WriteText("Words per minute for pacing: ");
        TypedNumber typed = ReadTypedNumber();
        if (typed.resultCode == 0 && typed.value >= kLowestRate && typed.value <= kHighestRate) {
            WordsPerMinute = typed.value;
            return;
        }
        MoveCursor(12, 12);
        WriteText("Must be a NUMBER between 100 and 2000.");
        MoveCursor(12, 14);
        WriteText("Don't use capital O for zero.");
        MoveCursor(12, 16);
        WriteText("Hit the space bar and then enter a number.");
        NextKeyCode();
    }
}

// The headings and the two sentences; any key starts the display.
void WaitForStartKey() {
    ClearWindow();
    WriteHeading(19, BannerTitle);
    WriteHeading(20, CreditLine);
    MoveCursor(10, 8);
    WriteLine("When you tap the space bar, the display will begin.");
    MoveCursor(10, 10);
    WriteLine("You may stop at any time by hitting the space bar again.");
    NextKeyCode();
    ClearWindow();
}

// Shows line `index` alone on screen row `row` for its time, then blanks the
// row. The line's characters are shown as their glyphs, control codes too.
// The report counts the line as shown once its time has run.
void ShowLine(const PacedText& text, int index, int row, DisplayReport& report) {
    SetWindow(1, row, kScreenColumns, row);
    WriteTextAsGlyphs(TextOf(text.Lines[index]));
    std::int32_t time = LineTimeMs(PaceUnit, text.Lengths[index]);
    DelayMs(static_cast<unsigned>(time));
    report.pacedMs += time;
    report.linesShown = std::int16_t(index);
    report.lastLinePaceUnit = PaceUnit;
    ClearWindow();
}

// The message at the foot of the screen after a page, held for two pace units;
// with the progress asked for, the progress at the row's right end, the time
// left at the pace of the page to come.
void ShowPageEnd(const PacedText& text, const DisplaySettings& settings, DisplayReport& report) {
    if (settings.progress) {
        std::int32_t unitToCome = settings.constantPace ? PaceUnit : NextPageUnit(PaceUnit);
        WriteBottomRow(kPageEndMessage,
                       ProgressText(ProgressAt(text, report.linesShown, true, unitToCome)));
    } else {
        SetWindow(5, 25, 79, 25);
        WriteText(kPageEndMessage);
    }
    DelayMs(static_cast<unsigned>(PageEndTimeMs(PaceUnit)));
    report.pacedMs += PageEndTimeMs(PaceUnit);
}

void ShowPages(const PacedText& text, const DisplaySettings& settings, DisplayReport& report) {
    std::int16_t index = 1;
    while (index <= text.LineCount && !KeyWaiting()) {
        std::int16_t row = 1;
        while (row <= kPageRows && index <= text.LineCount && !KeyWaiting()) {
            ShowLine(text, index, row, report);
            index++;
            row++;
        }
        ShowPageEnd(text, settings, report);
        if (!settings.constantPace) PaceUnit = NextPageUnit(PaceUnit);
        SetWindow(1, 1, kScreenColumns, kScreenRows);
        ClearWindow();
    }
}

} // namespace

void RunPacedDisplay(const PacedText& text, const DisplaySettings& settings,
                     DisplayReport& report) {
    report = DisplayReport{};
    if (settings.givenRate >= kLowestRate && settings.givenRate <= kHighestRate) {
        WordsPerMinute = settings.givenRate;
    } else {
        AskForRate();
    }
    report.startRate = WordsPerMinute;
    WaitForStartKey();
    PaceUnit = PaceUnitOfRate(WordsPerMinute);
    if (settings.steeringKeys)
        ShowSteeredPages(text, settings, report);
    else
        ShowPages(text, settings, report);
}
