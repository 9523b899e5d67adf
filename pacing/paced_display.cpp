// The pacing display: the rate prompt, the start screen, then page after page
// of lines under the key policy the settings ask for (paced_pages.h). The
// console presents each line before its wait, so a line appears exactly when
// its time starts.
#include "pacing/paced_display.h"

#include "console/console.h"
#include "pacing/headings.h"
#include "pacing/line_time.h"
#include "pacing/paced_pages.h"
#include "pacing/progress.h"
#include "runtime/runtime.h"
#include "text/grouped_number.h"

std::int16_t WordsPerMinute = 0;
std::int32_t PaceUnit = 0;

namespace {

// Asks until a rate from 100 to 2000 is typed and keeps it in WordsPerMinute.
void AskForRate() {
    for (;;) {
        ClearWindow();
        MoveCursor(10, 10);
        WriteText("Words per minute for pacing: ");
        TypedNumber typed = ReadTypedNumber();
        if (typed.resultCode == 0 && RateWithinBounds(typed.value)) {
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

// "Going on at line 92 of 3,935 (2 %), at 300 words a minute."
std::string GoingOnSentence(const DisplaySettings& settings, std::int32_t paceUnit) {
    std::string sentence = "Going on at line " + GroupedNumberText(settings.resumeLine);
    if (settings.bookLines > 0)
        sentence += " of " + GroupedNumberText(settings.bookLines) + " (" +
                    std::to_string(ProgressOfBook({.lineRead = settings.resumeLine - 1,
                                                   .bookLines = settings.bookLines})
                                       .percent) +
                    " %)";
    return sentence + ", at " + GroupedNumberText(RateOfPaceUnit(paceUnit)) + " words a minute.";
}

// The headings and the two sentences (with --keys the second tells the
// keys), and with --resume where it goes on; any key starts the display.
void WaitForStartKey(const DisplaySettings& settings, std::int32_t paceUnit) {
    ClearWindow();
    WriteHeading(19, BannerTitle);
    WriteHeading(20, CreditLine);
    MoveCursor(10, 8);
    WriteLine("When you tap the space bar, the display will begin.");
    MoveCursor(10, 10);
    WriteLine(settings.steeringKeys ? "Space pauses, q stops, Up and Down change the speed."
                                    : "You may stop at any time by hitting the space bar again.");
    if (settings.resumeLine > 0) {
        MoveCursor(10, 12);
        WriteLine(GoingOnSentence(settings, paceUnit));
    }
    NextKeyCode();
    ClearWindow();
}

} // namespace

void RunPacedDisplay(const PacedText& text, const DisplaySettings& settings,
                     DisplayReport& report) {
    report = DisplayReport{};
    // A pace given goes on exactly, past 2000 words a minute too.
    bool paceGiven = settings.givenPaceUnit > 0;
    if (paceGiven) {
        WordsPerMinute = std::int16_t(ClampedRate(RateOfPaceUnit(settings.givenPaceUnit)));
    } else if (RateWithinBounds(settings.givenRate)) {
        WordsPerMinute = settings.givenRate;
    } else {
        AskForRate();
    }
    report.startRate =
        paceGiven ? std::int16_t(RateOfPaceUnit(settings.givenPaceUnit)) : WordsPerMinute;
    std::int32_t paceUnit = paceGiven ? settings.givenPaceUnit : PaceUnitOfRate(WordsPerMinute);
    WaitForStartKey(settings, paceUnit);
    PaceUnit = paceUnit;
    ShowPacedPages(text, settings,
                   settings.steeringKeys ? KeyPolicy::kSteering : KeyPolicy::kClassic, report);
}
