// What the reading log keeps so that --history need not read every sitting:
// the rule that tells which rows a history counts, in SQL, and the figures of
// each book over those rows, kept by triggers as sittings come and go.
//
// A row counts when its times and rates lie within what a sitting can be
// (history_data.h's FaultOfSitting says the same in C++ of a row read; a
// test holds the two to each other); only "not in the future" is left to the
// reader, who knows the moment. The partial indexes of schema 4 are made
// with these very words, and SQLite uses such an index only for a query that
// repeats them: they are part of the schema and must stay as they are.
#pragma once

#include <array>
#include <string>

// The times of row `row` ("" the table's own columns, "NEW." or "OLD." in a
// trigger) within range, but for the start's upper bound (now).
std::string SittingTimesInRangeSql(const std::string& row);

// The times and the rates of row `row` within range, but for the start's
// upper bound (now).
std::string SittingInRangeSql(const std::string& row);

// The columns of history_counts after book_id, in order, and what row `row`
// adds to each: a sitting that is not a taken-over position adds itself, its
// reading time, words read, questions and right answers, a read-through when
// it read past the book's end, and as an unpaced test with reading time, a
// test with its questions and right answers; every row adds its words and
// lines shown (the progress counts taken-over positions too).
constexpr int kHistoryCountColumns = 11;
extern const std::array<const char*, kHistoryCountColumns> kHistoryCountNames;
std::array<std::string, kHistoryCountColumns> HistoryCountsOfRow(const std::string& row);

// The schema step that makes version 4 of version 3: the partial indexes a
// history reads by, and history_counts with its triggers, filled from the
// sittings already kept.
std::string HistoryCountsSchemaStep();
