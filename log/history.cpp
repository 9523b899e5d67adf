#include "log/history.h"

#include <algorithm>
#include <cstdio>

#include "log/reading_progress.h"
#include "log/resume_rule.h"
#include "text/time_text.h"
#include "text/host_text.h"
#include "text/terminal_safe_name.h"

namespace {

// `text` (shown as is) cut to `columns` columns with "…", or padded with blanks
// to them; right-aligned when `right`.
std::string Fitted(const std::string& text, int columns, bool right = false) {
    int have = ColumnsOfText(text);
    std::string fitted = text;
    if (have > columns) {
        int taken = 0;
        fitted = text.substr(0, FittingPrefix(text, columns - 1, text.size(), taken)) + "…";
        have = taken + 1;
    }
    std::string blanks(std::size_t(std::max(columns - have, 0)), ' ');
    return right ? blanks + fitted : fitted + blanks;
}

std::string Thousands(std::int64_t n) {
    std::string digits = std::to_string(n), grouped;
    for (std::size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

bool Counted(const Sitting& s) {
    return s.ending != SittingEnd::kImported;
}

// One book's row of the table: what the book's sittings since its identity
// holds tell.
struct BookRow {
    std::string name;
    std::string read = "-";
    std::int64_t sittings = 0;
    std::int64_t pacedMs = 0;
    std::int32_t lastRate = 0;
    std::string left = "-";
    std::int64_t lastMs = 0;
};

BookRow RowOfBook(const LoggedBook& book, const std::vector<Sitting>& all) {
    BookRow row;
    row.name = NameSafeForTerminal(BookName(book));
    std::vector<Sitting> current;
    for (const Sitting& s : all) {
        if (Counted(s)) {
            row.sittings++;
            row.pacedMs += s.pacedMs;
        }
        if (s.startedMs >= book.sinceMs) current.push_back(s);
        row.lastMs = std::max(row.lastMs, s.endedMs);
    }
    if (!all.empty()) row.lastRate = all.back().endRate;
    ResumePoint point = ResumeRule(current);
    Progress progress =
        ProgressOf(current, point, point.wrap ? book.wrapLines : book.lines, row.lastRate);
    if (progress.finished) {
        row.read = "100 %";
        row.left = "read";
    } else if (progress.known) {
        row.read = std::to_string(progress.percent) + " %";
        if (progress.msLeft > 0) row.left = RoughDurationText(progress.msLeft);
    }
    return row;
}

std::string TotalsRow(const char* label, const LogContents& log, std::int64_t fromMs) {
    std::int64_t ms = 0, lines = 0, words = 0;
    for (const LoggedSitting& logged : log.sittings) {
        const Sitting& s = logged.sitting;
        if (!Counted(s) || s.startedMs < fromMs) continue;
        ms += s.pacedMs;
        lines += s.lines;
        words += s.words;
    }
    return Fitted(label, 12) + Fitted(ms > 0 ? RoughDurationText(ms) : "-", 12, true) +
           Fitted(Thousands(lines), 10, true) + Fitted(Thousands(words), 12, true) + "\n";
}

// Local midnight of day `day` as milliseconds since the epoch: the first
// millisecond whose local day is `day`, found by stepping from UTC midnight.
std::int64_t StartOfDayMs(std::int32_t day) {
    std::int64_t ms = std::int64_t(day) * 86400000;
    // Time zones lie within a day of UTC: search the two days around it.
    std::int64_t low = ms - 86400000, high = ms + 86400000;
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

std::string SittingLine(const Sitting& s) {
    std::string line = DayText(LocalDay(s.startedMs)) + " " + LocalClockText(s.startedMs) + "  ";
    if (s.ending == SittingEnd::kImported) {
        return line + "taken over from the positions file: next line " +
               std::to_string(s.lastLine + 1) + " at " + std::to_string(s.endRate) +
               " words a minute\n";
    }
    line += (s.lines == 1
                 ? "line " + std::to_string(s.lastLine)
                 : "lines " + std::to_string(s.firstLine) + " to " + std::to_string(s.lastLine)) +
            ", " + DurationText(s.pacedMs) + ", ";
    line += s.endRate == s.startRate
                ? "at " + std::to_string(s.startRate)
                : "from " + std::to_string(s.startRate) + " to " + std::to_string(s.endRate);
    line += " words a minute";
    if (s.wrap) line += ", --wrap";
    if (s.constantPace) line += ", NO";
    const char* endings[] = {"read to the end", "1999 lines shown", "stopped by a key",
                             "stopped by Ctrl-C", ""};
    return line + "; " + endings[int(s.ending)] + "\n";
}

} // namespace

std::string BookName(const LoggedBook& book) {
    if (!book.title.empty()) return book.title;
    std::size_t slash = book.path.rfind('/');
    return slash == std::string::npos ? book.path : book.path.substr(slash + 1);
}

std::vector<DayRates> RatesByDay(const std::vector<LoggedSitting>& sittings) {
    std::vector<std::pair<std::int32_t, std::int32_t>> rates; // day, rate
    for (const LoggedSitting& logged : sittings)
        if (Counted(logged.sitting))
            rates.push_back({LocalDay(logged.sitting.startedMs), logged.sitting.endRate});
    std::sort(rates.begin(), rates.end());
    std::vector<DayRates> days;
    for (std::size_t from = 0; from < rates.size();) {
        std::size_t to = from;
        while (to < rates.size() && rates[to].first == rates[from].first) to++;
        std::size_t n = to - from;
        std::int32_t middle =
            n % 2 == 1 ? rates[from + n / 2].second
                       : (rates[from + n / 2 - 1].second + rates[from + n / 2].second) / 2;
        days.push_back({rates[from].first, rates[to - 1].second, middle});
        from = to;
    }
    return days;
}

std::string HistoryText(const LogContents& log, const HistoryView& view) {
    std::string text = "Words a minute: the median (█) and the best (░) of each day\n";
    for (const std::string& row : RateChart(RatesByDay(log.sittings), view.width, view.colour))
        text += row + "\n";

    std::vector<BookRow> rows;
    std::size_t at = 0;
    for (const LoggedBook& book : log.books) {
        std::vector<Sitting> sittings;
        while (at < log.sittings.size() && log.sittings[at].bookId < book.id) at++;
        for (; at < log.sittings.size() && log.sittings[at].bookId == book.id; at++)
            sittings.push_back(log.sittings[at].sitting);
        if (!sittings.empty()) rows.push_back(RowOfBook(book, sittings));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BookRow& a, const BookRow& b) { return a.lastMs > b.lastMs; });
    // name | read | sittings | time | last rate | time left
    int nameWidth = std::max(view.width - 56, 12);
    text += "\n" + Fitted("book", nameWidth) + Fitted("read", 7, true) +
            Fitted("sittings", 10, true) + Fitted("time", 13, true) +
            Fitted("last rate", 11, true) + Fitted("time left", 13, true) + "\n";
    for (const BookRow& row : rows) {
        text += Fitted(row.name, nameWidth) + Fitted(row.read, 7, true) +
                Fitted(std::to_string(row.sittings), 10, true) +
                Fitted(row.pacedMs > 0 ? RoughDurationText(row.pacedMs) : "-", 13, true) +
                Fitted(std::to_string(row.lastRate), 11, true) + Fitted(row.left, 13, true) + "\n";
    }

    std::int32_t today = LocalDay(view.nowMs);
    std::int32_t monday = today - Weekday(today);
    std::int32_t firstOfMonth = today - (DayOfMonth(today) - 1);
    text += "\n" + Fitted("", 12) + Fitted("time", 12, true) + Fitted("lines", 10, true) +
            Fitted("words", 12, true) + "\n";
    text += TotalsRow("this week", log, StartOfDayMs(monday));
    text += TotalsRow("this month", log, StartOfDayMs(firstOfMonth));
    text += TotalsRow("all time", log, INT64_MIN);
    return text;
}

std::string BookHistoryText(const LogContents& log, std::int64_t bookId, const HistoryView&) {
    std::string text;
    for (const LoggedBook& book : log.books)
        if (book.id == bookId) text = "Sittings of " + NameSafeForTerminal(book.path) + "\n";
    for (const LoggedSitting& logged : log.sittings)
        if (logged.bookId == bookId) text += SittingLine(logged.sitting);
    return text;
}
