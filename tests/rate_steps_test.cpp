// The steering keys' rate steps: a twentieth of PaceUnit each way, within
// the fastest pace the speed-up reaches and 100 words a minute.
#include <gtest/gtest.h>

#include "pacing/line_time.h"
#include "pacing/rate_steps.h"

namespace {

TEST(RateSteps, FasterAndSlowerWithinTheLimits) {
    struct Case {
        std::int32_t unit, faster, slower;
    } cases[] = {
        {600, 570, 630},    // 300 words a minute: 315 and 285
        {90, 86, 94},       // 2000: the step truncates to 4
        {39, 38, 40},       // a step under 20 ms is 1 ms
        {25, 24, 26},       //
        {24, 24, 25},       // the fastest pace the speed-up reaches stays
        {1800, 1710, 1800}, // 100 words a minute is the slowest
        {1750, 1663, 1800}, // a step that passes it stops there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FasterPaceUnit(c.unit), c.faster) << "unit " << c.unit;
        EXPECT_EQ(SlowerPaceUnit(c.unit), c.slower) << "unit " << c.unit;
    }
}

TEST(RateSteps, TheRateOfAPace) {
    EXPECT_EQ(RateOfPaceUnit(600), 300);
    EXPECT_EQ(RateOfPaceUnit(570), 315);
    EXPECT_EQ(RateOfPaceUnit(1800), 100);
    EXPECT_EQ(RateOfPaceUnit(24), 7500);
}

} // namespace
