// The bottom row of the pacing display, row 25: a message from column 5 in
// the style of the page-end message ("==> GO TO TOP OF SCREEN", "==> PAUSED:
// SPACE GOES ON, Q STOPS"), and at its right end, ending at column 79, the
// progress text (progress.h). Every other cell of the row is blank.
#pragma once

#include <string_view>

constexpr std::string_view kPageEndMessage = "==> GO TO TOP OF SCREEN";

// Writes the row anew in the current colours; either text may be empty. The
// window and the cursor that were set before are set again afterwards.
void WriteBottomRow(std::string_view message, std::string_view progress);
