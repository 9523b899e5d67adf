// The pages of the pacing display: one pacing model for both key policies.
// Each line and each page end has a deadline on the pace clock, each from the
// end of the item before, so that the time spent writing between them never
// adds up; a line is shown alone on its row, 23 rows to a page, and the
// page-end message follows every page (and a page cut short by the classic
// stop). After a page end, unless NO (settings.constantPace) keeps the pace,
// PaceUnit loses a twenty-fifth, once for each page however often its end is
// shown. What a key does is the key policy's:
//
// - Classic (no --keys): keys are only looked at between the items; a key
//   waiting once the item on the screen has had its time ends the display
//   (after a line, its page's end is shown first), and it is left unread.
// - Steering (--keys): a key acts at once (steered_pages.h); it is read.
//
// A line counts as read in the report (linesShown, lastLinePaceUnit, pacedMs)
// once its time has run, or with the steering keys once it was skipped or
// stopped; a break (ProgramStop out of a wait) leaves the line on the screen
// uncounted, the same under both policies.
#pragma once

#include "pacing/paced_display.h"
#include "pacing/paced_text.h"

enum class KeyPolicy {
    kClassic,  // a key ends the display once the item has had its time; left unread
    kSteering, // --keys: the keys steer the pages and are read
};

// Paces `text` from its first line at PaceUnit, which it changes; `settings`
// gives NO (constantPace) and --progress (the bottom row's right end at page
// ends and, while steering, during a pause). Fills `report` as it goes.
// Returns with the whole screen as the window and the screen cleared.
void ShowPacedPages(const PacedText& text, const DisplaySettings& settings, KeyPolicy policy,
                    DisplayReport& report);
