// The progress row (--progress): where the reading stands, for the right end
// of the bottom row while the page-end message (or, with --keys, a pause)
// shows: "page 3 of 12 · 42 % · 1:02 left". Pages are of 23 lines from the
// first paced line; the per cent counts the lines shown; the time left is the
// line times of the lines still to come and the page-end waits still to come,
// at the pace given (the speed-up of later pages not foreseen).
#pragma once

#include <cstdint>
#include <string>

#include "pacing/paced_text.h"

struct ReadingProgress {
    int page = 1;    // the page of the line last shown
    int pages = 1;   // of the whole text
    int percent = 0; // lines shown of all, truncated
    std::int64_t msLeft = 0;
};

// The progress once line `lineShown` (0 before the first, up to LineCount)
// has been shown. `atPageEnd`: its page's page-end message is showing, so
// that wait is no longer to come.
ReadingProgress ProgressAt(const PacedText& text, int lineShown, bool atPageEnd,
                           std::int32_t paceUnit);

// "page P of N · 42 % · 1:02 left" as screen text; the time left in minutes
// and seconds, with hours in front from an hour on ("1:02:03"), rounded up to
// the second so that "0:00" means nothing is left.
std::string ProgressText(const ReadingProgress& progress);
