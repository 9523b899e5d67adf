#include "log/history_counts.h"

namespace {

// `text` with every "$" replaced by `row`.
std::string OfRow(const std::string& text, const std::string& row) {
    std::string sql;
    for (char c : text) sql += c == '$' ? row : std::string(1, c);
    return sql;
}

// The same bounds as FaultOfSitting's: a week of time, 100,000 words a
// minute, 10^8 lines, 10^9 words, 10^6 questions. The start's lower bound is
// written "+started_ms" so that no query takes it for the bound of its range
// of times (the reader's own bounds are the narrower).
constexpr const char* kTimes =
    "+$started_ms >= 0 AND $ended_ms >= $started_ms AND $ended_ms - $started_ms <= 604800000 "
    "AND $reading_ms BETWEEN 0 AND 604800000 AND $paced_ms BETWEEN 0 AND 604800000";
constexpr const char* kRates =
    "$start_rate BETWEEN 0 AND 100000 AND $end_rate BETWEEN 0 AND 100000 "
    "AND $lines BETWEEN 0 AND 100000000 AND $lines_read BETWEEN 0 AND 100000000 "
    "AND $words BETWEEN 0 AND 1000000000 AND $words_read BETWEEN 0 AND 1000000000 "
    "AND ($reading_ms <= 0 OR $words_read <= 0 OR $words_read * 60000 / $reading_ms <= 100000) "
    "AND $questions BETWEEN 0 AND 1000000 AND $right_answers BETWEEN 0 AND $questions";

// One upsert of `row`'s counts into history_counts, each taken `sign` times.
std::string CountRow(const std::string& row, const char* sign) {
    auto counts = HistoryCountsOfRow(row);
    std::string names = "book_id", values = row + "book_id", update;
    for (int c = 0; c < kHistoryCountColumns; c++) {
        std::string name = kHistoryCountNames[std::size_t(c)];
        names += ", " + name;
        values += std::string(", ") + sign + "(" + counts[std::size_t(c)] + ")";
        update += std::string(c == 0 ? "" : ", ") + name + " = " + name + " + excluded." + name;
    }
    return "INSERT INTO history_counts (" + names + ") VALUES (" + values +
           ") ON CONFLICT (book_id) DO UPDATE SET " + update + ";";
}

} // namespace

const std::array<const char*, kHistoryCountColumns> kHistoryCountNames = {
    "sittings",           "reading_ms",    "words_read", "questions",
    "right_answers",      "read_throughs", "tests",      "test_questions",
    "test_right_answers", "words",         "lines"};

std::string SittingTimesInRangeSql(const std::string& row) {
    return OfRow(kTimes, row);
}

std::string SittingInRangeSql(const std::string& row) {
    return OfRow(std::string(kTimes) + " AND " + kRates, row);
}

std::array<std::string, kHistoryCountColumns> HistoryCountsOfRow(const std::string& row) {
    // Read like the history reads a row: `finished` as a number, not as text.
    std::string counted = OfRow("($ending <> 'imported')", row);
    std::string test = OfRow("($kind = 'test' AND $reading_ms > 0)", row);
    return {counted,
            counted + OfRow(" * $reading_ms", row),
            counted + OfRow(" * $words_read", row),
            counted + OfRow(" * $questions", row),
            counted + OfRow(" * $right_answers", row),
            counted + OfRow(" * (CAST($finished AS INTEGER) <> 0 OR $ending = 'end')", row),
            counted + " * " + test,
            counted + " * " + test + OfRow(" * $questions", row),
            counted + " * " + test + OfRow(" * $right_answers", row),
            OfRow("$words", row),
            OfRow("$lines", row)};
}

std::string HistoryCountsSchemaStep() {
    std::string inRange = SittingInRangeSql("");
    std::string columns, sums;
    auto counts = HistoryCountsOfRow("");
    for (int c = 0; c < kHistoryCountColumns; c++) {
        columns += std::string(",\n  ") + kHistoryCountNames[std::size_t(c)] + " INTEGER NOT NULL";
        sums += ", sum(" + counts[std::size_t(c)] + ")";
    }
    return
        // The sittings of a span of time (the chart, the calendar, this week
        // and month, the days with reading), of a book by time (its words and
        // lines since a read-through began), the few out of range, the
        // read-throughs' ends, and the unpaced tests.
        "CREATE INDEX sittings_in_range_by_time ON sittings(started_ms, book_id, reading_ms, "
        "words_read, questions, right_answers, kind, ending) WHERE " +
        inRange +
        ";\n"
        "CREATE INDEX sittings_in_range_by_book ON sittings(book_id, started_ms, ended_ms, ending, "
        "words, lines) "
        "WHERE " +
        inRange +
        ";\n"
        "CREATE INDEX sittings_out_of_range ON sittings(ending) WHERE NOT (" +
        inRange +
        ");\n"
        "CREATE INDEX sittings_read_through ON sittings(book_id, started_ms) "
        "WHERE finished OR ending = 'end';\n"
        "CREATE INDEX sittings_tests ON sittings(started_ms) WHERE kind = 'test';\n"
        "CREATE TABLE history_counts (\n  book_id INTEGER PRIMARY KEY" +
        columns + ");\n" + "INSERT INTO history_counts SELECT book_id" + sums +
        " FROM sittings WHERE " + inRange + " GROUP BY book_id;\n" +
        "CREATE TRIGGER history_count_added AFTER INSERT ON sittings WHEN " +
        SittingInRangeSql("NEW.") + " BEGIN " + CountRow("NEW.", "+") + " END;\n" +
        "CREATE TRIGGER history_count_removed AFTER DELETE ON sittings WHEN " +
        SittingInRangeSql("OLD.") + " BEGIN " + CountRow("OLD.", "-") + " END;\n" +
        "CREATE TRIGGER history_count_changed_from AFTER UPDATE ON sittings WHEN " +
        SittingInRangeSql("OLD.") + " BEGIN " + CountRow("OLD.", "-") + " END;\n" +
        "CREATE TRIGGER history_count_changed_to AFTER UPDATE ON sittings WHEN " +
        SittingInRangeSql("NEW.") + " BEGIN " + CountRow("NEW.", "+") + " END;\n" +
        "CREATE TRIGGER history_count_removed_book AFTER DELETE ON books BEGIN "
        "DELETE FROM history_counts WHERE book_id = OLD.id; END;";
}
