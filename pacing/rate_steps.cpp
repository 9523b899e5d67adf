#include "pacing/rate_steps.h"

namespace {

std::int32_t StepOf(std::int32_t paceUnit) {
    std::int32_t step = paceUnit / 20;
    return step > 0 ? step : 1;
}

} // namespace

// A pace already beyond a limit is left as it is: a step never goes the
// wrong way.
std::int32_t FasterPaceUnit(std::int32_t paceUnit) {
    std::int32_t faster = paceUnit - StepOf(paceUnit);
    if (faster < kFastestPaceUnit) faster = kFastestPaceUnit;
    return faster < paceUnit ? faster : paceUnit;
}

std::int32_t SlowerPaceUnit(std::int32_t paceUnit) {
    std::int32_t slower = paceUnit + StepOf(paceUnit);
    if (slower > kSlowestPaceUnit) slower = kSlowestPaceUnit;
    return slower > paceUnit ? slower : paceUnit;
}
