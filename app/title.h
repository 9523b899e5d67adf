// The animated title that opens a run: the title text and then the credit
// text grow outward from the middle of rows 10 and 14 in red, two characters a
// step, each step with a 50 ms tone (falling for the title, rising for the
// credit); after a pause two black-on-light-grey bars appear on rows 7 and 17
// with a prompt on row 24, and any key ends it.
#pragma once

#include <string_view>

#include "text/bounded_text.h"

// The title's texts are bounded at 79 characters.
using TitleText = BoundedText<79>;

constexpr std::string_view kTitleText = " KELVARIN PACED FILE DISPLAY, Ver. 1.4 ";
constexpr std::string_view kTitlePrompt = " Hit the space bar to continue. ";

// Sweeps `text` onto `row` in the current colours. With h = length div 2, step
// i (1 to h) writes 2i characters from character h - i at column 39 - i (from
// character 1 at column 39 - h at the last step), then sounds
// baseHz + hzPerStep * i hertz for 50 ms. The row ends with characters 1 to 2h
// in columns 39 - h to 38 + h: the last character of an odd-length text is
// never written. A text shorter than 2 characters makes no step; one longer
// than 77 has no room (its last step's column would be 0).
void SweepText(const TitleText& text, int row, int baseHz, int hzPerStep);

// Plays the whole title and waits for one key code (an extended key leaves its
// second code waiting for the next reader). Entered with the whole screen as
// the window; returns with the whole screen as the window, the normal colours,
// the screen cleared and the cursor at (1, 1).
void PlayTitle();
