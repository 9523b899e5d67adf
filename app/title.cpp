#include "app/title.h"

#include <cstdint>
#include <string>

#include "console/console.h"
#include "pacing/headings.h"

namespace {

constexpr int kRed = 4;
constexpr int kTitleRow = 10;
constexpr int kCreditRow = 14;
constexpr int kStepToneMs = 50;
constexpr int kPauseMs = 1000;

// The credit line with a blank on each side, so that it sweeps like the title.
constexpr std::size_t kCreditTextLength = CreditLine.size() + 2;
static_assert(kCreditTextLength <= 77, "the credit text must fit the sweep");

// A full-width bar of blanks in the current colours on one row.
void DrawBar(int row) {
    SetWindow(1, row, 80, row);
    ClearWindow();
}

} // namespace

void SweepText(const TitleText& text, int row, int baseHz, int hzPerStep) {
    const std::int16_t h = std::int16_t(text.length / 2);
    for (std::int16_t i = 1; i <= h; i++) {
        MoveCursor(39 - i, row);
        int first = h - i == 0 ? 1 : h - i; // counted from 1
        WriteText(TextOf(text).substr(std::size_t(first - 1), std::size_t(2 * i)));
        StartTone(unsigned(baseHz + hzPerStep * i));
        DelayMs(kStepToneMs);
        StopTone();
    }
}

void PlayTitle() {
    TitleText title;
    AssignText(title, kTitleText);
    TitleText credit;
    AssignText(credit, std::string(" ") + std::string(CreditLine) + " ");

    ClearWindow();
    SetTextColor(kRed);
    SweepText(title, kTitleRow, 880, -20);
    SweepText(credit, kCreditRow, 440, 30);
    DelayMs(kPauseMs);

    ReverseVideo();
    DelayMs(kPauseMs);
    DrawBar(7);
    DrawBar(17);
    SetWindow(1, 1, 80, 25);
    MoveCursor(25, 24);
    WriteText(kTitlePrompt);
    NextKeyCode(); // any key; its code is not looked at

    RestoreNormalVideo();
    ClearWindow();
}
