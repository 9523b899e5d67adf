// How long a paced line stays on the screen. A line's length is its columns.
// Twenty columns count as three words, so a line of 35 columns or more stays PaceUnit x length div
// 20 milliseconds; a shorter one gets the time of six words, PaceUnit x 2. The arithmetic is signed
// 32-bit and truncates.
#pragma once

#include <cstdint>

// The milliseconds a line of `length` columns (1 to 79) stays, where
// `paceUnit` is the milliseconds allowed for three words.
std::int32_t LineTimeMs(std::int32_t paceUnit, int length);
