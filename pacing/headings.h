// The two heading lines of the prompt and loading screens.
#pragma once

#include <string_view>

constexpr std::string_view BannerTitle = "KELVARIN Reading Accelerator Ver. 1.4";

// Credits the makers; at most 58 characters, so that it stays on its own row
// on every screen that shows it and fits the title's sweep.
constexpr std::string_view CreditLine = "Written by the kelvarin developers";
static_assert(CreditLine.size() <= 58);

// Writes `blanks` blanks and `text` with a line end, from the cursor.
void WriteHeading(int blanks, std::string_view text);
