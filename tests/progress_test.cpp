// The progress row: the page, the per cent shown and the time left at the
// pace in force, with the page-end waits still to come.
#include <gtest/gtest.h>

#include <memory>

#include "pacing/progress.h"

namespace {

// 50 lines at a pace of 600 ms: every tenth line of 79 columns (2370 ms),
// the others of 20 (1200 ms); three pages of 23, 23 and 4 lines, each page
// end 1200 ms.
std::unique_ptr<PacedText> FiftyLines() {
    auto text = std::make_unique<PacedText>();
    text->LineCount = 50;
    for (int i = 1; i <= 50; i++) text->Lengths[i] = i % 10 == 0 ? 79 : 20;
    return text;
}

TEST(Progress, WhereTheReadingStands) {
    auto text = FiftyLines();
    struct Case {
        int lineShown;
        bool atPageEnd;
        const char* row;
    } cases[] = {
        // 45 x 1200 + 5 x 2370 + 3 x 1200 = 69450 ms
        {0, false, "page 1 of 3 · 0 % · 1:10 left"},
        // lines 24 to 50 and two page ends: 38310 ms
        {23, true, "page 1 of 3 · 46 % · 0:39 left"},
        // paused on the page's last line: its page end is still to come
        {23, false, "page 1 of 3 · 46 % · 0:40 left"},
        // lines 31 to 50 and the page ends of pages 2 and 3: 28740 ms
        {30, false, "page 2 of 3 · 60 % · 0:29 left"},
        {50, true, "page 3 of 3 · 100 % · 0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(ProgressAt(*text, c.lineShown, c.atPageEnd, 600)), c.row)
            << "line " << c.lineShown << (c.atPageEnd ? " at the page end" : "");
    // At the fastest pace: 45 x 48 + 5 x 94 + 3 x 48 = 2774 ms.
    EXPECT_EQ(ProgressAt(*text, 0, false, 24).msLeft, 2774);
}

TEST(Progress, TheTimeLeftInMinutesAndSecondsRoundedUp) {
    struct Case {
        ReadingProgress progress;
        const char* row;
    } cases[] = {
        {{1, 1, 0, 0}, "page 1 of 1 · 0 % · 0:00 left"},
        {{1, 1, 0, 1}, "page 1 of 1 · 0 % · 0:01 left"},
        {{3, 12, 42, 62000}, "page 3 of 12 · 42 % · 1:02 left"},
        {{3, 12, 42, 61001}, "page 3 of 12 · 42 % · 1:02 left"},
        {{2, 87, 1, 3723000}, "page 2 of 87 · 1 % · 1:02:03 left"},
        {{87, 87, 99, 3599001}, "page 87 of 87 · 99 % · 1:00:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.progress), c.row);
}

TEST(Progress, AnEmptyTextIsWhollyRead) {
    PacedText empty{};
    ReadingProgress progress = ProgressAt(empty, 0, false, 600);
    EXPECT_EQ(progress.percent, 100);
    EXPECT_EQ(progress.msLeft, 0);
}

} // namespace
