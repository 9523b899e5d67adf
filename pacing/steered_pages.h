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

#include "pacing/paced_display.h"
#include "pacing/paced_text.h"

// Paces `text` from its first line at PaceUnit, which it changes; NO
// (settings.constantPace) keeps it from page to page, and settings.progress
// shows the progress. Fills `report` as it goes: the line shown last, even
// when a key cut its time short, and the time the lines and page ends stood on
// the screen, pauses left out. Returns with the whole screen as the window and
// the screen cleared.
void ShowSteeredPages(const PacedText& text, const DisplaySettings& settings,
                      DisplayReport& report);
