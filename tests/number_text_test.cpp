// Figures as the history writes them: every digit of any number, and
// durations of any length, never cut and never overflowing.
#include <gtest/gtest.h>

#include <cstdint>

#include "text/number_text.h"
#include "text/time_text.h"

// The lowest value is the delicate one: its magnitude does not fit a signed 64-bit number, so
// simply negating it would overflow. -100 checks that the sign is not counted as a digit.
TEST(GroupedNumber, WritesEveryDigitGroupedByThousands) {
    struct Case {
        std::int64_t n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-100, "-100"},
        {-1100, "-1,100"},
        {100000000, "100,000,000"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text) << c.n;
}

// Negative times count as zero. The exact text rounds to the nearest second: INT64_MAX ends in
// 55.807 s, written as 56. The rough one is never below 1 s and rounds to minutes once there are
// hours.
TEST(Durations, AnyNumberOfMillisecondsIsWrittenWhole) {
    struct Case {
        std::int64_t ms;
        const char* exact;
        const char* rough;
    } cases[] = {
        {-5000, "0 s", "1 s"},
        {499, "0 s", "1 s"},
        {59499, "59 s", "59 s"},
        {3930000, "1 h 5 min 30 s", "1 h 6 min"},
        {INT64_MAX, "2,562,047,788,015 h 12 min 56 s", "2,562,047,788,015 h 13 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationText(c.ms), c.exact) << c.ms;
        EXPECT_EQ(RoughDurationText(c.ms), c.rough) << c.ms;
    }
}

TEST(Dates, TimesOutsideTheCalendarAreTakenAsItsEnds) {
    // Only the year is compared for moments in time, while the day numbers below are held to the
    // exact first and last date.
    EXPECT_EQ(DayText(LocalDay(INT64_MAX)).substr(0, 5), "9999-");
    EXPECT_EQ(DayText(LocalDay(INT64_MIN)).substr(0, 5), "0000-");
    EXPECT_EQ(DayText(INT32_MAX), "9999-12-31");
    EXPECT_EQ(DayText(INT32_MIN), "0000-01-01");
}
