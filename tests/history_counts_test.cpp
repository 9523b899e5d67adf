// The history's figures as the log keeps them (counts kept by triggers,
// partial indexes by the rule of rows within range) against the same figures
// summed one sitting at a time over every row, on a real SQLite file: rows
// out of range, in the future, taken over from the positions file, unpaced
// tests, a finished read-through; rows changed and removed afterwards; a log
// of the schema before, upgraded. Days are told in UTC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include "log/history_counts.h"
#include "log/history_data.h"
#include "log/reading_log.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"
#include "text/time_text.h"

namespace {

// 2024-10-04 (a Friday) 12:00 UTC, in milliseconds.
constexpr std::int64_t kNow = 1728043200000;
constexpr std::int64_t kDay = 86400000;
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kWeek = 7 * kDay;

Sitting GoodSitting(std::int64_t startedMs) {
    Sitting s;
    s.startedMs = startedMs;
    s.endedMs = startedMs + 10 * kMinute;
    s.readingMs = s.pacedMs = 10 * kMinute;
    s.firstLine = 1;
    s.lastLine = s.lines = s.linesRead = s.furthestLine = 150;
    s.words = s.wordsRead = 3000;
    s.startRate = s.endRate = 300;
    return s;
}

// Each book's figures, the totals and the rest, summed one row at a time
// by FaultOfSitting, as a history of `contents` at kNow tells them.
HistoryData SummedOneByOne(const LogContents& contents, int recentDays) {
    HistoryData d;
    d.today = LocalDay(kNow);
    std::int32_t firstRecent = d.today - recentDays + 1;
    std::int32_t monday = d.today - Weekday(d.today);
    std::int32_t first = d.today - (DayOfMonth(d.today) - 1);
    std::map<std::int64_t, BookFigures> books;
    for (const LoggedBook& b : contents.books) books[b.id].id = b.id;
    std::set<std::int32_t> days;
    std::int64_t lastTestMs = INT64_MIN;
    for (const LoggedSitting& row : contents.sittings) {
        const Sitting& s = row.sitting;
        bool imported = s.ending == SittingEnd::kImported;
        SittingFault fault = FaultOfSitting(s, kNow);
        if (!imported && fault == SittingFault::kTime) d.leftOutForTime++;
        if (!imported && fault == SittingFault::kRate) d.leftOutForRate++;
        auto found = books.find(row.bookId);
        if (imported || fault != SittingFault::kNone || found == books.end()) continue;
        BookFigures& b = found->second;
        b.sittings++;
        b.readingMs += s.readingMs;
        b.wordsRead += s.wordsRead;
        b.questions += s.questions;
        b.rightAnswers += s.rightAnswers;
        b.readThroughs += s.finished || s.ending == SittingEnd::kEndOfText ? 1 : 0;
        b.lastMs = std::max(b.lastMs, s.endedMs);
        std::int32_t day = LocalDay(s.startedMs);
        days.insert(day);
        for (auto [total, from] :
             {std::pair{&d.all, INT32_MIN}, {&d.month, first}, {&d.week, monday}})
            if (day >= from) {
                total->readingMs += s.readingMs;
                total->wordsRead += s.wordsRead;
                total->questions += s.questions;
                total->rightAnswers += s.rightAnswers;
            }
        if (day >= firstRecent)
            d.recent.push_back({day, s.readingMs, s.wordsRead, s.questions, s.rightAnswers,
                                s.kind == SittingKind::kTest});
        if (s.kind == SittingKind::kTest && s.readingMs > 0) {
            std::int64_t rate = WordsAMinute(s.wordsRead, s.readingMs);
            if (d.tests.count++ == 0 || s.startedMs < d.tests.firstMs) {
                d.tests.firstMs = s.startedMs;
                d.tests.firstRate = rate;
            }
            if (s.startedMs >= lastTestMs) {
                lastTestMs = s.startedMs;
                d.tests.lastRate = rate;
            }
            d.tests.questions += s.questions;
            d.tests.rightAnswers += s.rightAnswers;
        }
    }
    d.days.assign(days.begin(), days.end());
    for (auto& [id, b] : books)
        if (b.sittings > 0) d.books.push_back(b);
    return d;
}

void ExpectSameFigures(const HistoryData& got, const HistoryData& want) {
    EXPECT_EQ(got.leftOutForTime, want.leftOutForTime);
    EXPECT_EQ(got.leftOutForRate, want.leftOutForRate);
    EXPECT_EQ(got.days, want.days);
    for (auto [g, w] :
         {std::pair{&got.all, &want.all}, {&got.month, &want.month}, {&got.week, &want.week}}) {
        EXPECT_EQ(g->readingMs, w->readingMs);
        EXPECT_EQ(g->wordsRead, w->wordsRead);
        EXPECT_EQ(g->questions, w->questions);
        EXPECT_EQ(g->rightAnswers, w->rightAnswers);
    }
    // The recent sittings by day; within a day their order tells nothing.
    auto byDay = [](std::vector<RecentSitting> recent) {
        std::vector<
            std::tuple<std::int32_t, std::int64_t, std::int64_t, std::int32_t, std::int32_t, bool>>
            rows;
        for (const RecentSitting& r : recent)
            rows.emplace_back(r.day, r.readingMs, r.wordsRead, r.questions, r.rightAnswers, r.test);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(byDay(got.recent), byDay(want.recent));
    for (std::size_t i = 1; i < got.recent.size(); i++)
        EXPECT_LE(got.recent[i - 1].day, got.recent[i].day);
    EXPECT_EQ(got.tests.count, want.tests.count);
    EXPECT_EQ(got.tests.firstMs, want.tests.firstMs);
    EXPECT_EQ(got.tests.firstRate, want.tests.firstRate);
    EXPECT_EQ(got.tests.lastRate, want.tests.lastRate);
    EXPECT_EQ(got.tests.questions, want.tests.questions);
    EXPECT_EQ(got.tests.rightAnswers, want.tests.rightAnswers);
    std::map<std::int64_t, BookFigures> byId;
    for (const BookFigures& b : got.books) byId[b.id] = b;
    ASSERT_EQ(byId.size(), want.books.size());
    for (const BookFigures& w : want.books) {
        const BookFigures& g = byId[w.id];
        EXPECT_EQ(g.sittings, w.sittings) << "book " << w.id;
        EXPECT_EQ(g.readingMs, w.readingMs) << "book " << w.id;
        EXPECT_EQ(g.wordsRead, w.wordsRead) << "book " << w.id;
        EXPECT_EQ(g.questions, w.questions) << "book " << w.id;
        EXPECT_EQ(g.rightAnswers, w.rightAnswers) << "book " << w.id;
        EXPECT_EQ(g.readThroughs, w.readThroughs) << "book " << w.id;
        EXPECT_EQ(g.lastMs, w.lastMs) << "book " << w.id;
    }
}

class HistoryCounts : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryDirectory() + "/kelvarin";
        std::string warning;
        ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened) << warning;
        Run("INSERT INTO books (id, path, size, changed_sec, changed_nsec, fingerprint, title, "
            "since_ms) VALUES (1, '/books/one.txt', 1, 0, 0, '', NULL, 0), "
            "(2, '/books/two.txt', 2, 0, 0, '', NULL, 0), "
            "(3, '/books/unread.txt', 3, 0, 0, '', NULL, 0);"
            "INSERT INTO line_counts VALUES (1, 0, 1000), (2, 0, 6000);");
    }
    void TearDown() override { CloseReadingLog(log); }
    void Run(const std::string& sql) { ASSERT_EQ(RunOnLog(log, sql.c_str()), "") << sql; }
    void Add(std::int64_t book, const Sitting& s) { ASSERT_TRUE(AddSittingToLog(log, book, s)); }

    // Sittings of two books over 100 days, and among them every kind of row
    // the history must leave out or count apart.
    void Fixture() {
        for (int i = 0; i < 60; i++) {
            Sitting s = GoodSitting(kNow - (99 - i * 5 / 3) * kDay + i * 37 * kMinute);
            s.firstLine = 1 + 150 * (i % 6);
            s.lastLine = s.furthestLine = s.firstLine + 149;
            s.finished = i == 53; // book 2's first read-through ends here
            s.questions = i % 4;
            s.rightAnswers = i % 4 / 2;
            s.wordsRead = 2000 + 13 * i;
            Add(1 + i % 2, s);
        }
        Sitting test = GoodSitting(kNow - 3 * kDay);
        test.kind = SittingKind::kTest;
        test.questions = 5;
        test.rightAnswers = 4;
        Add(1, test);
        test.startedMs = kNow - 40 * kDay;
        test.endedMs = test.startedMs + 5 * kMinute;
        test.wordsRead = 1200;
        Add(2, test);
        test.readingMs = 0; // a test without reading time: no rate to tell
        Add(2, test);
        Sitting imported = GoodSitting(kNow - 2 * kDay);
        imported.ending = SittingEnd::kImported;
        imported.lastLine = imported.furthestLine = 700;
        Add(2, imported);
        imported.startRate = -5; // out of range, but never counted as left out
        Add(1, imported);
        Sitting future = GoodSitting(kNow + kDay);
        Add(1, future);
        future.endRate = 100001; // in the future and too fast: told by its time
        Add(2, future);
        Sitting farthest = GoodSitting(kNow - kDay);
        farthest.furthestLine = farthest.lastLine = 990;
        farthest.endRate = 2147483647; // out of range: must not move the place
        Add(1, farthest);
        Sitting week = GoodSitting(kNow - kDay);
        week.endedMs = week.startedMs + kWeek; // exactly a week: within range
        Add(2, week);
        week.endedMs++;
        Add(2, week);
        Sitting fast = GoodSitting(kNow - 2 * kDay);
        fast.wordsRead = 100000 * 10; // exactly 100,000 words a minute
        Add(1, fast);
        fast.wordsRead++;
        Add(1, fast);
        Sitting early = GoodSitting(-kMinute);
        Add(2, early);
    }

    HistoryData Read(int recentDays = 84) {
        HistoryData data;
        std::string warning;
        EXPECT_TRUE(ReadHistoryData(log, kNow, recentDays, data, warning)) << warning;
        return data;
    }

    LogContents Contents() {
        LogContents contents;
        std::string warning;
        EXPECT_TRUE(ReadLogContents(log, contents, warning)) << warning;
        return contents;
    }

    ScopedEnvironment zone{"TZ", "UTC"}; // days are told in UTC
    std::string folder;
    ReadingLog log;
};

// The rule in SQL leaves out the very rows FaultOfSitting leaves out, and
// tells the same of their times, at each bound and just past it.
TEST_F(HistoryCounts, TheRuleInSqlIsTheRuleOfFaultOfSitting) {
    struct Case {
        const char* what;
        void (*change)(Sitting&);
    } cases[] = {
        {"as it should be", [](Sitting&) {}},
        {"at 1970", [](Sitting& s) { s.startedMs = 0, s.endedMs = 0; }},
        {"before 1970", [](Sitting& s) { s.startedMs = -1; }},
        {"now", [](Sitting& s) { s.startedMs = s.endedMs = kNow; }},
        {"in the future", [](Sitting& s) { s.startedMs = s.endedMs = kNow + 1; }},
        {"at the end of time", [](Sitting& s) { s.startedMs = INT64_MAX; }},
        {"ended before it started", [](Sitting& s) { s.endedMs = s.startedMs - 1; }},
        {"lasted a week", [](Sitting& s) { s.endedMs = s.startedMs + kWeek; }},
        {"lasted past a week", [](Sitting& s) { s.endedMs = s.startedMs + kWeek + 1; }},
        {"read a week", [](Sitting& s) { s.readingMs = kWeek; }},
        {"read past a week", [](Sitting& s) { s.readingMs = kWeek + 1; }},
        {"paced past a week", [](Sitting& s) { s.pacedMs = kWeek + 1; }},
        {"negative reading time", [](Sitting& s) { s.readingMs = -1; }},
        {"times and rates both wrong", [](Sitting& s) { s.endedMs = -1, s.endRate = -1; }},
        {"an end rate of INT32_MAX", [](Sitting& s) { s.endRate = INT32_MAX; }},
        {"a negative start rate", [](Sitting& s) { s.startRate = -300; }},
        {"100,000 words a minute", [](Sitting& s) { s.wordsRead = 1000000; }},
        {"past 100,000 words a minute", [](Sitting& s) { s.wordsRead = 1000001; }},
        {"words but no time", [](Sitting& s) { s.readingMs = 0; }},
        {"lines past any book", [](Sitting& s) { s.lines = 100000001; }},
        {"lines read past any book", [](Sitting& s) { s.linesRead = 100000001; }},
        {"words past any book", [](Sitting& s) { s.words = 1000000001; }},
        {"words read of INT64_MAX", [](Sitting& s) { s.wordsRead = INT64_MAX; }},
        {"a million questions", [](Sitting& s) { s.questions = 1000000; }},
        {"more questions", [](Sitting& s) { s.questions = 1000001; }},
        {"more right than asked", [](Sitting& s) { s.questions = 2, s.rightAnswers = 3; }},
        {"negative right answers", [](Sitting& s) { s.rightAnswers = -1; }},
    };
    std::string inRange = SittingInRangeSql(""), times = SittingTimesInRangeSql("");
    std::string sql = "SELECT (" + inRange + ") AND started_ms <= ?1, (" + times +
                      ") AND started_ms <= ?1 FROM sittings WHERE uid = ?2";
    for (const Case& c : cases) {
        Sitting s = GoodSitting(kNow - kDay);
        c.change(s);
        s.uid = c.what;
        Add(1, s);
        sqlite3_stmt* row = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(log.db, sql.c_str(), -1, &row, nullptr), SQLITE_OK);
        sqlite3_bind_int64(row, 1, kNow);
        sqlite3_bind_text(row, 2, c.what, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(row), SQLITE_ROW) << c.what;
        SittingFault fault = FaultOfSitting(s, kNow);
        EXPECT_EQ(sqlite3_column_int(row, 0) != 0, fault == SittingFault::kNone) << c.what;
        EXPECT_EQ(sqlite3_column_int(row, 1) != 0, fault != SittingFault::kTime) << c.what;
        sqlite3_finalize(row);
    }
}

// Every figure read from the kept counts and the indexes is the one that
// summing every sitting gives, also after rows are changed and removed; the
// place is found among the sittings within range only.
TEST_F(HistoryCounts, FiguresAreThoseOfEverySittingSummedOneByOne) {
    Fixture();
    ExpectSameFigures(Read(), SummedOneByOne(Contents(), 84));
    ExpectSameFigures(Read(7), SummedOneByOne(Contents(), 7));

    // Book 1 stands after line 750 of 1000: its latest sitting, at line
    // 990, is out of range.
    HistoryData data = Read();
    auto one = std::find_if(data.books.begin(), data.books.end(),
                            [](const BookFigures& b) { return b.id == 1; });
    ASSERT_NE(one, data.books.end());
    EXPECT_EQ(one->percent, 75);

    Run("UPDATE sittings SET end_rate = -1 WHERE id % 7 = 0;"
        "UPDATE sittings SET reading_ms = reading_ms + 1000, questions = 0, right_answers = 0 "
        "WHERE id % 5 = 0;"
        "UPDATE sittings SET book_id = 2 WHERE id % 9 = 0;"
        "UPDATE sittings SET started_ms = started_ms - 20 * 86400000, ended_ms = ended_ms - 20 * "
        "86400000 WHERE id % 11 = 0;"
        "DELETE FROM sittings WHERE id % 6 = 0;"
        "UPDATE sittings SET end_rate = 300 WHERE id % 14 = 0;");
    ExpectSameFigures(Read(), SummedOneByOne(Contents(), 84));
}

// A log of the schema before is brought up to date with every row kept and
// the counts made from them; the sittings recorded after are counted too.
TEST_F(HistoryCounts, ALogOfTheSchemaBeforeIsUpgradedKeepingEveryRow) {
    Fixture();
    std::string drop = "DROP TABLE history_counts;";
    for (const char* index : {"sittings_in_range_by_time", "sittings_in_range_by_book",
                              "sittings_out_of_range", "sittings_read_through", "sittings_tests"})
        drop += std::string("DROP INDEX ") + index + ";";
    for (const char* trigger :
         {"history_count_added", "history_count_removed", "history_count_changed_from",
          "history_count_changed_to", "history_count_removed_book"})
        drop += std::string("DROP TRIGGER ") + trigger + ";";
    Run(drop + "PRAGMA user_version = 3;");
    LogContents before = Contents();
    CloseReadingLog(log);

    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, folder, false, warning), LogOpening::kOpened) << warning;
    LogContents after = Contents();
    ASSERT_EQ(after.sittings.size(), before.sittings.size());
    for (std::size_t i = 0; i < after.sittings.size(); i++)
        EXPECT_EQ(after.sittings[i].sitting.uid, before.sittings[i].sitting.uid);
    ExpectSameFigures(Read(), SummedOneByOne(after, 84));

    BookIdentity book;
    book.file.path = "/books/one.txt";
    book.file.size = 1;
    ASSERT_TRUE(RecordSitting(log, book, GoodSitting(kNow - kMinute * 20), -1, warning)) << warning;
    ExpectSameFigures(Read(), SummedOneByOne(Contents(), 84));
}

} // namespace
