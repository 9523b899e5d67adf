// What --history prints for a small log: the chart's heading, a row for each
// book, the totals, and one book's sittings, in UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "log/history.h"

namespace {

// 2024-10-04 (a Friday) 12:00 UTC, in milliseconds.
constexpr std::int64_t kFriday = 1728043200000;
constexpr std::int64_t kDay = 86400000;

LoggedSitting At(std::int64_t book, std::int64_t ms, std::int32_t first, std::int32_t last,
                 std::int32_t endRate, SittingEnd ending = SittingEnd::kKey) {
    Sitting s;
    s.startedMs = ms;
    s.endedMs = ms + 600000;
    s.firstLine = first;
    s.lastLine = last;
    s.lines = last - first + 1;
    s.words = 10 * s.lines;
    s.pacedMs = 600000;
    s.startRate = 300;
    s.endRate = endRate;
    s.ending = ending;
    s.furthestLine = last;
    s.finished = ending == SittingEnd::kEndOfText;
    return {book, s};
}

class History : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedZone = tz != nullptr ? tz : "";
        hadZone = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (hadZone) {
            setenv("TZ", savedZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string savedZone;
    bool hadZone = false;
};

LogContents Fixture() {
    LogContents log;
    log.books = {{1, "/books/war and peace.txt", "", 0, 1000, -1},
                 {2, "/books/short.txt", "A Short Book", 0, 40, -1}};
    log.sittings = {At(1, kFriday - 8 * kDay, 1, 100, 300), At(1, kFriday, 101, 200, 400),
                    At(2, kFriday - kDay, 1, 40, 350, SittingEnd::kEndOfText)};
    return log;
}

TEST_F(History, TellsEachBookAndTheTotals) {
    std::string text = HistoryText(Fixture(), {kFriday + 3600000, 80, false});
    // Most recently read first; the finished book is read.
    std::string expected =
        "book                       read  sittings         time  last rate    time left\n"
        "war and peace.txt          20 %         2       20 min        400       20 min\n"
        "A Short Book              100 %         1       10 min        350         read\n"
        "\n"
        "                    time     lines       words\n"
        "this week         20 min       140       1,400\n"
        "this month        20 min       140       1,400\n"
        "all time          30 min       240       2,400\n";
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
    EXPECT_EQ(text.rfind("Words a minute: the median (█) and the best (░) of each day\n", 0), 0u);
}

TEST_F(History, TellsOneBooksSittingsOneALine) {
    EXPECT_EQ(BookHistoryText(Fixture(), 1, {kFriday, 80, false}),
              "Sittings of /books/war and peace.txt\n"
              "2024-09-26 12:00  lines 1 to 100, 10 min 0 s, at 300 words a minute; stopped by a "
              "key\n"
              "2024-10-04 12:00  lines 101 to 200, 10 min 0 s, from 300 to 400 words a minute; "
              "stopped by a key\n");
}

} // namespace
