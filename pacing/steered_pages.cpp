// Each line and page end is held until its deadline on the pace clock while
// the keys are read as they come. What a key cuts short ends at that moment,
// and the next deadline counts from there; what runs its time ends at its
// deadline, and the next counts from that, so that the time spent writing
// between them never adds up.
#include "pacing/steered_pages.h"

#include <string>

#include "console/console.h"
#include "pacing/bottom_row.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "pacing/progress.h"
#include "pacing/rate_steps.h"
#include "pacing/steering_keys.h"

namespace {

constexpr std::string_view kPausedMessage = "==> PAUSED: SPACE GOES ON, Q STOPS";
constexpr long long kUsPerMs = 1000;
constexpr long long kRateShownUs = 1000 * kUsPerMs; // a new rate stays on the bottom row

// The state of the steered pages, passed from routine to routine.
struct Steered {
    const PacedText& text;
    bool constantPace;
    bool progress;
    long long deadline = -1;  // pace clock: when the item on the screen ends; -1 before the first
    long long cutShortBy = 0; // µs of its time an item ended early by
    long long rateShownUntil = 0; // pace clock: when the rate message goes; 0 when none shows
    int lineShown = 0;            // the line on the screen, or the last one shown
    bool atPageEnd = false;
    int pagesSpedUp = 0; // pages whose end has brought the speed-up
    long long pacedUs = 0;
    DisplayReport& report;
};

enum class HoldEnd { kTimeOver, kSkipped, kPreviousLine, kPageStart, kStop };

// PaceUnit of what follows the page end now shown: after the speed-up, unless
// NO was given or the page has already brought it.
std::int32_t UnitToCome(const Steered& s) {
    if (s.atPageEnd && !s.constantPace && PageOfLine(s.lineShown) > s.pagesSpedUp)
        return NextPageUnit(PaceUnit);
    return PaceUnit;
}

void DrawBottomRow(Steered& s, bool paused) {
    std::string message;
    if (paused)
        message = kPausedMessage;
    else if (s.rateShownUntil > 0)
        message = "==> " + std::to_string(RateOfPaceUnit(PaceUnit)) + " WORDS A MINUTE";
    else if (s.atPageEnd)
        message = kPageEndMessage;
    std::string progress;
    if (s.progress && (paused || s.atPageEnd))
        progress = ProgressText(ProgressAt(s.text, s.lineShown, s.atPageEnd, UnitToCome(s)));
    WriteBottomRow(message, progress);
}

// The next key's codes: a character's, or 0 and a scan code.
Steering ReadSteeringKey() {
    int code = NextKeyCode();
    int scanCode = code == 0 ? NextKeyCode() : 0;
    return SteeringOf(code, scanCode);
}

// Paused: the bottom row says so until Space goes on or a stop key ends the
// display; other keys do nothing. Gives when Space came on the pace clock,
// or -1 for a stop.
long long StayPaused(Steered& s) {
    DrawBottomRow(s, true);
    for (;;) {
        Steering key = ReadSteeringKey();
        if (key == Steering::kStop) return -1;
        if (key == Steering::kPause) break;
    }
    long long resumedAt = PaceClockUs();
    if (s.rateShownUntil > 0 && resumedAt >= s.rateShownUntil) s.rateShownUntil = 0;
    DrawBottomRow(s, false);
    return resumedAt;
}

void ChangeRate(Steered& s, std::int32_t paceUnit, long long now) {
    PaceUnit = paceUnit;
    s.rateShownUntil = now + kRateShownUs;
    DrawBottomRow(s, false);
}

// Ends the item on the screen at `now`, before its deadline.
HoldEnd CutShort(Steered& s, long long now, HoldEnd end) {
    s.cutShortBy = s.deadline > now ? s.deadline - now : 0;
    if (s.deadline > now) s.deadline = now;
    return end;
}

// Holds the item on the screen until s.deadline, acting on the keys.
HoldEnd HoldUntilDeadline(Steered& s) {
    s.cutShortBy = 0;
    for (;;) {
        long long until = s.deadline;
        if (s.rateShownUntil > 0 && s.rateShownUntil < until) until = s.rateShownUntil;
        WaitUntilOrKey(until);
        long long now = PaceClockUs();
        if (s.rateShownUntil > 0 && now >= s.rateShownUntil) {
            s.rateShownUntil = 0;
            DrawBottomRow(s, false);
        }
        if (!KeyWaiting()) {
            if (now >= s.deadline) return HoldEnd::kTimeOver;
            continue;
        }
        switch (ReadSteeringKey()) {
        case Steering::kPause: {
            long long left = s.deadline > now ? s.deadline - now : 0;
            long long resumedAt = StayPaused(s);
            if (resumedAt < 0) return CutShort(s, s.deadline - left, HoldEnd::kStop);
            s.deadline = resumedAt + left;
            break;
        }
        case Steering::kFaster: ChangeRate(s, FasterPaceUnit(PaceUnit), now); break;
        case Steering::kSlower: ChangeRate(s, SlowerPaceUnit(PaceUnit), now); break;
        case Steering::kSkip: return CutShort(s, now, HoldEnd::kSkipped);
        case Steering::kPreviousLine: return CutShort(s, now, HoldEnd::kPreviousLine);
        case Steering::kPageStart: return CutShort(s, now, HoldEnd::kPageStart);
        case Steering::kStop: return CutShort(s, now, HoldEnd::kStop);
        case Steering::kNothing: break;
        }
    }
}

// Holds what the screen shows for `ms`, from the end of the item before (the
// first item from when it is shown), and counts the time it stood.
HoldEnd HoldFor(Steered& s, std::int32_t ms) {
    if (s.deadline < 0) {
        PresentConsole();
        s.deadline = PaceClockUs();
    }
    s.deadline += ms * kUsPerMs;
    HoldEnd end = HoldUntilDeadline(s);
    s.pacedUs += ms * kUsPerMs - s.cutShortBy;
    s.report.pacedMs = s.pacedUs / kUsPerMs;
    return end;
}

int FirstLineOfPage(int page) {
    return (page - 1) * kPageRows + 1;
}

// Shows line `index` on its row for its time; gives what ended it.
HoldEnd ShowLine(Steered& s, int index) {
    int row = (index - 1) % kPageRows + 1;
    SetWindow(1, row, kScreenColumns, row);
    WriteTextAsGlyphs(TextOf(s.text.Lines[index]));
    s.lineShown = index;
    s.report.linesShown = std::int16_t(index);
    s.report.lastLinePaceUnit = PaceUnit;
    HoldEnd end = HoldFor(s, LineTimeMs(PaceUnit, s.text.Lengths[index]));
    ClearWindow();
    return end;
}

// The page-end message after line `index`, the page's last, for its time;
// then the speed-up, once for each page, and the screen cleared.
HoldEnd ShowPageEnd(Steered& s, int index) {
    s.atPageEnd = true;
    DrawBottomRow(s, false);
    HoldEnd end = HoldFor(s, PageEndTimeMs(PaceUnit));
    std::int32_t unit = UnitToCome(s);
    if (PageOfLine(index) > s.pagesSpedUp) s.pagesSpedUp = PageOfLine(index);
    PaceUnit = unit;
    s.atPageEnd = false;
    s.rateShownUntil = 0;
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
    return end;
}

// The line that follows line `index` after `end`, or 0 when the display ends.
int NextLine(const Steered& s, int index, HoldEnd end, bool atPageEnd) {
    int first = FirstLineOfPage(PageOfLine(index));
    switch (end) {
    case HoldEnd::kStop: return 0;
    case HoldEnd::kPreviousLine: return atPageEnd ? index : index > 1 ? index - 1 : 1;
    case HoldEnd::kPageStart:
        // At the page end the page just read starts again.
        if (atPageEnd || index != first || first == 1) return first;
        return FirstLineOfPage(PageOfLine(index) - 1);
    case HoldEnd::kTimeOver:
    case HoldEnd::kSkipped: break;
    }
    return index + 1 <= s.text.LineCount ? index + 1 : 0;
}

} // namespace

void ShowSteeredPages(const PacedText& text, const DisplaySettings& settings,
                      DisplayReport& report) {
    Steered s{.text = text,
              .constantPace = settings.constantPace,
              .progress = settings.progress,
              .report = report};
    int index = text.LineCount > 0 ? 1 : 0;
    while (index > 0) {
        HoldEnd end = ShowLine(s, index);
        bool pageDone = (index - 1) % kPageRows + 1 == kPageRows || index == text.LineCount;
        if (end == HoldEnd::kTimeOver || end == HoldEnd::kSkipped) {
            if (pageDone) {
                end = ShowPageEnd(s, index);
                index = NextLine(s, index, end, true);
                continue;
            }
        }
        index = NextLine(s, index, end, false);
    }
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
}
