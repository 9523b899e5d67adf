// The line-time rule: the threshold is 35 characters, not 40, so a line of 35
// to 39 characters stays for less time than one of 34.
#include "pacing/line_time.h"

std::int32_t LineTimeMs(std::int32_t paceUnit, int length) {
    if (length >= 35) return paceUnit * std::int32_t(length) / 20;
    return paceUnit * 2;
}
