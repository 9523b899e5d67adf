// The steered pages (--keys) on the scripted device: lines on their rows at
// their virtual times as without the keys; a pause that shifts what follows
// by its length; rate steps from the next line with the rate on the bottom
// row for a second; Left, PgUp, Right and PgDn; the stop keys read; the
// progress row; and the speed-up once for each page.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/key_codes.h"
#include "pacing/line_blocks.h"
#include "pacing/paced_display.h"
#include "pacing/steered_pages.h"
#include "tests/scenario.h"

namespace {

const std::string kPausedRow = "    ==> PAUSED: SPACE GOES ON, Q STOPS";
const std::string kPageEndRow = "    ==> GO TO TOP OF SCREEN";

// A line of 10 characters (PaceUnit x 2) told apart by its number.
std::string ShortLine(int number) {
    return "Line " + std::to_string(1000 + number).substr(1) + " x";
}

struct SteeredPagesTest : ::testing::Test {
    PacedText text{};
    DisplayReport result;

    void SetShortLines(int count) {
        ReleaseLineBlocks(text);
        for (int i = 1; i <= count; i++) {
            std::string line = ShortLine(i);
            text.LineCount++;
            text.Lines[text.LineCount] = NewLineBlock(line);
            text.Lengths[text.LineCount] = std::uint8_t(line.size());
        }
    }
    // Paces the text from virtual time 0 at a pace of `paceUnit`.
    void Run(std::vector<ScriptedKey> keys, std::int32_t paceUnit = 600, bool constantPace = true,
             bool progress = false) {
        ScriptDevice(std::move(keys));
        OpenConsole();
        PaceUnit = paceUnit;
        result = DisplayReport{};
        // The text is the whole book, as the program tells the display.
        ShowSteeredPages(text,
                         DisplaySettings{.constantPace = constantPace,
                                         .progress = progress,
                                         .bookLines = text.LineCount},
                         result);
        PresentConsole();
    }
    void TearDown() override {
        CloseConsole();
        ReleaseLineBlocks(text);
    }

    // The screen shown at virtual time `ms`.
    const Screen& ShownAt(long long ms) {
        const RecordedFrame* shown = nullptr;
        for (const RecordedFrame& f : ScriptedRecording().frames)
            if (f.atMs <= ms) shown = &f;
        if (!shown) throw std::logic_error("nothing shown yet at " + std::to_string(ms));
        return shown->screen;
    }
    // The rows 1 to 25 shown at `ms`, without trailing blanks.
    std::vector<std::string> RowsAt(long long ms) {
        std::vector<std::string> rows;
        for (int r = 1; r <= 25; r++) {
            std::string row = RowText(ShownAt(ms), r);
            row.erase(row.find_last_not_of(' ') + 1);
            rows.push_back(row);
        }
        return rows;
    }
    // Only line `k` on its row, and `bottom` on row 25.
    static std::vector<std::string> Only(int k, const std::string& bottom = "") {
        std::vector<std::string> rows(25);
        if (k > 0) rows[std::size_t((k - 1) % 23)] = ShortLine(k);
        rows[24] = bottom;
        return rows;
    }
    // The first virtual time from `fromMs` at which line `k` shows alone.
    long long FirstShown(int k, long long fromMs = 0) {
        for (const RecordedFrame& f : ScriptedRecording().frames)
            if (f.atMs >= fromMs && RowsAt(f.atMs) == Only(k)) return f.atMs;
        return -1;
    }
};

TEST_F(SteeredPagesTest, WithoutAKeyTheLinesAndPageEndsKeepTheirTimes) {
    SetShortLines(24);
    Run({}, 600, false);
    for (int k = 1; k <= 23; k++) EXPECT_EQ(RowsAt((k - 1) * 1200), Only(k)) << "line " << k;
    EXPECT_EQ(RowsAt(27600), Only(0, kPageEndRow));
    // The second page a twenty-fifth faster: 576.
    EXPECT_EQ(RowsAt(28800), Only(24));
    EXPECT_EQ(RowsAt(28800 + 1152), Only(0, kPageEndRow));
    EXPECT_EQ(ScriptedRecording().clockMs, 28800 + 1152 + 1152);
    EXPECT_EQ(RowsAt(ScriptedRecording().clockMs), Only(0));
    EXPECT_EQ(result.linesShown, 24);
    EXPECT_EQ(result.lastLinePaceUnit, 576);
    EXPECT_EQ(result.pacedMs, 28800 + 1152 + 1152);
    EXPECT_TRUE(ScriptedRecording().delays.empty());
}

TEST_F(SteeredPagesTest, APauseShiftsWhatFollowsByItsLengthAndCountsNowhere) {
    SetShortLines(3);
    Run({Key(' ', 500), Key('x', 1000), Key(' ', 3500), Key(' ', 5000), Key(' ', 5300)});
    EXPECT_EQ(RowsAt(499), Only(1));
    EXPECT_EQ(RowsAt(500), Only(1, kPausedRow));
    EXPECT_EQ(RowsAt(3499), Only(1, kPausedRow)) << "another key does nothing while paused";
    // The rest of line 1's time, 700 ms, from the key that went on.
    EXPECT_EQ(RowsAt(3500), Only(1));
    EXPECT_EQ(FirstShown(2), 4200);
    // Line 2 paused at 5000 with 400 ms left, for 300 ms.
    EXPECT_EQ(FirstShown(3), 5700);
    EXPECT_EQ(ScriptedRecording().clockMs, 5700 + 1200 + 1200);
    EXPECT_EQ(result.pacedMs, 3 * 1200 + 1200);
    EXPECT_TRUE(UnreadScriptedKeys().empty());
}

TEST_F(SteeredPagesTest, UpAndDownActDuringAPauseAndShowTheNewRate) {
    SetShortLines(3);
    // Paused at 500 with 700 ms of line 1 left; two steps faster (570, 542)
    // and one slower (569) while paused; Space at 3000.
    Run({Key(' ', 500), Key('+', 1000), ExtendedKey(kUp, 1500), ExtendedKey(kDown, 2000),
         Key(' ', 3000)});
    EXPECT_EQ(RowsAt(1000), Only(1, "    ==> PAUSED AT 315 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(1500), Only(1, "    ==> PAUSED AT 332 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(2000), Only(1, "    ==> PAUSED AT 316 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(3000), Only(1)) << "Space goes on, the row cleared";
    EXPECT_EQ(FirstShown(2), 3700) << "line 1 keeps its pace";
    EXPECT_EQ(FirstShown(3), 3700 + 1138) << "line 2 at the new pace, 569";
    EXPECT_EQ(result.lastLinePaceUnit, 569);
}

TEST_F(SteeredPagesTest, RateStepsActFromTheNextLineAndShowForASecond) {
    SetShortLines(4);
    // Three steps faster during line 1: 570, 542, 515; one slower during
    // line 2: 540.
    Run({Key('+', 100), ExtendedKey(kUp, 150), Key('+', 200), Key('-', 1500)});
    EXPECT_EQ(RowsAt(100), Only(1, "    ==> 315 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(200), Only(1, "    ==> 349 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(1199), Only(1, "    ==> 349 WORDS A MINUTE"));
    EXPECT_EQ(FirstShown(2), 1200) << "line 1 keeps its pace";
    EXPECT_EQ(RowsAt(1500), Only(2, "    ==> 333 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(2229), Only(2, "    ==> 333 WORDS A MINUTE"));
    EXPECT_EQ(RowsAt(2230), Only(3, "    ==> 333 WORDS A MINUTE")) << "line 2 at 515: 1030 ms";
    EXPECT_EQ(RowsAt(2500), Only(3)) << "the rate goes after a second";
    EXPECT_EQ(FirstShown(4), 2230 + 1080);
    EXPECT_EQ(result.lastLinePaceUnit, 540);

    SetShortLines(2);
    Run({ExtendedKey(kDown, 0)}, 1750);
    EXPECT_EQ(RowsAt(0), Only(1, "    ==> 100 WORDS A MINUTE"));
    EXPECT_EQ(FirstShown(2), 3500);
    EXPECT_EQ(result.lastLinePaceUnit, 1800);
}

TEST_F(SteeredPagesTest, LeftPgUpRightAndPgDnShowTheRightLinesOnTheirRows) {
    SetShortLines(30);
    Run({ExtendedKey(kRight, 100), ExtendedKey(kPageDown, 200), ExtendedKey(kLeft, 300),
         ExtendedKey(kPageUp, 400), ExtendedKey(kPageUp, 500), ExtendedKey(kLeft, 600),
         Key('q', 700)});
    EXPECT_EQ(RowsAt(100), Only(2));
    EXPECT_EQ(RowsAt(200), Only(3));
    EXPECT_EQ(RowsAt(300), Only(2)) << "Left: the line before on its own row";
    EXPECT_EQ(RowsAt(400), Only(1)) << "PgUp: the page's first line";
    EXPECT_EQ(RowsAt(500), Only(1)) << "PgUp at the first page's first line";
    EXPECT_EQ(RowsAt(600), Only(1)) << "Left at the first line";
    EXPECT_EQ(result.pacedMs, 700);

    // From the first line of page 2: Left shows line 23 and the page end
    // again, and the page's speed-up comes only once; PgUp at a page's
    // first line goes to the page before.
    SetShortLines(30);
    std::vector<ScriptedKey> keys;
    for (int i = 1; i <= 24; i++) keys.push_back(ExtendedKey(kPageDown, i));
    keys.push_back(ExtendedKey(kLeft, 100));
    keys.push_back(ExtendedKey(kRight, 200));
    keys.push_back(ExtendedKey(kPageDown, 300));
    keys.push_back(ExtendedKey(kPageUp, 400));
    keys.push_back(Key(27, 500));
    Run(keys, 600, false);
    EXPECT_EQ(RowsAt(24), Only(24));
    EXPECT_EQ(RowsAt(100), Only(23));
    EXPECT_EQ(RowsAt(200), Only(0, kPageEndRow));
    EXPECT_EQ(RowsAt(300), Only(24));
    EXPECT_EQ(result.lastLinePaceUnit, 576) << "one speed-up for the first page";
    EXPECT_EQ(RowsAt(400), Only(1));
    EXPECT_EQ(result.linesShown, 1);
    EXPECT_EQ(ScriptedRecording().clockMs, 500);
    EXPECT_TRUE(UnreadScriptedKeys().empty());
}

TEST_F(SteeredPagesTest, StopKeysEndAtOnceAndAreRead) {
    for (int stopKey : {int('q'), int('Q'), 27, 13}) {
        SetShortLines(3);
        // What follows the stop key at once (a paste) is read with it.
        Run({Key(stopKey, 1500), Key('x', 1500), Key(27, 1500), Key(';', 1500)});
        EXPECT_EQ(ScriptedRecording().clockMs, 1500) << stopKey;
        EXPECT_EQ(RowsAt(1500), Only(0)) << stopKey;
        EXPECT_EQ(result.linesShown, 2) << stopKey;
        EXPECT_EQ(result.pacedMs, 1500) << stopKey;
        EXPECT_TRUE(UnreadScriptedKeys().empty()) << stopKey;
    }
    // A stop while paused: the line's time up to the pause counts.
    SetShortLines(3);
    Run({Key(' ', 300), Key('q', 9000)});
    EXPECT_EQ(ScriptedRecording().clockMs, 9000);
    EXPECT_EQ(result.pacedMs, 300);
}

TEST_F(SteeredPagesTest, TheProgressRowAtThePageEndAndDuringAPause) {
    SetShortLines(30);
    // Paused at line 2: lines 3 to 30 and two page ends, 30 x 1200 ms.
    Run({Key(' ', 1300), Key(' ', 1400)}, 600, true, true);
    EXPECT_EQ(RowsAt(1300)[24],
              kPausedRow + std::string(79 - 38 - 29, ' ') + "page 1 of 2 · 6 % · 0:36 left");
    EXPECT_EQ(RowsAt(1400), Only(2));
    // At the first page end: 7 lines and a page end, 9600 ms.
    EXPECT_EQ(RowsAt(23 * 1200 + 100)[24],
              kPageEndRow + std::string(79 - 27 - 30, ' ') + "page 1 of 2 · 76 % · 0:10 left");
    EXPECT_EQ(result.linesShown, 30);
}

} // namespace
