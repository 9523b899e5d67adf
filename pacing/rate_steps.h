// The rate steps of the steering keys (--keys): Up or + makes the pace 5 %
// faster, Down or - 5 % slower, by a twentieth of PaceUnit (at least 1 ms),
// truncated. The pace never gets faster than the smallest PaceUnit the
// speed-up per page reaches (24 ms) nor slower than 100 words a minute
// (1800 ms).
#pragma once

#include <cstdint>

#include "pacing/line_time.h"

constexpr std::int32_t kFastestPaceUnit = 24;
constexpr std::int32_t kSlowestPaceUnit = 180000 / kLowestRate; // 1800

// PaceUnit after one step faster, and after one step slower.
std::int32_t FasterPaceUnit(std::int32_t paceUnit);
std::int32_t SlowerPaceUnit(std::int32_t paceUnit);
