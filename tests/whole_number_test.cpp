// The one whole-number parser of the command line and the positions file.
#include <gtest/gtest.h>

#include <cstdint>

#include "text/whole_number.h"

// Each row holds a text, an inclusive range and the expected outcome: with max 2000, 2000 is taken
// and 2001 refused.
TEST(WholeNumber, DigitsOnlyWithinTheRangeAndNeverOverflowing) {
    struct Case {
        const char* text;
        std::int64_t min, max;
        bool taken;
        std::int64_t value;
    } cases[] = {
        {"300", 100, 2000, true, 300},
        {"2000", 100, 2000, true, 2000},
        {"2001", 100, 2000, false, 0},
        {"99", 100, 2000, false, 0},
        {"0000000000000000000300", 100, 2000, true, 300}, // leading zeros count for nothing
        {"", 0, 10, false, 0},
        {"+5", 0, 10, false, 0},
        {"5 ", 0, 10, false, 0},
        {"-1", 0, 10, false, 0},
        {"2147483647", 1, INT32_MAX, true, INT32_MAX},
        {"2147483648", 1, INT32_MAX, false, 0},
        {"9223372036854775807", 0, INT64_MAX, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, false, 0}, // one past: refused, not wrapped
        {"99999999999999999999999", 0, INT64_MAX, false, 0},
    };
    for (const Case& c : cases) {
        // No accepted row expects -7, so a parser that reports success without setting the value
        // fails the second check.
        std::int64_t value = -7;
        EXPECT_EQ(ParseWholeNumber(c.text, c.min, c.max, value), c.taken) << c.text;
        // The value is compared only for accepted texts; the 0 in refused rows is a filler and
        // tells nothing of what a refusal leaves behind.
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}
