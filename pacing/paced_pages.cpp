// One deadline loop for the pages, whatever the key policy. Each item (a line
// or a page end) gets a deadline on the pace clock: the first from when it is
// shown, every other from the end of the one before. The classic policy waits
// for it with the console's delay, which looks at no key and, chained to the
// delay before it, ends at that same deadline; then a key waiting ends the
// display. The steering policy waits for it while the keys are read as they
// come: what a key cuts short ends at that moment, and the next deadline
// counts from there.
#include "pacing/paced_pages.h"

#include <string>

#include "console/console.h"
#include "pacing/bottom_row.h"
#include "pacing/chapters.h"
#include "pacing/comprehension_checks.h"
#include "pacing/line_blocks.h"
#include "pacing/line_time.h"
#include "pacing/paced_words.h"
#include "pacing/progress.h"
#include "pacing/rate_steps.h"
#include "pacing/steering_keys.h"
#include "text/host_text.h"

namespace {

constexpr std::string_view kPausedMessage = "==> PAUSED: SPACE GOES ON, Q STOPS";
constexpr long long kUsPerMs = 1000;
constexpr long long kRateShownUs = 1000 * kUsPerMs; // a new rate stays on the bottom row

// What became of a line so far: not shown, shown, cut short by a skip, read.
// A line once read stays read.
enum class LineFate : std::uint8_t { kNotShown, kShown, kSkipped, kRead };

// The state of the pages, passed from routine to routine.
struct Pages {
    const PacedText& text;
    KeyPolicy policy;
    bool constantPace;
    bool progress;
    const std::vector<Chapter>* chapters; // for the progress row; none when null
    std::int32_t firstLine;               // the text's line that entry 1 is
    std::int32_t bookLines;               // the book's lines for the progress row; 0 not known
    std::int64_t estimatedLines;          // when not known, an estimate of them; 0 none
    long long deadline = -1;  // pace clock: when the item on the screen ends; -1 before the first
    long long cutShortBy = 0; // µs of its time an item ended early by
    long long rateShownUntil = 0;   // pace clock: when the rate message goes; 0 when none shows
    bool pausedRateChanged = false; // in this pause Up or Down changed the rate
    int lineShown = 0;              // the line on the screen, or the last one shown
    bool atPageEnd = false;
    int pagesSpedUp = 0; // pages whose end has brought the speed-up
    long long pacedUs = 0;
    long long readingUs = 0;                 // the time lines stood on the screen
    int furthestShown = 0;                   // the furthest line shown so far
    LineFate fate[kPacedTableSize + 1] = {}; // what became of each line
    DisplayReport& report;
    PageChecks checks{}; // --check and --adapt
};

// How an item's hold ended. kKeyWaiting is the classic stop: the item had its
// time and a key waits. The rest are the steering keys'.
enum class HoldEnd { kTimeOver, kKeyWaiting, kSkipped, kPreviousLine, kPageStart, kStop };

// The one rule for the unit to come: the PaceUnit of what follows the page
// end now shown, after the speed-up unless NO was given or the page has
// already brought it; elsewhere the PaceUnit now.
std::int32_t UnitToCome(const Pages& s) {
    if (s.atPageEnd && !s.constantPace && PageOfLine(s.lineShown) > s.pagesSpedUp &&
        SpeedUpAllowed(s.checks))
        return NextPageUnit(PaceUnit);
    return PaceUnit;
}

// The columns the progress has beside a message `messageColumns` wide (from
// column 5, two blanks between them, ending at column 79).
int RoomBesideMessage(int messageColumns) {
    return kScreenColumns - 1 - 4 - (messageColumns > 0 ? messageColumns + 2 : 0);
}

// `progress` with the name of the chapter of the line shown in front, when
// the two fit the row beside a message `messageColumns` wide.
std::string WithChapterName(const Pages& s, std::string progress, int messageColumns) {
    if (s.chapters == nullptr) return progress;
    int at = ChapterOfLine(*s.chapters, s.firstLine + (s.lineShown > 0 ? s.lineShown : 1) - 1);
    if (at < 0) return progress;
    std::string named = (*s.chapters)[std::size_t(at)].title + " \xC2\xB7 " + progress;
    return ColumnsOfText(named) <= RoomBesideMessage(messageColumns) ? named : progress;
}

// The bottom row written whole, its window and cursor kept: the page-end
// message, a pause, a new rate, and the progress.
void DrawBottomRow(Pages& s, bool paused) {
    std::string message;
    if (paused && s.pausedRateChanged)
        message = "==> PAUSED AT " + std::to_string(RateOfPaceUnit(PaceUnit)) + " WORDS A MINUTE";
    else if (paused)
        message = kPausedMessage;
    else if (s.rateShownUntil > 0)
        message = "==> " + std::to_string(RateOfPaceUnit(PaceUnit)) + " WORDS A MINUTE";
    else if (s.atPageEnd)
        message = kPageEndMessage;
    std::string progress;
    if (s.progress && (paused || s.atPageEnd)) {
        ReadingProgress now =
            ProgressOfBook(PlaceInText(s.text, s.firstLine, s.lineShown, s.bookLines,
                                       RateOfPaceUnit(UnitToCome(s)), s.estimatedLines));
        int messageColumns = ColumnsOfText(message);
        progress = WithChapterName(s, ProgressTextWithin(now, RoomBesideMessage(messageColumns)),
                                   messageColumns);
    }
    WriteBottomRow(message, progress);
}

// The page-end message. Classic without the progress, as the display always
// wrote it: in a window of its own from column 5, the cursor after it (its
// row never changes during the wait). Otherwise the bottom row whole.
void DrawPageEnd(Pages& s) {
    if (s.policy == KeyPolicy::kClassic && !s.progress) {
        SetWindow(5, kScreenRows, kScreenColumns - 1, kScreenRows);
        WriteText(kPageEndMessage);
    } else {
        DrawBottomRow(s, false);
    }
}

// The next key's codes: a character's, or 0 and a scan code.
Steering ReadSteeringKey() {
    int code = NextKeyCode();
    int scanCode = code == 0 ? NextKeyCode() : 0;
    return SteeringOf(code, scanCode);
}

// Paused: the bottom row says so until Space goes on or a stop key ends the
// display; Up and Down change the rate and the row shows it beside the pause;
// other keys do nothing. Gives when Space came on the pace clock, or -1 for a
// stop.
long long StayPaused(Pages& s) {
    DrawBottomRow(s, true);
    for (;;) {
        Steering key = ReadSteeringKey();
        if (key == Steering::kStop) return -1;
        if (key == Steering::kPause) break;
        if (key != Steering::kFaster && key != Steering::kSlower) continue;
        PaceUnit = key == Steering::kFaster ? FasterPaceUnit(PaceUnit) : SlowerPaceUnit(PaceUnit);
        s.pausedRateChanged = true;
        DrawBottomRow(s, true);
    }
    s.pausedRateChanged = false;
    long long resumedAt = PaceClockUs();
    if (s.rateShownUntil > 0 && resumedAt >= s.rateShownUntil) s.rateShownUntil = 0;
    DrawBottomRow(s, false);
    return resumedAt;
}

void ChangeRate(Pages& s, std::int32_t paceUnit, long long now) {
    PaceUnit = paceUnit;
    s.rateShownUntil = now + kRateShownUs;
    DrawBottomRow(s, false);
}

// Ends the item on the screen at `now`, before its deadline.
HoldEnd CutShort(Pages& s, long long now, HoldEnd end) {
    s.cutShortBy = s.deadline > now ? s.deadline - now : 0;
    if (s.deadline > now) s.deadline = now;
    return end;
}

// Steering: holds the item on the screen until s.deadline, acting on the keys.
HoldEnd SteerUntilDeadline(Pages& s) {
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

// Holds what the screen shows for `ms`, to its deadline, and counts the time
// it stood. A break stops the program inside the wait, before the count.
HoldEnd HoldFor(Pages& s, std::int32_t ms) {
    if (s.deadline < 0) {
        PresentConsole();
        s.deadline = PaceClockUs();
    }
    s.deadline += ms * kUsPerMs;
    s.cutShortBy = 0;
    HoldEnd end = HoldEnd::kTimeOver;
    switch (s.policy) {
    case KeyPolicy::kClassic:
        DelayMs(static_cast<unsigned>(ms));
        if (KeyWaiting()) end = HoldEnd::kKeyWaiting;
        break;
    case KeyPolicy::kSteering: end = SteerUntilDeadline(s); break;
    }
    s.pacedUs += ms * kUsPerMs - s.cutShortBy;
    s.report.pacedMs = s.pacedUs / kUsPerMs;
    if (!s.atPageEnd) {
        s.readingUs += ms * kUsPerMs - s.cutShortBy;
        s.report.readingMs = s.readingUs / kUsPerMs;
    }
    return end;
}

// Counts what line `index` came to after `end`, at `paceUnit`: read when its
// time ran to its end or a stop key ended the display on it (as the classic
// stop counts the line it waited on), skipped when a skip cut it short and it
// was never read.
void CountLine(Pages& s, int index, HoldEnd end, std::int32_t paceUnit) {
    DisplayReport& r = s.report;
    LineFate& fate = s.fate[index];
    if (end == HoldEnd::kTimeOver || end == HoldEnd::kKeyWaiting || end == HoldEnd::kStop) {
        if (fate == LineFate::kSkipped) r.linesSkipped--;
        if (fate != LineFate::kRead) {
            r.linesRead++;
            r.wordsRead += WordsOfPacedLine(s.text, index);
        }
        fate = LineFate::kRead;
        if (index >= r.furthestRead) {
            r.furthestRead = std::int16_t(index);
            r.furthestPaceUnit = paceUnit;
        }
    } else if (end == HoldEnd::kSkipped && fate == LineFate::kShown) {
        fate = LineFate::kSkipped;
        r.linesSkipped++;
    }
}

// True when the line's hold counts it as read: its time ran, or a key
// skipped the rest of it or stopped the display.
bool LineRead(HoldEnd end) {
    return end == HoldEnd::kTimeOver || end == HoldEnd::kKeyWaiting || end == HoldEnd::kSkipped ||
           end == HoldEnd::kStop;
}

int FirstLineOfPage(int page) {
    return (page - 1) * kPageRows + 1;
}

// Shows line `index` alone on its row for its time, as its glyphs (control
// codes too), then blanks the row; gives what ended it.
HoldEnd ShowLine(Pages& s, int index) {
    int row = (index - 1) % kPageRows + 1;
    SetWindow(1, row, kScreenColumns, row);
    WriteTextAsGlyphs(TextOf(s.text.Lines[index]));
    s.lineShown = index;
    // Shown again after a step back: a re-read.
    if (index <= s.furthestShown) s.report.linesReread++;
    if (index > s.furthestShown) s.furthestShown = index;
    if (s.fate[index] == LineFate::kNotShown) s.fate[index] = LineFate::kShown;
    std::int32_t paceUnit = PaceUnit;
    HoldEnd end = HoldFor(s, LineTimeMs(paceUnit, s.text.Lengths[index]));
    if (LineRead(end)) {
        s.report.linesShown = std::int16_t(index);
        s.report.lastLinePaceUnit = paceUnit;
    }
    CountLine(s, index, end, paceUnit);
    ClearWindow();
    return end;
}

// The page-end message after line `index` for its time; then the speed-up,
// once for each page, and the screen cleared.
HoldEnd ShowPageEnd(Pages& s, int index) {
    s.atPageEnd = true;
    DrawPageEnd(s);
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

// After the page end of line `index`: the question that may be due
// (comprehension_checks.h); the next page's clock starts when it shows. Gives
// the stop after Esc at the question, or the classic stop when a key waits
// after it; otherwise `end`.
HoldEnd AskAtPageEnd(Pages& s, int index, HoldEnd end) {
    CheckEnd check = CheckAtPageEnd(s.checks, s.text, index, PaceUnit);
    if (check == CheckEnd::kNoQuestion) return end;
    s.deadline = -1;
    s.report.questions = s.checks.questions;
    s.report.rightAnswers = s.checks.rightAnswers;
    if (check == CheckEnd::kStopped) return HoldEnd::kStop;
    if (s.policy == KeyPolicy::kClassic && KeyWaiting()) return HoldEnd::kKeyWaiting;
    return end;
}

// The line that follows line `index` after `end`, or 0 when the display ends.
int NextLine(const Pages& s, int index, HoldEnd end, bool atPageEnd) {
    int first = FirstLineOfPage(PageOfLine(index));
    switch (end) {
    case HoldEnd::kKeyWaiting:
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

void ShowPacedPages(const PacedText& text, const DisplaySettings& settings, KeyPolicy policy,
                    DisplayReport& report) {
    Pages s{.text = text,
            .policy = policy,
            .constantPace = settings.constantPace,
            .progress = settings.progress,
            .chapters = settings.chapters,
            .firstLine = settings.firstLine,
            .bookLines = settings.bookLines,
            .estimatedLines = settings.estimatedLines,
            .report = report};
    // Classic: a key already waiting ends the display before its first line.
    bool stopped = policy == KeyPolicy::kClassic && text.LineCount > 0 && KeyWaiting();
    int index = text.LineCount > 0 && !stopped ? 1 : 0;
    StartChecks(s.checks, text, settings.check && index > 0, settings.adapt, settings.constantPace,
                settings.questionSeed);
    while (index > 0) {
        HoldEnd end = ShowLine(s, index);
        bool pageDone = (index - 1) % kPageRows + 1 == kPageRows || index == text.LineCount;
        bool atPageEnd = false;
        // The classic stop after a line shows its page's end first.
        if (end == HoldEnd::kKeyWaiting ||
            (pageDone && (end == HoldEnd::kTimeOver || end == HoldEnd::kSkipped))) {
            end = ShowPageEnd(s, index);
            atPageEnd = true;
            if (end == HoldEnd::kTimeOver || end == HoldEnd::kSkipped)
                end = AskAtPageEnd(s, index, end);
        }
        index = NextLine(s, index, end, atPageEnd);
        // A stop key is read, and so is what was typed or pasted after it,
        // so that nothing of it reaches the shell.
        if (end == HoldEnd::kStop)
            while (KeyWaiting()) NextKeyCode();
    }
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    ClearWindow();
}
