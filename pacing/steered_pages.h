// The pages of the pacing display with the steering keys (--keys). Lines and
// page ends come as without them, each for its time, but a key acts at once
// (steering_keys.h): Space pauses (the bottom row says so) and goes on with
// the rest of the time; Up and Down change PaceUnit from the next line, and
// the bottom row shows the new rate for a second; Left shows the previous
// line again on its own row, PgUp the start of the page (or of the page
// before, at a page's first line); Right and PgDn skip the rest of the time;
// q, Esc and Enter end the display. The keys are read.
//
// The times run on the pace clock to absolute deadlines, each from the end of
// the one before, so that a pause shifts what follows by its length exactly.
// The speed-up after a page comes once for each page, however often its end
// is shown. With `progress`, the bottom row's right end tells the progress
// (progress.h) during the page-end message and during a pause.
#pragma once

#include <cstdint>

#include "pacing/paced_text.h"

// What the pages showed.
struct SteeredPacing {
    std::int16_t lastShown = 0;    // the entry of the line shown last (0: none)
    std::int32_t lastLineUnit = 0; // the PaceUnit that line was shown at
    std::int64_t pacedMs = 0;      // lines and page ends on the screen, pauses left out
};

// Paces `text` from its first line at PaceUnit, which it changes; the word NO
// (`constantPace`) keeps it from page to page. Returns with the whole screen
// as the window and the screen cleared.
SteeredPacing ShowSteeredPages(const PacedText& text, bool constantPace, bool progress);
