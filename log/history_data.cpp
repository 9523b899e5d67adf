#include "log/history_data.h"

#include <algorithm>
#include <map>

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

// The books: their names, where their identity starts, their lines.
constexpr const char* kBooksSql =
    "SELECT id, path, coalesce(title, ''), since_ms, "
    "(SELECT lines FROM line_counts WHERE book_id = id AND wrap = 0), "
    "(SELECT lines FROM line_counts WHERE book_id = id AND wrap = 1) FROM books";

// A row of the sittings table as the history reads it, in the table's order.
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

// Each book's running figures while the rows go by: a few numbers a book,
// whatever the log's size.
struct BookFold {
    BookFigures figures;
    std::int64_t sinceMs = INT64_MIN;     // the current read-through's start
    std::int64_t lastStarted = INT64_MIN; // the latest sitting's start
    Sitting last;                         // the latest sitting
    bool hasFurthest = false;
    Sitting furthest;                  // the furthest of the read-through
    std::int64_t words = 0, lines = 0; // shown in the read-through
};

void Add(Totals& totals, const Sitting& s) {
    totals.readingMs += s.readingMs;
    totals.wordsRead += s.wordsRead;
    totals.questions += s.questions;
    totals.rightAnswers += s.rightAnswers;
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
    bool read = log.db != nullptr;
    std::map<std::int64_t, BookFold> folds;
    std::map<std::int64_t, std::pair<std::int32_t, std::int32_t>> lineCounts;
    if (read) {
        Query books(log, kBooksSql);
        while (books.Row()) {
            BookFold& fold = folds[books.Number(0)];
            fold.figures.id = books.Number(0);
            fold.figures.path = books.Text(1);
            fold.figures.title = books.Text(2);
            fold.sinceMs = books.Number(3);
            lineCounts[books.Number(0)] = {books.Null(4) ? -1 : std::int32_t(books.Number(4)),
                                           books.Null(5) ? -1 : std::int32_t(books.Number(5))};
        }
        read = books.Done();
    }
    std::string sql = std::string("SELECT ") + kRowColumns + " FROM sittings";
    // First pass: where each book's current read-through starts, from the
    // few sittings that finished one.
    if (read) {
        Query rows(log, sql + " WHERE finished OR ending = 'end'");
        Row row;
        while (rows.Row()) {
            RowOf(rows, row);
            auto fold = folds.find(row.bookId);
            if (fold == folds.end() || !row.finishedReadThrough ||
                FaultOfSitting(row.sitting, nowMs) != SittingFault::kNone)
                continue;
            fold->second.sinceMs = std::max(fold->second.sinceMs, row.sitting.startedMs);
        }
        read = rows.Done();
    }
    // Second pass: everything else, each row once, in the table's order.
    std::vector<std::int64_t> quarterHours;
    TestFigures& tests = data.tests;
    std::int64_t lastTestMs = INT64_MIN;
    if (read) {
        Query rows(log, sql);
        Row row;
        while (rows.Row()) {
            RowOf(rows, row);
            const Sitting& s = row.sitting;
            SittingFault fault = FaultOfSitting(s, nowMs);
            if (fault == SittingFault::kTime && !row.imported) data.leftOutForTime++;
            if (fault == SittingFault::kRate && !row.imported) data.leftOutForRate++;
            auto found = folds.find(row.bookId);
            if (fault != SittingFault::kNone || found == folds.end()) continue;
            BookFold& fold = found->second;
            if (s.startedMs >= fold.sinceMs) {
                // The place counts imported positions too, as the resume rule does.
                if (s.startedMs >= fold.lastStarted) {
                    fold.lastStarted = s.startedMs;
                    fold.last = s;
                }
                if (!fold.hasFurthest || s.furthestLine > fold.furthest.furthestLine ||
                    (s.furthestLine == fold.furthest.furthestLine &&
                     s.startedMs >= fold.furthest.startedMs)) {
                    fold.furthest = s;
                    fold.hasFurthest = true;
                }
                fold.words += s.words;
                fold.lines += s.lines;
            }
            if (row.imported) continue;
            BookFigures& book = fold.figures;
            book.sittings++;
            book.readingMs += s.readingMs;
            book.wordsRead += s.wordsRead;
            book.questions += s.questions;
            book.rightAnswers += s.rightAnswers;
            book.readThroughs += row.finishedReadThrough ? 1 : 0;
            book.lastMs = std::max(book.lastMs, s.endedMs);
            Add(data.all, s);
            if (s.startedMs >= monthFrom) Add(data.month, s);
            if (s.startedMs >= weekFrom) Add(data.week, s);
            if (s.startedMs >= recentFrom)
                data.recent.push_back({LocalDay(s.startedMs), s.readingMs, s.wordsRead, s.questions,
                                       s.rightAnswers, s.kind == SittingKind::kTest});
            if (quarterHours.empty() || quarterHours.back() != s.startedMs / 900000)
                quarterHours.push_back(s.startedMs / 900000);
            if (s.kind == SittingKind::kTest && s.readingMs > 0) {
                std::int64_t rate = WordsAMinute(s.wordsRead, s.readingMs);
                if (tests.count == 0 || s.startedMs < tests.firstMs) {
                    tests.firstMs = s.startedMs;
                    tests.firstRate = rate;
                }
                if (s.startedMs >= lastTestMs) {
                    lastTestMs = s.startedMs;
                    tests.lastRate = rate;
                }
                tests.count++;
                tests.questions += s.questions;
                tests.rightAnswers += s.rightAnswers;
            }
        }
        read = rows.Done();
    }
    if (!read) {
        warning = "kelvarin: warning: the reading log " + log.path +
                  " cannot be read: " + (log.db != nullptr ? sqlite3_errmsg(log.db) : "not open");
        return false;
    }
    // Every day with reading: each quarter hour taken to its local day (every
    // time zone's offset is a whole number of quarter hours).
    std::sort(quarterHours.begin(), quarterHours.end());
    quarterHours.erase(std::unique(quarterHours.begin(), quarterHours.end()), quarterHours.end());
    for (std::int64_t quarter : quarterHours) {
        std::int32_t day = LocalDay(quarter * 900000);
        if (data.days.empty() || data.days.back() != day) data.days.push_back(day);
    }
    std::stable_sort(data.recent.begin(), data.recent.end(),
                     [](const RecentSitting& a, const RecentSitting& b) { return a.day < b.day; });
    for (auto& [id, fold] : folds) {
        if (fold.figures.sittings == 0) continue;
        AddProgress(fold, lineCounts[id].first, lineCounts[id].second);
        data.books.push_back(fold.figures);
    }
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
    std::string plan, rows = std::string("SELECT ") + kRowColumns + " FROM sittings";
    for (const std::string& sql :
         {std::string(kBooksSql), rows + " WHERE finished OR ending = 'end'", rows}) {
        Query explain(log, "EXPLAIN QUERY PLAN " + sql);
        while (explain.Row()) plan += explain.Text(3) + "\n";
    }
    return plan;
}
