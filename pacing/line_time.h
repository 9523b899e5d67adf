// How long a paced line stays on the screen, and the page it stands on. A
// line's length is its columns. Twenty columns count as three words, so a line
// of 35 columns or more stays PaceUnit x length div 20 milliseconds; a shorter
// one gets the time of six words, PaceUnit x 2. The arithmetic is signed
// 32-bit and truncates. A page is 23 rows; after it the page-end message
// stays PaceUnit x 2.
#pragma once

#include <cstdint>

// Lines on a page: row 24 is never written, row 25 holds the page-end message.
constexpr int kPageRows = 23;

// The milliseconds a line of `length` columns (1 to 79) stays, where
// `paceUnit` is the milliseconds allowed for three words.
std::int32_t LineTimeMs(std::int32_t paceUnit, int length);

// The milliseconds the page-end message stays.
std::int32_t PageEndTimeMs(std::int32_t paceUnit);

// The rates a display paces at, in words a minute: from 100 to 2000. A rate
// given, typed or remembered outside them is refused; one worked out (from a
// pace the steering keys or the speed-up reached) is brought within them.
constexpr std::int32_t kLowestRate = 100;
constexpr std::int32_t kHighestRate = 2000;

// True when `rate` lies within the bounds.
constexpr bool RateWithinBounds(std::int64_t rate) {
    return rate >= kLowestRate && rate <= kHighestRate;
}

// `rate` brought within the bounds: below them the lowest, above the highest.
constexpr std::int32_t ClampedRate(std::int32_t rate) {
    return rate < kLowestRate ? kLowestRate : rate > kHighestRate ? kHighestRate : rate;
}

// The PaceUnit of a rate in words a minute: 180000 div the rate. And back:
// the words a minute a PaceUnit stands for (0 for none).
std::int32_t PaceUnitOfRate(std::int32_t wordsPerMinute);
std::int32_t RateOfPaceUnit(std::int32_t paceUnit);

// The PaceUnit of the page after one paced with `paceUnit`: a twenty-fifth
// less, truncated (below 25 it no longer changes).
std::int32_t NextPageUnit(std::int32_t paceUnit);

// The page (from 1) that paced line `index` (from 1) stands on.
int PageOfLine(int index);

// The PaceUnit of the page before one paced with `paceUnit`: the largest unit
// whose page's speed-up gives `paceUnit`, no slower than the lowest rate's
// (--adapt steps back by it after a wrong answer).
std::int32_t PreviousPageUnit(std::int32_t paceUnit);
