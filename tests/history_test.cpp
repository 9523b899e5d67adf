// What --history prints for a log in a real SQLite file, filled through SQL
// with sittings on chosen days: a fixture of 12 weeks with gaps, an outlier,
// two unpaced tests and a finished book, checked row by row at 80, 60 and 40
// columns; rows no sitting can have, left out and counted; one book's
// sittings. Days are told in UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "log/history.h"
#include "log/history_data.h"
#include "log/reading_log.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"
#include "text/host_text.h"

namespace {

// 2024-10-04 (a Friday) 12:00 UTC, in milliseconds.
constexpr std::int64_t kFriday = 1728043200000;
// The tests tell days in UTC, where no clock change makes a day shorter or longer, so moving a
// time by whole days keeps its hour.
constexpr std::int64_t kDay = 86400000;
constexpr std::int64_t kMinute = 60000;

// A log of three books without sittings. Googletest builds a new object for each test, so the
// folder, the next lines and the uid counter start over every time. A test fills the log with Add
// or Fixture, then checks the text made from it.
class History : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = MakeTemporaryDirectory() + "/kelvarin";
        std::string warning;
        ASSERT_EQ(OpenReadingLog(log, folder, true, warning), LogOpening::kOpened) << warning;
        // Book 2 alone has a title; the others are shown by file name. The last number of each
        // line count is what the share read is told against: 3,846 of 10,000 lines make 38 % for
        // book 1, and 94 of 200 make 47 % for book 3.
        Run("INSERT INTO books (id, path, size, changed_sec, changed_nsec, fingerprint, title, "
            "since_ms) VALUES "
            "(1, '/books/war and peace.txt', 1, 0, 0, '', NULL, 0), "
            "(2, '/books/short.epub', 2, 0, 0, '', 'A Short Book', 0), "
            "(3, '/samples/sample.txt', 3, 0, 0, '', NULL, 0);"
            "INSERT INTO line_counts VALUES (1, 0, 10000), (2, 0, 40), (3, 0, 200);");
    }
    void TearDown() override { CloseReadingLog(log); }
    // RunOnLog answers with an empty string when all went well. A failed ASSERT leaves this
    // function but not the test that called it, so later checks still run and may fail as a
    // consequence.
    void Run(const std::string& sql) { ASSERT_EQ(RunOnLog(log, sql.c_str()), "") << sql; }

    // A sitting of `book` on day `day` (0 today) at 09:00 of `minutes` of
    // reading at `rate` words a minute, 20 words a line; `extra` sets more
    // columns ("kind = 'test', ...") after it is added.
    void Add(int book, int day, int minutes, int rate, const std::string& extra = "") {
        // The tests' present is noon, so three hours less is 09:00: day -1 starts at 2024-10-03
        // 09:00. Day 0 is already past, while day 1 and later lie in the future.
        std::int64_t start = kFriday - 3 * 3600000 + day * kDay;
        // The division drops a part of a line: 15 minutes at 270 words make 4,050 words but 202
        // lines. Rates are unaffected, as the words stay exact. Fewer than 20 words would give no
        // lines and a last line before the first.
        std::int64_t words = std::int64_t(minutes) * rate, lines = words / 20;
        // Each book is read on from where its sitting before stopped, so the order of the calls
        // sets the line numbers, whatever days they name. The place moves on even for a row that
        // `extra` then puts out of range.
        std::int32_t first = nextLine[book];
        nextLine[book] += std::int32_t(lines);
        std::ostringstream sql;
        // The start and end rates are 300 in every row unless `extra` changes them, so another
        // rate in the expected text comes from words and reading time.
        sql << "INSERT INTO sittings (book_id, started_ms, ended_ms, first_line, last_line, "
               "lines, words, paced_ms, start_rate, end_rate, constant_pace, wrap, ending, "
               "lines_read, words_read, reading_ms, furthest_line, uid) VALUES ("
            << book << ", " << start << ", " << start + minutes * kMinute << ", " << first << ", "
            << first + lines - 1 << ", " << lines << ", " << words << ", " << minutes * kMinute
            << ", 300, 300, 0, 0, 'key', " << lines << ", " << words << ", " << minutes * kMinute
            << ", " << first + lines - 1 << ", 'u" << ++added << "');";
        // The counter was raised while the INSERT was written, so this names the same row. A
        // separate UPDATE can set columns the INSERT leaves out, such as questions, and replace
        // those it fills, such as started_ms.
        if (!extra.empty())
            sql << "UPDATE sittings SET " << extra << " WHERE uid = 'u" << added << "';";
        Run(sql.str());
    }

    // Days -30 to -26 make the longest streak of 5 days, and -2 to 0 the present one of 3. Three
    // tests expect text worked out from these rows, so a change here has to be carried into all of
    // them.
    void Fixture() {
        Add(1, -81, 20, 240); // Monday of the first of the 12 weeks
        Add(1, -80, 10, 250);
        Add(1, -70, 30, 250); // after a week without reading
        // Two sittings on one day: the bar stands at their median, 270, while the calendar adds
        // their minutes, and 20 gets ▒ where 10 alone would get ░.
        Add(1, -60, 10, 260);
        Add(1, -60, 10, 280);
        // Exactly 15 minutes is no longer under 15, so the day gets ▒; in the same way the 30
        // minutes of day -70 get ▓.
        Add(1, -45, 15, 270);
        // The rates of this week are 1500, 280, 285, 290 and 295. Their median is 290, so the
        // weekly line hardly notices the outlier, where a mean would jump.
        Add(1, -30, 5, 1500); // the outlier
        for (int day = -29; day <= -26; day++) Add(1, day, 10, 280 + 5 * (day + 29));
        // With 4 of 5 right, 240 words a minute count as 192; the later test keeps its 290.
        // Together they have 1,880 words in 7 minutes, 268 a minute, and 9 of 10 right, which
        // makes the effective 241, fractions dropped.
        Add(3, -20, 3, 240, "kind = 'test', questions = 5, right_answers = 4");
        Add(2, -10, 20, 300, "ending = 'end', finished = 1, wrap = 1");
        Add(1, -2, 40, 300);
        Add(1, -1, 70, 310, "keys = 1");
        Add(3, 0, 4, 290, "kind = 'test', questions = 5, right_answers = 5");
    }

    // Reads the log again at each call. The same width decides how many recent days are read and
    // how many columns are filled, which keeps the two in step.
    std::string HistoryAt(int width, bool effective = false) {
        HistoryData data;
        std::string warning;
        EXPECT_TRUE(ReadHistoryData(log, kFriday, RecentDaysFor(width), data, warning)) << warning;
        return HistoryText(data, {kFriday, width, false, effective});
    }

    // As a member it is set before SetUp opens the log and stays until after TearDown.
    ScopedEnvironment zone{"TZ", "UTC"}; // days are told in UTC
    std::string folder;
    ReadingLog log;
    // The first line not yet read, by book id; slot 0 is unused. Calling Add for a book 4 would
    // need a fifth slot.
    int nextLine[4] = {1, 1, 1, 1};
    int added = 0;
};

// A newline at the end of the text gives no extra empty row, but blank rows between the sections
// are kept, and the expected rows count on them.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Goes on to the end of the longer list, so a missing row and a surplus one both fail, with
// "(none)" standing for the absent side.
void ExpectLines(const std::string& text, const std::vector<std::string>& expected) {
    std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); i++)
        EXPECT_EQ(i < lines.size() ? lines[i] : "(none)",
                  i < expected.size() ? expected[i] : "(none)")
            << "row " << i << " of\n"
            << text;
}

TEST_F(History, FitsEachWidthByDroppingWholeColumns) {
    Fixture();
    // The chart starts where the columns run out (the first two days of the
    // 12 weeks only at 80 are still out); the outlier of 4 Sep is drawn to
    // the top and marked; the tests are marked on the axis. The weekly line
    // has gaps for the weeks without reading. The tables drop done and
    // sittings, then the effective rate at 60, and time and the rate at 40;
    // the totals drop the effective rate at 40.
    struct Case {
        // The scale takes six columns and each day one: 80 leaves 74 days, from 2024-07-23; 60
        // leaves 54, from 2024-08-12; 40 leaves 34, from 2024-09-01.
        int width;
        // The top of a bar is rounded up to an eighth of a row: 270 stands 20 above 250, which is
        // 3.2 eighths of 50, drawn as ▄. The gain of 55 is this week's median of 300 less the
        // first week's 245, midway between 240 and 250.
        std::vector<std::string> lines;
    } cases[] = {
        {80,
         {
             "Reading rate, words a minute: the median (█) and the best (░) of each day",
             " 400 ┤                                           ▲                              ",
             " 350 ┤                                           █                            ▂ ",
             " 300 ┤             ▄              ▄              █▅▆▇█               █       ██▇",
             " 250 ┤   █         █              █              █████     ▇         █       ███",
             " 200 ┤   █         █              █              █████     █         █       ███",
             " 150 ┤   █         █              █              █████     █         █       ███",
             " 100 ┤   █         █              █              █████     █         █       ███",
             "  50 ┤   █         █              █              █████     █         █       ███",
             "     └─────────────────────────────────────────────────────•───────────────────•",
             "      2024-07-23                                                      2024-10-04",
             "▲ a day above the scale, • a day with an unpaced test",
             "",
             "Weekly median, 12 weeks: ▆▆ ▇ ▇ ▇▆ ██",
             "300 words a minute, +55 words a minute since 11 weeks ago",
             "unpaced 240 → 290 words a minute at 90 % right since 14 Sep (2 tests)",
             "",
             "Minutes read a day, 12 weeks: · none, ░ under 15, ▒ under 30, ▓ under 60, █ an",
             "hour or more",
             "Mon ▒ · · ▒ · · · · · · · ·",
             "Tue ░ · · · · ▒ · · · · ▒ ·",
             "Wed · · · · · · · ░ · · · ▓",
             "Thu · · · · · · · ░ · · · █",
             "Fri · ▓ · · · · · ░ · · · ░",
             "Sat · · · · · · · ░ ░ · ·",
             "Sun · · · · · · · ░ · · ·",
             "Streak: 3 days now, 5 days at the longest",
             "",
             "book                read  sittings        time  rate  effective        left",
             "sample.txt          47 %         2       7 min   268        241       7 min",
             "war and peace.txt   38 %        13  4 h 10 min   307          -  6 h 56 min",
             "A Short Book       100 %         1      20 min   300          -        read",
             "",
             "                  time   words  rate  effective",
             "this week   1 h 54 min  34,860   305        305",
             "this month  1 h 54 min  34,860   305        305",
             "all time    4 h 37 min  84,830   306        275",
         }},
        {60,
         {
             "Reading rate, words a minute: the median (█) and the best",
             "(░) of each day",
             " 400 ┤                       ▲                              ",
             " 350 ┤                       █                            ▂ ",
             " 300 ┤        ▄              █▅▆▇█               █       ██▇",
             " 250 ┤        █              █████     ▇         █       ███",
             " 200 ┤        █              █████     █         █       ███",
             " 150 ┤        █              █████     █         █       ███",
             " 100 ┤        █              █████     █         █       ███",
             "  50 ┤        █              █████     █         █       ███",
             "     └─────────────────────────────────•───────────────────•",
             "      2024-08-12                                  2024-10-04",
             "▲ a day above the scale, • a day with an unpaced test",
             "",
             "Weekly median, 12 weeks: ▆▆ ▇ ▇ ▇▆ ██",
             "300 words a minute, +55 words a minute since 11 weeks ago",
             "unpaced 240 → 290 words a minute at 90 % right since 14 Sep",
             "(2 tests)",
             "",
             "Minutes read a day, 12 weeks: · none, ░ under 15, ▒ under",
             "30, ▓ under 60, █ an hour or more",
             "Mon ▒ · · ▒ · · · · · · · ·",
             "Tue ░ · · · · ▒ · · · · ▒ ·",
             "Wed · · · · · · · ░ · · · ▓",
             "Thu · · · · · · · ░ · · · █",
             "Fri · ▓ · · · · · ░ · · · ░",
             "Sat · · · · · · · ░ ░ · ·",
             "Sun · · · · · · · ░ · · ·",
             "Streak: 3 days now, 5 days at the longest",
             "",
             "book                read        time  rate        left",
             "sample.txt          47 %       7 min   268       7 min",
             "war and peace.txt   38 %  4 h 10 min   307  6 h 56 min",
             "A Short Book       100 %      20 min   300        read",
             "",
             "                  time   words  rate  effective",
             "this week   1 h 54 min  34,860   305        305",
             "this month  1 h 54 min  34,860   305        305",
             "all time    4 h 37 min  84,830   306        275",
         }},
        {40,
         {
             "Reading rate, words a minute: the median",
             "(█) and the best (░) of each day",
             " 400 ┤   ▲                              ",
             " 350 ┤   █                            ▂ ",
             " 300 ┤   █▅▆▇█               █       ██▇",
             " 250 ┤   █████     ▇         █       ███",
             " 200 ┤   █████     █         █       ███",
             " 150 ┤   █████     █         █       ███",
             " 100 ┤   █████     █         █       ███",
             "  50 ┤   █████     █         █       ███",
             "     └─────────────•───────────────────•",
             "      2024-09-01              2024-10-04",
             "▲ a day above the scale, • a day with an",
             "unpaced test",
             "",
             "Weekly median, 12 weeks: ▆▆ ▇ ▇ ▇▆ ██",
             "300 words a minute, +55 words a minute",
             "since 11 weeks ago",
             "unpaced 240 → 290 words a minute at 90 %",
             "right since 14 Sep (2 tests)",
             "",
             "Minutes read a day, 12 weeks: · none, ░",
             "under 15, ▒ under 30, ▓ under 60, █ an",
             "hour or more",
             "Mon ▒ · · ▒ · · · · · · · ·",
             "Tue ░ · · · · ▒ · · · · ▒ ·",
             "Wed · · · · · · · ░ · · · ▓",
             "Thu · · · · · · · ░ · · · █",
             "Fri · ▓ · · · · · ░ · · · ░",
             "Sat · · · · · · · ░ ░ · ·",
             "Sun · · · · · · · ░ · · ·",
             "Streak: 3 days now, 5 days at the",
             "longest",
             "",
             "book                read        left",
             "sample.txt          47 %       7 min",
             "war and peace.txt   38 %  6 h 56 min",
             "A Short Book       100 %        read",
             "",
             "                  time   words  rate",
             "this week   1 h 54 min  34,860   305",
             "this month  1 h 54 min  34,860   305",
             "all time    4 h 37 min  84,830   306",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::string text = HistoryAt(c.width);
        ExpectLines(text, c.lines);
        // Counted in columns, since the bars and shades take several bytes each in UTF-8 and the
        // size of the string would be too large.
        for (const std::string& line : Lines(text)) EXPECT_LE(ColumnsOfText(line), c.width) << line;
    }
}

TEST_F(History, ChartsTheEffectiveRateOfSittingsWithQuestions) {
    Fixture();
    std::vector<std::string> lines = Lines(HistoryAt(80, true));
    // Title, chart, legend and the blank row after them make 14 rows, so the weekly line stands at
    // index 14.
    std::vector<std::string> chart(lines.begin(), lines.begin() + 14);
    // Only the two tests have questions, so the chart begins at the first of them. Its 192 is 42
    // above 150, or 6.72 eighths of a row, rounded up to ▇.
    std::vector<std::string> expected = {
        "Effective rate, words a minute times the share right: the median (█) and the",
        "best (░) of each day",
        " 400 ┤                     ",
        " 350 ┤                     ",
        " 300 ┤                    ▇",
        " 250 ┤                    █",
        " 200 ┤▇                   █",
        " 150 ┤█                   █",
        " 100 ┤█                   █",
        "  50 ┤█                   █",
        "     └•───────────────────•",
        "      2024-09-14 2024-10-04",
        "• a day with an unpaced test",
        "",
    };
    EXPECT_EQ(chart, expected);
    // After the space behind the colon each week has one column: eight empty, the week of the 192,
    // two empty, and this week. The 98 in the next row is 290 less 192.
    EXPECT_EQ(lines[14], "Weekly median, 12 weeks:         ▅  █");
    EXPECT_EQ(lines[15], "290 words a minute, +98 words a minute since 3 weeks ago");
}

TEST(SittingFault, RowsNoSittingCanHaveAreLeftOut) {
    // Every field is within its range, and each case spoils a fresh copy, so the fault found comes
    // from that one change.
    Sitting good;
    good.startedMs = kFriday - kDay;
    good.endedMs = good.startedMs + 10 * kMinute;
    good.readingMs = good.pacedMs = 10 * kMinute;
    good.lines = good.linesRead = 150;
    good.words = good.wordsRead = 3000;
    good.startRate = good.endRate = 300;
    good.questions = 5;
    good.rightAnswers = 4;
    struct Case {
        const char* what;
        void (*spoil)(Sitting&);
        // Reading time too long counts as a fault of time, not of rate. Too many words or right
        // answers are faults of rate: 2,000,000 words in 10 minutes are 200,000 a minute, above
        // the 100,000 allowed.
        SittingFault fault;
    } cases[] = {
        {"a sitting as it should be", [](Sitting&) {}, SittingFault::kNone},
        {"started at the end of time", [](Sitting& s) { s.startedMs = INT64_MAX; },
         SittingFault::kTime},
        {"started before 1970", [](Sitting& s) { s.startedMs = -1; }, SittingFault::kTime},
        {"in the future", [](Sitting& s) { s.startedMs = kFriday + kDay; }, SittingFault::kTime},
        {"ended before it started", [](Sitting& s) { s.endedMs = s.startedMs - 1; },
         SittingFault::kTime},
        {"lasted past a week", [](Sitting& s) { s.endedMs = INT64_MAX; }, SittingFault::kTime},
        {"read for longer than a week", [](Sitting& s) { s.readingMs = INT64_MAX; },
         SittingFault::kTime},
        {"an end rate of INT32_MAX", [](Sitting& s) { s.endRate = INT32_MAX; },
         SittingFault::kRate},
        {"a negative start rate", [](Sitting& s) { s.startRate = -300; }, SittingFault::kRate},
        {"words past any book", [](Sitting& s) { s.wordsRead = INT64_MAX; }, SittingFault::kRate},
        {"faster than anyone reads", [](Sitting& s) { s.wordsRead = 2000000; },
         SittingFault::kRate},
        {"more right than asked", [](Sitting& s) { s.rightAnswers = 6; }, SittingFault::kRate},
    };
    for (const Case& c : cases) {
        Sitting s = good;
        c.spoil(s);
        EXPECT_EQ(FaultOfSitting(s, kFriday), c.fault) << c.what;
    }
}

TEST_F(History, LeavesOutHostileRowsAndCountsThem) {
    // These are the Unicode line and paragraph separators, which could split a row of the table;
    // each must be shown as a question mark.
    Run("UPDATE books SET title = 'Line' || char(8232) || 'Break' || char(8233) || 'Here' "
        "WHERE id = 2;");
    Add(1, -1, 30, 300);
    // This reads 100 lines of a book counted at 40: the share stops at 100 %, while done stays 0
    // because the sitting is not marked finished.
    Add(2, -1, 10, 200);
    // Each of these three rows holds the largest value of an integer type. A sum that took in the
    // last one's reading time together with another sitting's would overflow.
    Add(1, -1, 10, 300, "started_ms = 9223372036854775807");
    Add(1, -1, 10, 300, "end_rate = 2147483647");
    Add(1, -1, 10, 300, "reading_ms = 9223372036854775807");
    Add(2, 3, 10, 300); // next Monday: in the future
    std::vector<std::string> lines = Lines(HistoryAt(80));
    // The last nine rows run from the heading of the table to the count of sittings left out. The
    // totals hold just the two good sittings: 11,000 words in 40 minutes, 275 a minute.
    std::vector<std::string> tail(lines.end() - 9, lines.end());
    std::vector<std::string> expected = {
        "book                read  done  sittings    time  rate         left",
        "war and peace.txt    4 %     0         1  30 min   300  10 h 45 min",
        "Line?Break?Here    100 %     0         1  10 min   200            -",
        "",
        "              time   words  rate",
        "this week   40 min  11,000   275",
        "this month  40 min  11,000   275",
        "all time    40 min  11,000   275",
        "4 sittings left out: times or rates out of range",
    };
    EXPECT_EQ(tail, expected);
}

TEST_F(History, ListsOneBooksSittingsAndFindsItByItsName) {
    Fixture();
    Add(1, 0, 1, 300, "started_ms = 9223372036854775807");
    HistoryView view{kFriday, 80, false, false};
    std::vector<Sitting> sittings = SittingsOfBook(log, 2, INT64_MIN);
    EXPECT_EQ(BookHistoryText("/books/short.epub", sittings, view),
              "Sittings of /books/short.epub\n"
              "2024-09-24 09:00  lines 1 to 300, 20 min 0 s, at 300 words a minute,\n"
              "  read at 300, --wrap; read to the end\n");
    std::string one = BookHistoryText("/books/war and peace.txt", SittingsOfBook(log, 1, 0), view);
    EXPECT_NE(one.find("2024-10-03 09:00  lines 2,762 to 3,846, 1 h 10 min 0 s, at 300 words a "
                       "minute,\n  read at 310, --keys; stopped by a key\n"),
              std::string::npos)
        << one;
    // The wrap flag is set on book 2's sitting alone, so finding it here would mean that rows of
    // another book had slipped in.
    EXPECT_EQ(one.find("--wrap"), std::string::npos);
    // The sentence has 38 characters and its newline is the 39th. It counts the one sitting added
    // above with a start out of range.
    EXPECT_EQ(one.substr(one.size() - 39), "1 sitting left out: times out of range\n");

    // A name has to match as a whole: "Short Book" is part of a title and still finds nothing.
    struct Case {
        const char* name;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"A Short Book", {2}},      // the title, as the table shows it
        {"short.epub", {2}},        // the file's name
        {"war and peace.txt", {1}}, // the name shown, a file's
        {"Short Book", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        for (const NamedBook& book : BooksNamed(log, c.name)) ids.push_back(book.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // A second file of the same name in another folder. The name cannot tell the two apart, so
    // both must come back.
    Run("INSERT INTO books (id, path, size, changed_sec, changed_nsec, fingerprint, title, "
        "since_ms) VALUES (4, '/other/short.epub', 4, 0, 0, '', NULL, 0)");
    EXPECT_EQ(BooksNamed(log, "short.epub").size(), 2u);
}

} // namespace
