// The chart of words a minute over the days, checked row by row and cell by
// cell: bars of the median topped with eighths, shade up to the best, blank
// days, the scale, the latest days when they do not all fit, and colour.
#include <gtest/gtest.h>

#include "log/history_chart.h"

namespace {

TEST(RateChart, DrawsTheMedianAndTheBestOfEachDay) {
    struct Case {
        const char* what;
        std::vector<DayRates> days;
        int width;
        std::vector<std::string> rows;
    } cases[] = {
        {"a day, a day without sittings, a day of a median and a higher best",
         {{20000, 300, 300}, {20002, 600, 400}},
         20,
         {
             " 600 ┤  ░",
             " 525 ┤  ░",
             " 450 ┤  ▃",
             " 375 ┤  █",
             " 300 ┤█ █",
             " 225 ┤█ █",
             " 150 ┤█ █",
             "  75 ┤█ █",
             "     └───",
             "      2024-10-04",
         }},
        {"the lowest eighth, and both dates where they fit",
         {{20000, 110, 101}, {20029, 200, 200}},
         80,
         {
             " 200 ┤                             █",
             " 175 ┤                             █",
             " 150 ┤                             █",
             " 125 ┤▁                            █",
             " 100 ┤█                            █",
             "  75 ┤█                            █",
             "  50 ┤█                            █",
             "  25 ┤█                            █",
             "     └──────────────────────────────",
             "      2024-10-04          2024-11-02",
         }},
        {"more days than columns: the latest that fit",
         {{20000, 2000, 2000}, {20016, 800, 400}, {20029, 1600, 800}},
         20,
         {
             "1600 ┤             ░",
             "1400 ┤             ░",
             "1200 ┤             ░",
             "1000 ┤             ░",
             " 800 ┤░            █",
             " 600 ┤░            █",
             " 400 ┤█            █",
             " 200 ┤█            █",
             "     └──────────────",
             "      2024-10-20",
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows = RateChart(c.days, c.width, false);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        for (std::size_t r = 0; r < rows.size(); r++) EXPECT_EQ(rows[r], c.rows[r]) << c.what;
    }
    EXPECT_TRUE(RateChart({}, 80, false).empty());
}

TEST(RateChart, ColoursTheBarsAndTheShadeOnlyWhenAsked) {
    std::vector<std::string> rows = RateChart({{20000, 600, 400}, {20001, 300, 300}}, 80, true);
    // Row 525: shade, then blank; rows 450 and 375: a bar, then blank; row 75:
    // two bars in one colour.
    EXPECT_EQ(rows[1], " 525 ┤\x1b[2m░\x1b[0m ");
    EXPECT_EQ(rows[2], " 450 ┤\x1b[32m▃\x1b[0m ");
    EXPECT_EQ(rows[3], " 375 ┤\x1b[32m█\x1b[0m ");
    EXPECT_EQ(rows[7], "  75 ┤\x1b[32m██\x1b[0m");
}

} // namespace
