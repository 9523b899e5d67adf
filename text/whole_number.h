// Whole decimal numbers as the command line and the positions file write them.
#pragma once

#include <cstdint>
#include <string_view>

// Reads `text` as a whole decimal number: one or more digits and nothing else
// (no sign, no blank). Gives true with `value` when it lies from `min` to
// `max` (0 <= min <= max); a number past `max` is refused however many digits
// it has, and never overflows.
bool ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max,
                      std::int64_t& value);
