// The steering policy of the pages (--keys, paced_pages.h). Lines and page
// ends come as without it, each for its time, but a key acts at once
// (steering_keys.h): Space pauses (the bottom row says so) and goes on with
// the rest of the time; Up and Down change PaceUnit from the next line, and
// the bottom row shows the new rate for a second; Left shows the previous
// line again on its own row, PgUp the start of the page (or of the page
// before, at a page's first line); Right and PgDn skip the rest of the time;
// q, Esc and Enter end the display. The keys are read.
//
// A pause shifts what follows by its length exactly: what a key cuts short
// ends at that moment, and the next deadline counts from there. With
// `progress`, the bottom row's right end tells the progress (progress.h)
// during the page-end message and during a pause.
#pragma once

#include "pacing/paced_display.h"
#include "pacing/paced_pages.h"
#include "pacing/paced_text.h"

// The pages with the steering policy, whatever settings.steeringKeys says.
// The report's time is the time the lines and page ends stood on the screen,
// pauses left out.
inline void ShowSteeredPages(const PacedText& text, const DisplaySettings& settings,
                             DisplayReport& report) {
    ShowPacedPages(text, settings, KeyPolicy::kSteering, report);
}
