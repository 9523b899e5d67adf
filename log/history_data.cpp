#include "log/history_data.h"

#include <algorithm>
#include <array>
#include <map>

#include "log/history_counts.h"
#include "log/reading_progress.h"
#include "log/resume_rule.h"
#include "text/terminal_safe_name.h"
#include "text/time_text.h"

namespace {

constexpr std::int64_t kDayMs = 86400000;
constexpr std::int64_t kWeekMs = 7 * kDayMs;
constexpr std::int64_t kMostWordsAMinute = 100000;
constexpr std::int64_t kMostLines = 100000000;
constexpr std::int64_t kMostWords = 1000000000;
constexpr std::int32_t kMostQuestions = 1000000;

// One query on the log, finalized when it goes.
struct Query {
    sqlite3_stmt* handle = nullptr;
    int result = SQLITE_OK;
    Query(ReadingLog& log, const std::string& sql) {
        result = sqlite3_prepare_v2(log.db, sql.c_str(), -1, &handle, nullptr);
    }
    ~Query() { sqlite3_finalize(handle); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    void Bind(int at, std::int64_t value) {
        if (handle != nullptr) sqlite3_bind_int64(handle, at, value);
    }
    bool Row() {
        if (handle == nullptr) return false;
        result = sqlite3_step(handle);
        return result == SQLITE_ROW;
    }
    bool Done() const { return result == SQLITE_DONE; }
    // Ready to run again with new values bound.
    void Reset() {
        sqlite3_reset(handle);
        result = SQLITE_OK;
    }
    std::int64_t Number(int column) { return sqlite3_column_int64(handle, column); }
    bool Null(int column) { return sqlite3_column_type(handle, column) == SQLITE_NULL; }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(handle, column);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
};

// Local midnight of day `day` as milliseconds since the epoch: the first
// millisecond whose local day is `day`, found by stepping from UTC midnight.
std::int64_t StartOfDayMs(std::int32_t day) {
    std::int64_t ms = std::int64_t(day) * kDayMs;
    // Time zones lie within a day of UTC: search the two days around it.
    std::int64_t low = ms - kDayMs, high = ms + kDayMs;
    while (low < high) {
        std::int64_t middle = low + (high - low) / 2;
        if (LocalDay(middle) < day) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// A row of the sittings table as the history reads it.
constexpr const char* kRowColumns =
    "book_id, started_ms, ended_ms, reading_ms, paced_ms, lines, lines_read, words, words_read, "
    "start_rate, end_rate, questions, right_answers, last_line, wrap, ending = 'end', "
    "ending = 'imported', finished, kind = 'test', furthest_line";

struct Row {
    std::int64_t bookId = 0;
    Sitting sitting;
    bool imported = false;
    bool finishedReadThrough = false; // read past the book's last line
};

void RowOf(Query& rows, Row& row) {
    auto narrow = [&](int column) {
        // Out of the 32-bit range: kept out of range, never wrapped into it.
        return std::int32_t(std::clamp<std::int64_t>(rows.Number(column), INT32_MIN, INT32_MAX));
    };
    Sitting& s = row.sitting;
    row.bookId = rows.Number(0);
    s.startedMs = rows.Number(1);
    s.endedMs = rows.Number(2);
    s.readingMs = rows.Number(3);
    s.pacedMs = rows.Number(4);
    s.lines = narrow(5);
    s.linesRead = narrow(6);
    s.words = rows.Number(7);
    s.wordsRead = rows.Number(8);
    s.startRate = narrow(9);
    s.endRate = narrow(10);
    s.questions = narrow(11);
    s.rightAnswers = narrow(12);
    s.lastLine = narrow(13);
    s.wrap = rows.Number(14) != 0;
    bool end = rows.Number(15) != 0;
    row.imported = rows.Number(16) != 0;
    s.ending = end ? SittingEnd::kEndOfText : SittingEnd::kKey;
    s.finished = rows.Number(17) != 0;
    row.finishedReadThrough = s.finished || end;
    s.kind = rows.Number(18) != 0 ? SittingKind::kTest : SittingKind::kPaced;
    s.furthestLine = narrow(19);
}

// The queries of a history, each on an index that holds only what it needs
// (history_counts.h): none reads every sitting. ?1 is the moment asked at.
struct HistorySql {
    std::string books;       // the books, their lines and their kept counts
    std::string future;      // rows within range but in the future, by book
    std::string leftOut;     // rows out of range: how many, how many by time
    std::string span;        // the sittings from ?2 to ?1
    std::string firstOfDays; // the sittings from ?2 on, for the first of a day
    std::string firstTest, lastTest;
    std::string readThrough; // book ?2's last read-through's end
    std::string last;        // book ?2's latest sitting from ?3 on
    std::string furthest;    // book ?2's furthest sitting from ?3 on
    std::string before;      // book ?2's words and lines before ?3
    std::string since;       // book ?2's words and lines from ?3 on
    std::string latest;      // book ?2's sittings, latest first, for the last end
};

HistorySql HistorySqlTexts() {
    std::string inRange = SittingInRangeSql("");
    std::string counts, future;
    auto ofRow = HistoryCountsOfRow("");
    for (int c = 0; c < kHistoryCountColumns; c++) {
        counts += std::string(", coalesce(h.") + kHistoryCountNames[std::size_t(c)] + ", 0)";
        future += ", sum(" + ofRow[std::size_t(c)] + ")";
    }
    std::string row = std::string("SELECT ") + kRowColumns + " FROM sittings ";
    std::string byTime = " FROM sittings INDEXED BY sittings_in_range_by_time WHERE " + inRange;
    std::string byBook = " FROM sittings INDEXED BY sittings_in_range_by_book WHERE " + inRange +
                         " AND book_id = ?2";
    std::string test = " FROM sittings INDEXED BY sittings_tests WHERE kind = 'test' AND " +
                       inRange +
                       " AND reading_ms > 0 AND ending <> 'imported' AND started_ms <= ?1 ";
    std::string ofBook = " WHERE book_id = ?2 AND started_ms BETWEEN ?3 AND ?1 AND " + inRange;
    HistorySql sql;
    sql.books = "SELECT b.id, b.path, coalesce(b.title, ''), b.since_ms, "
                "(SELECT lines FROM line_counts WHERE book_id = b.id AND wrap = 0), "
                "(SELECT lines FROM line_counts WHERE book_id = b.id AND wrap = 1)" +
                counts + " FROM books b LEFT JOIN history_counts h ON h.book_id = b.id";
    sql.future = "SELECT book_id, count(*) - sum(ending = 'imported')" + future + byTime +
                 " AND started_ms > ?1 GROUP BY book_id";
    sql.leftOut = "SELECT count(*), coalesce(sum(NOT (" + SittingTimesInRangeSql("") +
                  ") OR started_ms > ?1), 0) FROM sittings INDEXED BY sittings_out_of_range "
                  "WHERE NOT (" +
                  inRange + ") AND ending <> 'imported'";
    sql.span = "SELECT started_ms, book_id, reading_ms, words_read, questions, right_answers, "
               "kind = 'test'" +
               byTime + " AND started_ms BETWEEN ?2 AND ?1 AND ending <> 'imported'";
    sql.firstOfDays = "SELECT started_ms, book_id" + byTime +
                      " AND started_ms BETWEEN ?2 AND ?1 AND ending <> 'imported'";
    sql.firstTest =
        "SELECT started_ms, book_id, words_read, reading_ms" + test + "ORDER BY started_ms, id";
    sql.lastTest = "SELECT started_ms, book_id, words_read, reading_ms" + test +
                   "ORDER BY started_ms DESC, id DESC";
    sql.readThrough = "SELECT started_ms FROM sittings INDEXED BY sittings_read_through "
                      "WHERE book_id = ?2 AND (finished OR ending = 'end') AND started_ms <= ?1 "
                      "AND " +
                      inRange + " ORDER BY started_ms DESC LIMIT 1";
    sql.last =
        row + "INDEXED BY sittings_by_book" + ofBook + " ORDER BY started_ms DESC, id DESC LIMIT 1";
    sql.furthest = row + "INDEXED BY sittings_by_reach" + ofBook +
                   " ORDER BY furthest_line DESC, started_ms DESC, id DESC LIMIT 1";
    sql.before = "SELECT words, lines" + byBook + " AND started_ms < ?3";
    sql.since = "SELECT words, lines" + byBook + " AND started_ms BETWEEN ?3 AND ?1";
    sql.latest = "SELECT started_ms, ended_ms" + byBook +
                 " AND started_ms <= ?1 AND ending <> 'imported' ORDER BY started_ms DESC";
    return sql;
}

// Each book's figures and what its progress is told from.
struct BookFold {
    BookFigures figures;
    std::int32_t textLines = -1, wrapTextLines = -1;         // the book's lines; -1 not known
    std::array<std::int64_t, kHistoryCountColumns> counts{}; // history_counts.h
    std::int64_t sinceMs = INT64_MIN;                        // the current read-through's start
    std::int64_t lastStarted = INT64_MIN;                    // the latest sitting's start
    Sitting last;                                            // the latest sitting
    bool hasFurthest = false;
    Sitting furthest;                  // the furthest of the read-through
    std::int64_t words = 0, lines = 0; // shown in the read-through
};
using Folds = std::map<std::int64_t, BookFold>;

void Add(Totals& totals, std::int64_t readingMs, std::int64_t wordsRead, std::int64_t questions,
         std::int64_t rightAnswers) {
    totals.readingMs += readingMs;
    totals.wordsRead += wordsRead;
    totals.questions += questions;
    totals.rightAnswers += rightAnswers;
}

// % of the current read-through and time left by the progress routines over
// the read-through's furthest sitting (carrying its words and lines shown)
// and its latest: what the resume rule and the progress take from all of them.
void AddProgress(BookFold& fold, std::int32_t lines, std::int32_t wrapLines) {
    if (fold.lastStarted == INT64_MIN) return;
    std::vector<Sitting> sittings;
    if (fold.hasFurthest && !(fold.last.ending == SittingEnd::kEndOfText)) {
        Sitting furthest = fold.furthest;
        furthest.ending = SittingEnd::kKey;
        furthest.words = fold.words;
        furthest.lines = std::int32_t(std::min<std::int64_t>(fold.lines, INT32_MAX));
        sittings.push_back(furthest);
        fold.last.words = 0;
        fold.last.lines = 0;
    }
    sittings.push_back(fold.last);
    ResumePoint point = ResumeRule(sittings);
    Progress progress =
        ProgressOf(sittings, point, point.wrap ? wrapLines : lines, fold.last.endRate);
    BookFigures& book = fold.figures;
    book.finished = progress.finished;
    if (progress.known || progress.finished)
        book.percent = progress.finished ? 100 : progress.percent;
    if (progress.known && !progress.finished && progress.msLeft > 0) book.msLeft = progress.msLeft;
}

// The books with their kept counts, less those of sittings still to come,
// which are left out for their time.
bool ReadBooks(ReadingLog& log, const HistorySql& sql, std::int64_t nowMs, Folds& folds,
               HistoryData& data) {
    Query books(log, sql.books);
    while (books.Row()) {
        BookFold& fold = folds[books.Number(0)];
        fold.figures.id = books.Number(0);
        fold.figures.path = books.Text(1);
        fold.figures.title = books.Text(2);
        fold.sinceMs = books.Number(3);
        fold.textLines = books.Null(4) ? -1 : std::int32_t(books.Number(4));
        fold.wrapTextLines = books.Null(5) ? -1 : std::int32_t(books.Number(5));
        for (int c = 0; c < kHistoryCountColumns; c++)
            fold.counts[std::size_t(c)] = books.Number(6 + c);
    }
    if (!books.Done()) return false;
    Query future(log, sql.future);
    future.Bind(1, nowMs);
    while (future.Row()) {
        data.leftOutForTime += future.Number(1);
        auto found = folds.find(future.Number(0));
        if (found == folds.end()) continue;
        for (int c = 0; c < kHistoryCountColumns; c++)
            found->second.counts[std::size_t(c)] -= future.Number(2 + c);
    }
    if (!future.Done()) return false;
    Query leftOut(log, sql.leftOut);
    leftOut.Bind(1, nowMs);
    if (!leftOut.Row()) return false;
    data.leftOutForTime += leftOut.Number(1);
    data.leftOutForRate += leftOut.Number(0) - leftOut.Number(1);
    return true;
}

// This week's and this month's totals and the recent sittings, from `fromMs`.
bool ReadSpan(ReadingLog& log, const HistorySql& sql, std::int64_t nowMs, std::int64_t fromMs,
              std::int64_t recentFrom, std::int64_t weekFrom, std::int64_t monthFrom,
              const Folds& folds, HistoryData& data) {
    Query rows(log, sql.span);
    rows.Bind(1, nowMs);
    rows.Bind(2, fromMs);
    while (rows.Row()) {
        if (folds.count(rows.Number(1)) == 0) continue;
        std::int64_t started = rows.Number(0), readingMs = rows.Number(2),
                     wordsRead = rows.Number(3);
        auto questions = std::int32_t(rows.Number(4)), right = std::int32_t(rows.Number(5));
        if (started >= monthFrom) Add(data.month, readingMs, wordsRead, questions, right);
        if (started >= weekFrom) Add(data.week, readingMs, wordsRead, questions, right);
        if (started >= recentFrom)
            data.recent.push_back(
                {LocalDay(started), readingMs, wordsRead, questions, right, rows.Number(6) != 0});
    }
    return rows.Done();
}

// Every local day with reading, by finding the first sitting of each from
// the day after the last found: a search a day, not a row a sitting. A
// sitting's day is its quarter hour's (every time zone's offset is a whole
// number of quarter hours).
bool ReadDays(ReadingLog& log, const HistorySql& sql, std::int64_t nowMs, const Folds& folds,
              std::vector<std::int32_t>& days) {
    Query rows(log, sql.firstOfDays);
    std::int64_t from = 0;
    while (from <= nowMs) {
        rows.Reset();
        rows.Bind(1, nowMs);
        rows.Bind(2, from);
        bool found = false;
        while (!found && rows.Row()) found = folds.count(rows.Number(1)) != 0;
        if (!found) return rows.Done();
        std::int64_t started = rows.Number(0);
        std::int32_t day = LocalDay(started / 900000 * 900000);
        if (days.empty() || days.back() != day) days.push_back(day);
        from = std::max(StartOfDayMs(day + 1), started + 1);
    }
    return true;
}

// The first and the latest unpaced test's rates, when there are tests.
bool ReadTestEnds(ReadingLog& log, const HistorySql& sql, std::int64_t nowMs, const Folds& folds,
                  TestFigures& tests) {
    if (tests.count == 0) return true;
    for (const std::string* ends : {&sql.firstTest, &sql.lastTest}) {
        Query rows(log, *ends);
        rows.Bind(1, nowMs);
        bool found = false;
        while (!found && rows.Row()) found = folds.count(rows.Number(1)) != 0;
        if (!found) return rows.Done();
        std::int64_t rate = WordsAMinute(rows.Number(2), rows.Number(3));
        if (ends == &sql.firstTest) {
            tests.firstMs = rows.Number(0);
            tests.firstRate = rate;
        } else {
            tests.lastRate = rate;
        }
    }
    return true;
}

// The sums of the words and lines of the rows of `first` or of `second`,
// whichever has fewer: both are stepped in turn until one is done, so that
// the cost is that of the shorter; true when it is `first`.
bool ShorterSum(Query& first, Query& second, std::int64_t& words, std::int64_t& lines,
                bool& failed) {
    std::int64_t sums[2][2] = {};
    Query* queries[2] = {&first, &second};
    for (;;) {
        for (int q = 0; q < 2; q++) {
            if (!queries[q]->Row()) {
                failed = !queries[q]->Done();
                words = sums[q][0];
                lines = sums[q][1];
                return q == 0;
            }
            sums[q][0] += queries[q]->Number(0);
            sums[q][1] += queries[q]->Number(1);
        }
    }
}

// The queries that tell where a book stands, prepared once for every book.
struct StandingQueries {
    Query readThrough, last, furthest, before, since, latest;
    StandingQueries(ReadingLog& log, const HistorySql& sql)
        : readThrough(log, sql.readThrough), last(log, sql.last), furthest(log, sql.furthest),
          before(log, sql.before), since(log, sql.since), latest(log, sql.latest) {}
};

// Where book `id` stands: its current read-through's start, latest and
// furthest sittings, the words and lines shown since, and when it was last
// read; each found by index.
bool ReadStanding(StandingQueries& q, std::int64_t nowMs, std::int64_t id, BookFold& fold) {
    for (Query* query : {&q.readThrough, &q.last, &q.furthest, &q.before, &q.since, &q.latest})
        query->Reset();
    q.readThrough.Bind(1, nowMs);
    q.readThrough.Bind(2, id);
    if (q.readThrough.Row())
        fold.sinceMs = std::max(fold.sinceMs, q.readThrough.Number(0));
    else if (!q.readThrough.Done())
        return false;
    Row row;
    for (Query* rows : {&q.last, &q.furthest}) {
        rows->Bind(1, nowMs);
        rows->Bind(2, id);
        rows->Bind(3, fold.sinceMs);
        if (!rows->Row()) return rows->Done();
        RowOf(*rows, row);
        if (rows == &q.last) {
            fold.lastStarted = row.sitting.startedMs;
            fold.last = row.sitting;
        } else {
            fold.furthest = row.sitting;
            fold.hasFurthest = true;
        }
    }
    for (Query* sums : {&q.before, &q.since}) {
        sums->Bind(1, nowMs);
        sums->Bind(2, id);
        sums->Bind(3, fold.sinceMs);
    }
    bool failed = false;
    if (!ShorterSum(q.since, q.before, fold.words, fold.lines, failed)) {
        // All the rows up to now, less those before.
        fold.words = fold.counts[9] - fold.words;
        fold.lines = fold.counts[10] - fold.lines;
    }
    if (failed) return false;
    q.latest.Bind(1, nowMs);
    q.latest.Bind(2, id);
    // A sitting ends within a week of its start: none that began a week
    // before the latest end found can end later.
    while (q.latest.Row() && q.latest.Number(0) + kWeekMs > fold.figures.lastMs)
        fold.figures.lastMs = std::max(fold.figures.lastMs, q.latest.Number(1));
    return q.latest.result == SQLITE_ROW || q.latest.Done();
}

} // namespace

SittingFault FaultOfSitting(const Sitting& s, std::int64_t nowMs) {
    auto within = [](std::int64_t n, std::int64_t low, std::int64_t high) {
        return n >= low && n <= high;
    };
    bool times = within(s.startedMs, 0, nowMs) && s.endedMs >= s.startedMs &&
                 s.endedMs - s.startedMs <= kWeekMs && within(s.readingMs, 0, kWeekMs) &&
                 within(s.pacedMs, 0, kWeekMs);
    if (!times) return SittingFault::kTime;
    bool rates = within(s.startRate, 0, kMostWordsAMinute) &&
                 within(s.endRate, 0, kMostWordsAMinute) && within(s.lines, 0, kMostLines) &&
                 within(s.linesRead, 0, kMostLines) && within(s.words, 0, kMostWords) &&
                 within(s.wordsRead, 0, kMostWords) &&
                 WordsAMinute(s.wordsRead, s.readingMs) <= kMostWordsAMinute &&
                 within(s.questions, 0, kMostQuestions) && within(s.rightAnswers, 0, s.questions);
    return rates ? SittingFault::kNone : SittingFault::kRate;
}

std::int64_t WordsAMinute(std::int64_t words, std::int64_t ms) {
    if (ms <= 0 || words <= 0) return 0;
    // words * 60000 / ms, without the product's overflow.
    return words / ms * 60000 + words % ms * 60000 / ms;
}

std::string BookName(const std::string& path, const std::string& title) {
    if (!title.empty()) return title;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadHistoryData(ReadingLog& log, std::int64_t nowMs, int recentDays, HistoryData& data,
                     std::string& warning) {
    data = HistoryData{};
    data.today = LocalDay(nowMs);
    data.firstRecentDay = data.today - std::max(recentDays, 1) + 1;
    std::int64_t recentFrom = StartOfDayMs(data.firstRecentDay);
    std::int64_t weekFrom = StartOfDayMs(data.today - Weekday(data.today));
    std::int64_t monthFrom = StartOfDayMs(data.today - (DayOfMonth(data.today) - 1));
    HistorySql sql = HistorySqlTexts();
    Folds folds;
    bool read = log.db != nullptr && ReadBooks(log, sql, nowMs, folds, data);
    TestFigures& tests = data.tests;
    for (auto& [id, fold] : folds) {
        const auto& c = fold.counts;
        BookFigures& book = fold.figures;
        book.sittings = c[0];
        book.readingMs = c[1];
        book.wordsRead = c[2];
        book.questions = c[3];
        book.rightAnswers = c[4];
        book.readThroughs = c[5];
        tests.count += c[6];
        tests.questions += c[7];
        tests.rightAnswers += c[8];
        Add(data.all, c[1], c[2], c[3], c[4]);
    }
    read = read &&
           ReadSpan(log, sql, nowMs, std::min({recentFrom, weekFrom, monthFrom}), recentFrom,
                    weekFrom, monthFrom, folds, data) &&
           ReadDays(log, sql, nowMs, folds, data.days) &&
           ReadTestEnds(log, sql, nowMs, folds, tests);
    StandingQueries standing(log, sql);
    for (auto& [id, fold] : folds) {
        if (!read || fold.figures.sittings == 0) continue;
        read = ReadStanding(standing, nowMs, id, fold);
        AddProgress(fold, fold.textLines, fold.wrapTextLines);
        data.books.push_back(fold.figures);
    }
    if (!read) {
        warning = "kelvarin: warning: the reading log " + log.path +
                  " cannot be read: " + (log.db != nullptr ? sqlite3_errmsg(log.db) : "not open");
        return false;
    }
    std::stable_sort(data.recent.begin(), data.recent.end(),
                     [](const RecentSitting& a, const RecentSitting& b) { return a.day < b.day; });
    std::stable_sort(
        data.books.begin(), data.books.end(),
        [](const BookFigures& a, const BookFigures& b) { return a.lastMs > b.lastMs; });
    return true;
}

std::vector<NamedBook> BooksNamed(ReadingLog& log, const std::string& name) {
    std::vector<NamedBook> books;
    Query rows(log, "SELECT id, path, coalesce(title, '') FROM books ORDER BY id DESC");
    while (rows.Row()) {
        NamedBook book{rows.Number(0), rows.Text(1), rows.Text(2)};
        std::string shown = BookName(book.path, book.title);
        if (shown == name || NameSafeForTerminal(shown) == name || BookName(book.path, "") == name)
            books.push_back(book);
    }
    return books;
}

std::string HistoryQueryPlan(ReadingLog& log) {
    HistorySql sql = HistorySqlTexts();
    std::string plan;
    for (const std::string* text :
         {&sql.books, &sql.future, &sql.leftOut, &sql.span, &sql.firstOfDays, &sql.firstTest,
          &sql.lastTest, &sql.readThrough, &sql.last, &sql.furthest, &sql.before, &sql.since,
          &sql.latest}) {
        Query explain(log, "EXPLAIN QUERY PLAN " + *text);
        while (explain.Row()) plan += explain.Text(3) + "\n";
        if (!explain.Done())
            plan += "(cannot be planned: " + std::string(sqlite3_errmsg(log.db)) + ")\n";
    }
    return plan;
}
