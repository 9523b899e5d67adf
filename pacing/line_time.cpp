// The line-time rule: the threshold is 35 characters, not 40, so a line of 35
// to 39 characters stays for less time than one of 34.
#include "pacing/line_time.h"

std::int32_t LineTimeMs(std::int32_t paceUnit, int length) {
    if (length >= 35) return paceUnit * std::int32_t(length) / 20;
    return paceUnit * 2;
}

std::int32_t PageEndTimeMs(std::int32_t paceUnit) {
    return paceUnit * 2;
}

std::int32_t PaceUnitOfRate(std::int32_t wordsPerMinute) {
    return 180000 / wordsPerMinute;
}

std::int32_t RateOfPaceUnit(std::int32_t paceUnit) {
    return paceUnit > 0 ? 180000 / paceUnit : 0;
}

std::int32_t NextPageUnit(std::int32_t paceUnit) {
    return paceUnit - paceUnit / 25;
}

int PageOfLine(int index) {
    return (index - 1) / kPageRows + 1;
}

std::int32_t PreviousPageUnit(std::int32_t paceUnit) {
    std::int32_t slowest = PaceUnitOfRate(kLowestRate);
    std::int32_t unit = paceUnit + paceUnit / 24 + 1;
    while (unit > paceUnit && NextPageUnit(unit) > paceUnit) unit--;
    return unit < slowest ? unit : paceUnit > slowest ? paceUnit : slowest;
}
