// What --history needs from the reading log: the sittings of the recent days
// (one small record each, for the chart, the weekly line and the calendar),
// the days with any reading (for the streaks), each book's figures, the
// totals of this week, this month and all time, the unpaced tests, and how
// many rows were left out. No query reads every sitting: each book's sums
// are the counts the log keeps (history_counts.h) less those of sittings
// still to come; the recent sittings and the totals of this week and month
// are a range of an index by time, the days with reading a search a day on
// it; a book's place is found by index; the rows out of range are counted on
// an index of their own. The time and the memory grow with the books and
// the recent days, not with the log.
//
// Rows are untrusted: a sitting whose times or rates lie outside what a
// sitting can be (SittingFault) is left out of every figure and only counted.
// Positions taken over from the old positions file are no sittings and count
// nowhere but in a book's place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/reading_log.h"

// Why a row is left out of the history.
enum class SittingFault { kNone, kTime, kRate };

// The rule for a row: its start from 1970 up to `nowMs` (a sitting in the
// future is left out), its end not before its start, its end, reading and
// paced time each at most a week; its rates, lines and words from 0 to what
// a reader can do (100,000 words a minute), its right answers at most its
// questions.
SittingFault FaultOfSitting(const Sitting& s, std::int64_t nowMs);

// The reading rate of `words` in `ms`, words a minute rounded down; 0 when
// `ms` is 0. For the figures of the history only (their ranges are checked).
std::int64_t WordsAMinute(std::int64_t words, std::int64_t ms);

struct RecentSitting {
    std::int32_t day = 0; // local day
    std::int64_t readingMs = 0;
    std::int64_t wordsRead = 0;
    std::int32_t questions = 0;
    std::int32_t rightAnswers = 0;
    bool test = false; // an unpaced test
};

struct BookFigures {
    std::int64_t id = 0;
    std::string path;
    std::string title;
    int percent = -1;              // of the current read-through; -1 not known
    bool finished = false;         // the last sitting read it to its end
    std::int64_t msLeft = -1;      // the rest at the rate in force; -1 not known
    std::int64_t readThroughs = 0; // finished
    std::int64_t sittings = 0;
    std::int64_t readingMs = 0;
    std::int64_t wordsRead = 0;
    std::int64_t questions = 0, rightAnswers = 0;
    std::int64_t lastMs = 0; // when it was last read
};

struct Totals {
    std::int64_t readingMs = 0, wordsRead = 0, questions = 0, rightAnswers = 0;
};

struct TestFigures {
    std::int64_t count = 0;
    std::int64_t firstMs = 0;
    std::int64_t firstRate = 0, lastRate = 0; // words a minute
    std::int64_t questions = 0, rightAnswers = 0;
};

struct HistoryData {
    std::int32_t today = 0;
    std::int32_t firstRecentDay = 0;
    std::vector<RecentSitting> recent; // from firstRecentDay, by time
    std::vector<std::int32_t> days;    // every local day with reading, in order
    std::vector<BookFigures> books;    // most recently read first
    Totals week, month, all;
    TestFigures tests;
    std::int64_t leftOutForTime = 0, leftOutForRate = 0;
};

// Reads what the history tells at `nowMs` with `recentDays` days of sittings
// (today included); false with `warning` when the log cannot be read.
bool ReadHistoryData(ReadingLog& log, std::int64_t nowMs, int recentDays, HistoryData& data,
                     std::string& warning);

// How SQLite runs ReadHistoryData's queries (EXPLAIN QUERY PLAN), one step
// a line: for checking that a larger log keeps the same plan.
std::string HistoryQueryPlan(ReadingLog& log);

// The name a book is shown by: its own title, else its file's name.
std::string BookName(const std::string& path, const std::string& title);

// A book as --history NAME finds it.
struct NamedBook {
    std::int64_t id = 0;
    std::string path;
    std::string title;
};

// The books whose file's name, or name as the history shows it (BookName,
// made safe for the terminal), is `name`, most recently recorded first.
std::vector<NamedBook> BooksNamed(ReadingLog& log, const std::string& name);
