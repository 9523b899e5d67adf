// The time a paced line stays, by its length and the pace.
#include <gtest/gtest.h>

#include "pacing/line_time.h"

namespace {

TEST(LineTime, ByLengthAtTheThreeRates) {
    const int lengths[] = {1, 34, 35, 39, 40, 79};
    struct Case {
        int rate;
        std::int32_t paceUnit;
        std::int32_t ms[6]; // for each of the lengths above
    } cases[] = {
        {100, 1800, {3600, 3600, 3150, 3510, 3600, 7110}},
        {300, 600, {1200, 1200, 1050, 1170, 1200, 2370}},
        {2000, 90, {180, 180, 157, 175, 180, 355}}, // the quotients truncate
    };
    for (const Case& c : cases)
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(LineTimeMs(c.paceUnit, lengths[i]), c.ms[i])
                << "rate " << c.rate << ", length " << lengths[i];
}

} // namespace
