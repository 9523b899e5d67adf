// The pacing display: the rate prompt, the start screen, then page after page
// of lines. Between the lines of a page and between pages it only looks at the
// keyboard (KeyWaiting) and writes nothing else; the console presents each
// line before its delay, so a line appears exactly when its time starts.
#include "pacing/paced_display.h"

#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "runtime/runtime.h"

std::int16_t WordsPerMinute = 0;
std::int32_t PaceUnit = 0;
std::int16_t GivenRate = 0;
std::int16_t LinesShown = 0;
std::int64_t PacedMs = 0;

namespace {

constexpr int kPageRows = 23; // row 24 is never written, row 25 holds the page-end message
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

bool ConstantPaceAsked() {
    return FirstTwoWordsInclude("NO");
}

// Shows line `index` alone on screen row `row` for its time, then blanks the
// row. The line's characters are shown as their glyphs, control codes too.
void ShowLine(const PacedText& text, int index, int row) {
    SetWindow(1, row, kScreenColumns, row);
    WriteTextAsGlyphs(TextOf(text.Lines[index]));
    std::int32_t time = LineTimeMs(PaceUnit, text.Lengths[index]);
    DelayMs(static_cast<unsigned>(time));
    PacedMs += time;
    LinesShown = std::int16_t(index);
    ClearWindow();
}

// The message at the foot of the screen after a page, held for two pace units.
void ShowPageEnd() {
    SetWindow(5, 25, 79, 25);
    WriteText("==> GO TO TOP OF SCREEN");
    DelayMs(static_cast<unsigned>(PaceUnit * 2));
    PacedMs += PaceUnit * 2;
}

void ShowPages(const PacedText& text) {
    std::int16_t index = 1;
    while (index <= text.LineCount && !KeyWaiting()) {
        std::int16_t row = 1;
        while (row <= kPageRows && index <= text.LineCount && !KeyWaiting()) {
            ShowLine(text, index, row);
            index++;
            row++;
        }
        ShowPageEnd();
        if (!ConstantPaceAsked()) PaceUnit -= PaceUnit / 25;
        SetWindow(1, 1, kScreenColumns, kScreenRows);
        ClearWindow();
    }
}

} // namespace

void RunPacedDisplay(const PacedText& text) {
    LinesShown = 0;
    PacedMs = 0;
    if (GivenRate >= kLowestRate && GivenRate <= kHighestRate) {
        WordsPerMinute = GivenRate;
    } else {
        AskForRate();
    }
    WaitForStartKey();
    PaceUnit = 180000 / WordsPerMinute;
    ShowPages(text);
}
