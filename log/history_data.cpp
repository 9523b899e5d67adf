#include "log/history_data.h"

#include <algorithm>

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
    std::int64_t Number(int column) { return sqlite3_column_int64(handle, column); }
    bool Null(int column) { return sqlite3_column_type(handle, column) == SQLITE_NULL; }
    std::string Text(int column) {
        const unsigned char* text = sqlite3_column_text(handle, column);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
};

// The columns FaultOfSitting looks at, in the order sitting_fault() takes them.
constexpr const char* kFaultColumns =
    "started_ms, ended_ms, reading_ms, paced_ms, lines, lines_read, words, words_read, "
    "start_rate, end_rate, questions, right_answers";

// sitting_fault(the columns above, now): FaultOfSitting in SQL, so that the
// database sums only the rows the history counts by the one rule.
void SittingFaultInSql(sqlite3_context* context, int, sqlite3_value** values) {
    Sitting s;
    s.startedMs = sqlite3_value_int64(values[0]);
    s.endedMs = sqlite3_value_int64(values[1]);
    s.readingMs = sqlite3_value_int64(values[2]);
    s.pacedMs = sqlite3_value_int64(values[3]);
    auto narrow = [](sqlite3_value* value) {
        // Out of the 32-bit range: kept out of range, never wrapped into it.
        std::int64_t n = sqlite3_value_int64(value);
        return std::int32_t(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
    };
    s.lines = narrow(values[4]);
    s.linesRead = narrow(values[5]);
    s.words = sqlite3_value_int64(values[6]);
    s.wordsRead = sqlite3_value_int64(values[7]);
    s.startRate = narrow(values[8]);
    s.endRate = narrow(values[9]);
    s.questions = narrow(values[10]);
    s.rightAnswers = narrow(values[11]);
    sqlite3_result_int(context, int(FaultOfSitting(s, sqlite3_value_int64(values[12]))));
}

// The rows the history counts: sittings (no imported positions) within the rule.
std::string Counted() {
    return std::string("ending <> 'imported' AND sitting_fault(") + kFaultColumns + ", ?1) = 0";
}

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

void ReadLeftOut(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, std::string("SELECT sitting_fault(") + kFaultColumns +
                        ", ?1) AS fault, count(*) FROM sittings WHERE ending <> 'imported' "
                        "GROUP BY fault");
    rows.Bind(1, nowMs);
    while (rows.Row()) {
        if (rows.Number(0) == int(SittingFault::kTime)) data.leftOutForTime = rows.Number(1);
        if (rows.Number(0) == int(SittingFault::kRate)) data.leftOutForRate = rows.Number(1);
    }
    read = read && rows.Done();
}

void ReadRecent(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, "SELECT started_ms, reading_ms, words_read, questions, right_answers, "
                    "kind = 'test' FROM sittings WHERE started_ms >= ?2 AND " +
                        Counted() + " ORDER BY started_ms");
    rows.Bind(1, nowMs);
    rows.Bind(2, StartOfDayMs(data.firstRecentDay));
    while (rows.Row())
        data.recent.push_back({LocalDay(rows.Number(0)), rows.Number(1), rows.Number(2),
                               std::int32_t(rows.Number(3)), std::int32_t(rows.Number(4)),
                               rows.Number(5) != 0});
    read = read && rows.Done();
}

// Every day with reading: the quarter hours with a sitting's start, each
// taken to its local day (every time zone's offset is a whole number of
// quarter hours), so that the database gives at most 96 rows a day.
void ReadDays(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, "SELECT DISTINCT started_ms / 900000 FROM sittings WHERE " + Counted());
    rows.Bind(1, nowMs);
    while (rows.Row()) data.days.push_back(LocalDay(rows.Number(0) * 900000));
    read = read && rows.Done();
    std::sort(data.days.begin(), data.days.end());
    data.days.erase(std::unique(data.days.begin(), data.days.end()), data.days.end());
}

void ReadTotals(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, "SELECT "
                    "sum(CASE WHEN started_ms >= ?2 THEN reading_ms END), "
                    "sum(CASE WHEN started_ms >= ?2 THEN words_read END), "
                    "sum(CASE WHEN started_ms >= ?2 THEN questions END), "
                    "sum(CASE WHEN started_ms >= ?2 THEN right_answers END), "
                    "sum(CASE WHEN started_ms >= ?3 THEN reading_ms END), "
                    "sum(CASE WHEN started_ms >= ?3 THEN words_read END), "
                    "sum(CASE WHEN started_ms >= ?3 THEN questions END), "
                    "sum(CASE WHEN started_ms >= ?3 THEN right_answers END), "
                    "sum(reading_ms), sum(words_read), sum(questions), sum(right_answers) "
                    "FROM sittings WHERE " +
                        Counted());
    rows.Bind(1, nowMs);
    std::int32_t monday = data.today - Weekday(data.today);
    rows.Bind(2, StartOfDayMs(monday));
    rows.Bind(3, StartOfDayMs(data.today - (DayOfMonth(data.today) - 1)));
    if (rows.Row()) {
        Totals* totals[] = {&data.week, &data.month, &data.all};
        for (int t = 0; t < 3; t++)
            *totals[t] = {rows.Number(4 * t), rows.Number(4 * t + 1), rows.Number(4 * t + 2),
                          rows.Number(4 * t + 3)};
    }
    read = read && rows.result == SQLITE_ROW;
}

void ReadTests(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, "SELECT started_ms, words_read, reading_ms, questions, right_answers "
                    "FROM sittings WHERE kind = 'test' AND reading_ms > 0 AND " +
                        Counted() + " ORDER BY started_ms");
    rows.Bind(1, nowMs);
    TestFigures& tests = data.tests;
    while (rows.Row()) {
        std::int64_t rate = WordsAMinute(rows.Number(1), rows.Number(2));
        if (tests.count == 0) {
            tests.firstMs = rows.Number(0);
            tests.firstRate = rate;
        }
        tests.lastRate = rate;
        tests.count++;
        tests.questions += rows.Number(3);
        tests.rightAnswers += rows.Number(4);
    }
    read = read && rows.Done();
}

// % of the current read-through and time left, by the progress routine over
// the book's sittings since it was last read to its end (the resume rule looks
// no further back), at the rate in force on its last sitting.
void AddProgress(ReadingLog& log, std::int64_t nowMs, std::int64_t sinceMs, std::int32_t lines,
                 std::int32_t wrapLines, BookFigures& book) {
    std::vector<Sitting> sittings;
    for (const Sitting& s : SittingsOfBook(log, book.id, sinceMs))
        if (FaultOfSitting(s, nowMs) == SittingFault::kNone) sittings.push_back(s);
    if (sittings.empty()) return;
    ResumePoint point = ResumeRule(sittings);
    Progress progress =
        ProgressOf(sittings, point, point.wrap ? wrapLines : lines, sittings.back().endRate);
    book.finished = progress.finished;
    if (progress.known || progress.finished)
        book.percent = progress.finished ? 100 : progress.percent;
    if (progress.known && !progress.finished && progress.msLeft > 0) book.msLeft = progress.msLeft;
}

void ReadBooks(ReadingLog& log, std::int64_t nowMs, HistoryData& data, bool& read) {
    Query rows(log, "SELECT b.id, b.path, coalesce(b.title, ''), b.since_ms, "
                    "(SELECT lines FROM line_counts WHERE book_id = b.id AND wrap = 0), "
                    "(SELECT lines FROM line_counts WHERE book_id = b.id AND wrap = 1), "
                    "count(*), sum(reading_ms), sum(words_read), sum(finished OR ending = 'end'), "
                    "sum(questions), sum(right_answers), max(ended_ms), "
                    "max(CASE WHEN finished OR ending = 'end' THEN started_ms END) "
                    "FROM books b JOIN sittings s ON s.book_id = b.id WHERE " +
                        Counted() + " GROUP BY b.id ORDER BY max(ended_ms) DESC, b.id");
    rows.Bind(1, nowMs);
    while (rows.Row()) {
        BookFigures book;
        book.id = rows.Number(0);
        book.path = rows.Text(1);
        book.title = rows.Text(2);
        std::int64_t sinceMs = rows.Number(3);
        std::int32_t lines = rows.Null(4) ? -1 : std::int32_t(rows.Number(4));
        std::int32_t wrapLines = rows.Null(5) ? -1 : std::int32_t(rows.Number(5));
        book.sittings = rows.Number(6);
        book.readingMs = rows.Number(7);
        book.wordsRead = rows.Number(8);
        book.readThroughs = rows.Number(9);
        book.questions = rows.Number(10);
        book.rightAnswers = rows.Number(11);
        book.lastMs = rows.Number(12);
        if (!rows.Null(13)) sinceMs = std::max(sinceMs, rows.Number(13));
        AddProgress(log, nowMs, sinceMs, lines, wrapLines, book);
        data.books.push_back(book);
    }
    read = read && rows.Done();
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
    bool read =
        log.db != nullptr &&
        sqlite3_create_function(log.db, "sitting_fault", 13, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                nullptr, SittingFaultInSql, nullptr, nullptr) == SQLITE_OK;
    if (read) {
        ReadLeftOut(log, nowMs, data, read);
        ReadRecent(log, nowMs, data, read);
        ReadDays(log, nowMs, data, read);
        ReadTotals(log, nowMs, data, read);
        ReadTests(log, nowMs, data, read);
        ReadBooks(log, nowMs, data, read);
    }
    if (read) return true;
    warning = "kelvarin: warning: the reading log " + log.path +
              " cannot be read: " + (log.db != nullptr ? sqlite3_errmsg(log.db) : "not open");
    return false;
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
