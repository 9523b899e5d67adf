// The one measure of progress: the page, the per cent of the whole book read
// and the time of the words (as the pacer times them, in twentieths) and page
// ends left at the rate in force, with the words of lines not loaded estimated.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "log/reading_progress.h"
#include "pacing/line_blocks.h"
#include "pacing/progress.h"

namespace {

TEST(Progress, WhereTheReadingStandsInTheWholeBook) {
    struct Case {
        BookPlace place;
        const char* row;
    } cases[] = {
        // 500 words and 3 page ends (18 words) at 300 words a minute: 103600 ms
        {{.bookLines = 50, .knownLines = 50, .knownTwentieths = 500 * 20, .rate = 300},
         "page 1 of 3 · 0 % · 1:44 left"},
        // 270 words and 2 page ends: 56400 ms
        {{.lineRead = 23,
          .bookLines = 50,
          .knownLines = 27,
          .knownTwentieths = 270 * 20,
          .rate = 300},
         "page 1 of 3 · 46 % · 0:57 left"},
        // 400 lines loaded, 500 more at 10 words a line, 40 page ends: 9240
        // words at 600, an estimate
        {{.lineRead = 100,
          .bookLines = 1000,
          .knownLines = 400,
          .knownTwentieths = 4000 * 20,
          .sampleTwentieths = 10000 * 20,
          .sampleLines = 1000,
          .rate = 600},
         "page 5 of 44 · 10 % · about 15:24 left"},
        // more lines known than are left: their words in proportion
        {{.lineRead = 90,
          .bookLines = 100,
          .knownLines = 20,
          .knownTwentieths = 200 * 20,
          .rate = 600},
         "page 4 of 5 · 90 % · 0:11 left"},
        // the book's lines not counted: the lines known stand for them
        {{.lineRead = 10,
          .bookLines = 20,
          .counted = false,
          .knownLines = 10,
          .knownTwentieths = 10 * 20,
          .rate = 600},
         "page 1 of 1 · 50 % · about 0:02 left"},
        // no words a line to estimate by, or no rate: no time told
        {{.bookLines = 100, .rate = 300}, "page 1 of 5 · 0 %"},
        {{.bookLines = 100, .knownLines = 100, .knownTwentieths = 100 * 20}, "page 1 of 5 · 0 %"},
        // past the end, or no lines: wholly read
        {{.lineRead = 120, .bookLines = 100, .rate = 300}, "page 5 of 5 · 100 % · 0:00 left"},
        {{.rate = 300}, "page 1 of 1 · 100 % · 0:00 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressText(ProgressOfBook(c.place)), c.row)
            << "line " << c.place.lineRead << " of " << c.place.bookLines;
}

TEST(Progress, TheTimeLeftInMinutesAndSecondsRoundedUp) {
    struct Case {
        ReadingProgress progress;
        const char* row;
    } cases[] = {
        {{1, 1, 0, 0, true}, "page 1 of 1 · 0 % · 0:00 left"},
        {{1, 1, 0, 1, true}, "page 1 of 1 · 0 % · 0:01 left"},
        {{3, 12, 42, 62000, true}, "page 3 of 12 · 42 % · 1:02 left"},
        {{3, 12, 42, 61001, true}, "page 3 of 12 · 42 % · 1:02 left"},
        {{2, 87, 1, 3723000, true, true}, "page 2 of 87 · 1 % · about 1:02:03 left"},
        {{87, 87, 99, 3599001, true}, "page 87 of 87 · 99 % · 1:00:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.progress), c.row);
    // Where the whole does not fit, the page is left out.
    ReadingProgress far{66, 218, 30, 5423000, true, true};
    EXPECT_EQ(ProgressTextWithin(far, 42), "page 66 of 218 · 30 % · about 1:30:23 left");
    EXPECT_EQ(ProgressTextWithin(far, 41), "30 % · about 1:30:23 left");
}

// A text of 1999 lines of 1 to 12 words (5 to 71 columns) loaded from line 3001 of a book of
// 9000 lines.
class LoadedPart : public ::testing::Test {
  protected:
    void SetUp() override {
        text = std::make_unique<PacedText>();
        for (int i = 1; i <= kMostPacedLines; i++) {
            std::string line = "wordy";
            for (int w = 1; w < 1 + (i * 7) % 12; w++) line += " wordy";
            text->Lines[i] = NewLineBlock(line);
            text->Lengths[i] = std::uint8_t(line.size());
        }
        text->LineCount = kMostPacedLines;
    }
    void TearDown() override { ReleaseLineBlocks(*text); }
    std::unique_ptr<PacedText> text;
};

// Reading on at one rate, the time left never grows, however long or short
// the lines just read were.
TEST_F(LoadedPart, TheTimeLeftNeverGrowsAtOneRate) {
    for (std::int64_t bookLines : {0, 5000, 9000}) {
        std::int64_t before = INT64_MAX;
        for (int shown = 0; shown <= text->LineCount; shown++) {
            ReadingProgress progress =
                ProgressOfBook(PlaceInText(*text, 3001, shown, bookLines, 450));
            ASSERT_TRUE(progress.timeKnown);
            ASSERT_LE(progress.msLeft, before) << "line " << shown << " of " << bookLines;
            before = progress.msLeft;
        }
    }
}

TEST_F(LoadedPart, ThePlaceInTheTextCountsOverTheWholeBook) {
    BookPlace place = PlaceInText(*text, 3001, 10, 9000, 450);
    EXPECT_EQ(place.lineRead, 3010);
    EXPECT_EQ(place.knownLines, kMostPacedLines - 10);
    EXPECT_EQ(place.sampleLines, kMostPacedLines);
    ReadingProgress progress = ProgressOfBook(place);
    EXPECT_EQ(progress.percent, 33);
    EXPECT_EQ(progress.page, 131);
    EXPECT_EQ(progress.pages, 392);
    EXPECT_TRUE(progress.estimated);
    // The lines not counted: the text's end stands for the book's.
    EXPECT_EQ(PlaceInText(*text, 3001, 10, 0, 450).bookLines, 4999);
}

// The summary at a sitting's end: over the book's count when it is known,
// else over the lines known, said to be "about", rather than nothing.
TEST_F(LoadedPart, TheSummaryTellsAboutWhileTheBookIsNotCounted) {
    ResumePoint point;
    point.known = true;
    point.nextLine = 3011;
    point.rate = 450;
    Progress counted = ProgressInText(false, point, 9000, 450, 0, 0, *text, 3001);
    EXPECT_FALSE(counted.estimated);
    EXPECT_TRUE(ProgressLine(counted).starts_with("33 % of the text read; about "))
        << ProgressLine(counted);
    Progress uncounted = ProgressInText(false, point, -1, 450, 0, 0, *text, 3001);
    EXPECT_TRUE(uncounted.estimated);
    // 3010 of the 4999 lines up to the text's end.
    EXPECT_TRUE(ProgressLine(uncounted).starts_with("about 60 % of the text read; about "))
        << ProgressLine(uncounted);
}

} // namespace
