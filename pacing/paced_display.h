// The pacing display, the program's main work. It asks for the reading rate,
// waits for a key to start, and shows the lines of the paced text one at a
// time, each alone on its own row for a time that follows from its length and
// the rate, 23 rows to a page with "==> GO TO TOP OF SCREEN" after each page.
// Unless word 1 or 2 of the command line is NO, every page runs a twenty-fifth
// faster than the one before. It ends when the text is used up or a key is
// waiting; it never reads that key, so it is still waiting when the program
// ends. It returns with the whole screen as the window and the screen cleared.
#pragma once

#include <cstdint>

#include "pacing/paced_text.h"

// The rate the user typed, 100 to 2000 words per minute.
extern std::int16_t WordsPerMinute;

// The milliseconds allowed for three words: 180000 div the rate at the start,
// less a twenty-fifth (truncated) after every page unless NO was given.
extern std::int32_t PaceUnit;

// A rate given on the command line, 100 to 2000; the rate prompt is then
// skipped. 0: the rate is asked for.
extern std::int16_t GivenRate;

// What the last display showed: the entry of the last line shown (0: none),
// and the milliseconds it paced, lines and page-end waits together.
extern std::int16_t LinesShown;
extern std::int64_t PacedMs;

// Runs the rate prompt (unless GivenRate holds a rate), the start screen and
// the pages. Only reads `text`.
void RunPacedDisplay(const PacedText& text);
