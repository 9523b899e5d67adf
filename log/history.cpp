/*
 * Lays out reading history as text for a given number of columns. HistoryText asks one helper for
 * each part and puts blank lines between the parts that have something to say, while
 * BookHistoryText lists single sittings. A part comes back as finished lines with their line ends,
 * or as an empty string when there is nothing to show. Prose is broken by Sentence and Lines,
 * tables are fitted by TableText, and the chart and the weekly line both take their rates from
 * RateOf, where -1 means no rate. Nothing is kept between calls.
 */
#include "log/history.h"

#include <algorithm>

#include "text/host_text.h"
#include "text/number_text.h"
#include "text/terminal_safe_name.h"
#include "text/time_text.h"

namespace {

constexpr int kWeeks = 12;
// The columns a book's name keeps before the table's other columns (longer
// names are cut): columns are dropped to make room for it first.
constexpr int kNameColumns = 20;
// Lowest to full, so that a value scaled to the range 0 to 7 serves as the index.
const char* const kEighths[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
const char* const kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// `pieces` joined by blanks as lines of at most `width` columns, broken
// between pieces only (a piece longer than a line stands on its own), the
// lines after the first indented by `indent` blanks; each with its line end.
std::string Lines(const std::vector<std::string>& pieces, int width, int indent = 0) {
    std::string lines, line;
    bool fresh = true; // nothing on `line` but its indent
    for (const std::string& piece : pieces) {
        // The 1 is the joining blank. A fresh line skips the test, otherwise a first piece wider
        // than `width` would push out an empty line before itself.
        if (!fresh && ColumnsOfText(line) + 1 + ColumnsOfText(piece) > width) {
            lines += line + "\n";
            line = std::string(std::size_t(indent), ' ');
            fresh = true;
        }
        line += (fresh ? "" : " ") + piece;
        fresh = false;
    }
    return lines + line + "\n";
}

// `text` as lines of at most `width` columns, broken at blanks only.
std::string Sentence(const std::string& text, int width) {
    std::vector<std::string> words;
    std::size_t at = 0;
    // The bound includes the end of the text, so an empty text gives one empty word and still a
    // line end. Two blanks in a row give an empty word between them, which Lines joins back to two
    // blanks.
    while (at <= text.size()) {
        std::size_t blank = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return Lines(words, width);
}

// `text` padded with blanks to `columns`, on the left when `right`.
std::string Padded(const std::string& text, int columns, bool right) {
    std::string blanks(std::size_t(std::max(columns - ColumnsOfText(text), 0)), ' ');
    return right ? blanks + text : text + blanks;
}

// `name` in at most `columns` columns: whole, or cut after its last whole
// word that leaves room for "…" (or within a word too long for that).
std::string CutName(const std::string& name, int columns) {
    if (ColumnsOfText(name) <= columns) return name;
    int taken = 0;
    // One column is held back for "…". Cutting "The Old Man" to 9 columns fits "The Old " in 8 and
    // stops before the "M", so the cut moves back to the blank: "The Old…". When the prefix stops
    // right before a blank, its last word is whole and stays.
    std::size_t end = FittingPrefix(name, std::max(columns - 1, 0), name.size(), taken);
    std::size_t blank = name.rfind(' ', end);
    if (blank != std::string::npos && blank > 0 && end < name.size() && name[end] != ' ')
        end = blank;
    return name.substr(0, end) + "…";
}

// Sorts the caller's vector in place and needs at least one value, so callers skip empty groups
// first. With an even count it takes the middle of the two central values, rounded down: 210 and
// 230 give 220.
std::int64_t Median(std::vector<std::int64_t>& values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : values[n / 2 - 1] + (values[n / 2] - values[n / 2 - 1]) / 2;
}

// The effective rate: `rate` times the share of `questions` answered right.
std::int64_t Effective(std::int64_t rate, std::int64_t right, std::int64_t questions) {
    // Multiplied before dividing, as the share alone would be cut to 0 in whole numbers: 300 at 7
    // of 10 right is 2100 / 10 = 210.
    return questions > 0 ? rate * right / questions : 0;
}

// The rate of a recent sitting on the chart, or -1 when it has none.
std::int64_t RateOf(const RecentSitting& s, bool effective) {
    if (s.readingMs <= 0) return -1;
    std::int64_t rate = WordsAMinute(s.wordsRead, s.readingMs);
    if (!effective) return rate;
    // A sitting without questions gives -1 and not 0, so that it is left out of medians instead of
    // pulling them down.
    return s.questions > 0 ? Effective(rate, s.rightAnswers, s.questions) : -1;
}

std::string Percent(std::int64_t part, std::int64_t whole) {
    // Cut to a whole number, not rounded: 2 of 3 is 66 %.
    return GroupedNumber(whole > 0 ? part * 100 / whole : 0) + " %";
}

// A table: headings and rows of cells, each column aligned left (the first)
// or right, fitted to `width` by dropping whole columns in `dropOrder`.
struct Table {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};

std::string TableText(const Table& table, const std::vector<std::size_t>& dropOrder, int width,
                      int nameAtLeast) {
    std::size_t n = table.headings.size();
    std::vector<int> widths(n, 0);
    for (std::size_t c = 0; c < n; c++) {
        widths[c] = ColumnsOfText(table.headings[c]);
        // Cells are looked up by the heading's index, so a row must have a cell for each heading.
        for (const auto& row : table.rows) widths[c] = std::max(widths[c], ColumnsOfText(row[c]));
    }
    std::vector<bool> kept(n, true);
    // The columns the table takes with what is still kept: the name at its guaranteed least, and
    // each other column with the two blanks before it. It is worked out anew before each drop, so
    // dropping stops as soon as the table fits.
    auto needed = [&] {
        int sum = std::min(widths[0], nameAtLeast);
        for (std::size_t c = 1; c < n; c++)
            if (kept[c]) sum += 2 + widths[c];
        return sum;
    };
    for (std::size_t drop : dropOrder)
        if (needed() > width && drop < n) kept[drop] = false;
    int others = needed() - std::min(widths[0], nameAtLeast);
    // The name gets what the other columns leave, but no less than its guaranteed share and no
    // more than its longest cell. With a width of 80, others of 50, a longest name of 45 and a
    // least of 20, it gets 30.
    int nameWidth = std::clamp(width - others, std::min(widths[0], nameAtLeast), widths[0]);
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text = Padded(CutName(cells[0], nameWidth), nameWidth, false);
        for (std::size_t c = 1; c < n; c++)
            if (kept[c]) text += "  " + Padded(cells[c], widths[c], true);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text + "\n";
    };
    std::string text = line(table.headings);
    for (const auto& row : table.rows) text += line(row);
    return text;
}

std::string ChartPart(const HistoryData& data, const HistoryView& view) {
    std::vector<DayRates> days = RatesByDay(data.recent, view.effective);
    std::string text = Sentence(
        view.effective
            ? "Effective rate, words a minute times the share right: the median (█) and the "
              "best (░) of each day"
            : "Reading rate, words a minute: the median (█) and the best (░) of each day",
        view.width);
    // The chart draws nothing for an empty list, so the span that was searched is named instead.
    if (days.empty())
        return text + "  none in the last " + std::to_string(RecentDaysFor(view.width)) + " days\n";
    std::vector<std::string> rows = RateChart(days, view.width, view.colour);
    for (const std::string& row : rows) text += row + "\n";
    bool beyond = false, tests = false;
    // Whether a day passes the scale is decided while drawing, so the mark is looked for in the
    // finished rows rather than worked out a second time.
    for (const std::string& row : rows) beyond = beyond || row.find("▲") != std::string::npos;
    for (const DayRates& day : days) tests = tests || day.test;
    std::string marks;
    if (beyond) marks += "▲ a day above the scale";
    if (tests) marks += std::string(beyond ? ", " : "") + "• a day with an unpaced test";
    return marks.empty() ? text : text + Sentence(marks, view.width);
}

std::string WeeklyPart(const HistoryData& data, const HistoryView& view) {
    std::int32_t thisMonday = data.today - Weekday(data.today);
    // The current week is the twelfth, so the first Monday lies 77 days before this one.
    std::int32_t firstMonday = thisMonday - 7 * (kWeeks - 1);
    std::vector<std::vector<std::int64_t>> weeks(kWeeks);
    for (const RecentSitting& s : data.recent) {
        std::int64_t rate = RateOf(s, view.effective);
        // The bounds on the day keep the index within 0 to 11; a sitting 10 days after the first
        // Monday falls in week 1.
        if (rate >= 0 && s.day >= firstMonday && s.day < thisMonday + 7)
            weeks[std::size_t((s.day - firstMonday) / 7)].push_back(rate);
    }
    // -1 marks a week without a rate, because 0 can be a real median.
    std::vector<std::int64_t> medians(kWeeks, -1);
    std::int64_t highest = 0;
    int first = -1, last = -1;
    for (int w = 0; w < kWeeks; w++) {
        if (weeks[std::size_t(w)].empty()) continue;
        medians[std::size_t(w)] = Median(weeks[std::size_t(w)]);
        highest = std::max(highest, medians[std::size_t(w)]);
        if (first < 0) first = w;
        last = w;
    }
    if (last < 0) return "";
    std::string line = "Weekly median, 12 weeks: ";
    // Scaled against the highest week: with a highest of 300, a median of 200 gives 1400 / 300 =
    // 4, the fifth block, and the highest itself gives 7, the full one. If all medians are 0 the
    // lowest block is used, which avoids dividing by 0.
    for (std::int64_t median : medians)
        line += median < 0 ? " " : kEighths[highest > 0 ? median * 7 / highest : 0];
    std::string sentence = GroupedNumber(medians[std::size_t(last)]) + " words a minute";
    if (first != last) {
        std::int64_t change = medians[std::size_t(last)] - medians[std::size_t(first)];
        // Counted back from the current week, even when the latest week with a rate is an earlier
        // one. A first week at index 3 is 8 weeks ago.
        int ago = kWeeks - 1 - first;
        sentence += std::string(", ") + (change > 0 ? "+" : "") + GroupedNumber(change) +
                    " words a minute since " +
                    (ago == 0   ? "this week"
                     : ago == 1 ? "a week ago"
                                : std::to_string(ago) + " weeks ago");
    }
    return line + "\n" + Sentence(sentence, view.width);
}

std::string TestsPart(const HistoryData& data, const HistoryView& view) {
    const TestFigures& t = data.tests;
    if (t.count == 0) return "";
    std::int32_t day = LocalDay(t.firstMs);
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string date = DayText(day);
    // The date is picked apart from its end, where month and day take two digits each: in
    // "2024-03-09" the month starts 5 characters before the end, and the year is what precedes the
    // last 6.
    int month = std::stoi(date.substr(date.size() - 5, 2));
    std::string since = std::to_string(DayOfMonth(day)) + " " + months[month - 1];
    // The year is added once the first test is more than 300 days back, before the same day and
    // month can come round again.
    if (data.today - day > 300) since += " " + date.substr(0, date.size() - 6);
    std::string text = "unpaced " + GroupedNumber(t.firstRate) + " → " + GroupedNumber(t.lastRate) +
                       " words a minute";
    if (t.questions > 0) text += " at " + Percent(t.rightAnswers, t.questions) + " right";
    text +=
        " since " + since + " (" + GroupedNumber(t.count) + (t.count == 1 ? " test)" : " tests)");
    return Sentence(text, view.width);
}

const char* Shade(std::int64_t ms) {
    // Whole minutes, cut: 14 minutes 59 seconds still counts as under 15, and exactly 15 takes the
    // next shade.
    std::int64_t minutes = ms / 60000;
    return minutes < 15 ? "░" : minutes < 30 ? "▒" : minutes < 60 ? "▓" : "█";
}

std::string CalendarPart(const HistoryData& data, const HistoryView& view) {
    std::int32_t thisMonday = data.today - Weekday(data.today);
    std::int32_t firstMonday = thisMonday - 7 * (kWeeks - 1);
    std::vector<std::int64_t> ms(std::size_t(7 * kWeeks), -1); // -1: no sitting
    // Days outside the 12 weeks, or after today, would miss the array or fill cells that are to
    // stay blank.
    for (const RecentSitting& s : data.recent)
        if (s.day >= firstMonday && s.day <= data.today) {
            std::int64_t& day = ms[std::size_t(s.day - firstMonday)];
            // Lifts the -1 of an untouched day to 0 before adding, so that the marker does not
            // take a millisecond off the sum. A sitting with no reading time still turns the day
            // from "·" to "░".
            day = std::max<std::int64_t>(day, 0) + s.readingMs;
        }
    std::string text = Sentence("Minutes read a day, 12 weeks: · none, ░ under 15, ▒ under 30, "
                                "▓ under 60, █ an hour or more",
                                view.width);
    for (int weekday = 0; weekday < 7; weekday++) {
        std::string row = kWeekdays[weekday];
        for (int week = 0; week < kWeeks; week++) {
            std::int32_t day = firstMonday + 7 * week + weekday;
            std::int64_t dayMs = ms[std::size_t(day - firstMonday)];
            row += std::string(" ") + (day > data.today ? " " : dayMs < 0 ? "·" : Shade(dayMs));
        }
        while (row.back() == ' ') row.pop_back();
        text += row + "\n";
    }
    // The streaks: runs of days with reading; the current one ends today, or
    // yesterday when today has none yet.
    std::int64_t longest = 0, current = 0, run = 0;
    // Relies on the days being in ascending order without duplicates: a repeated day would start
    // the run again at 1.
    for (std::size_t i = 0; i < data.days.size(); i++) {
        run = i > 0 && data.days[i] == data.days[i - 1] + 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        // Today comes after yesterday and so overwrites its run. With days 10, 11 and 12 and today
        // 13, the streak is 3; once 13 is there it is 4. With neither day present it stays 0.
        if (data.days[i] == data.today || data.days[i] == data.today - 1) current = run;
    }
    auto days = [](std::int64_t n) { return GroupedNumber(n) + (n == 1 ? " day" : " days"); };
    return text +
           Sentence("Streak: " + days(current) + " now, " + days(longest) + " at the longest",
                    view.width);
}

std::string BooksPart(const HistoryData& data, const HistoryView& view) {
    bool anyQuestions = false;
    for (const BookFigures& book : data.books) anyQuestions = anyQuestions || book.questions > 0;
    Table table{{"book", "read", "done", "sittings", "time", "rate", "effective", "left"}, {}};
    for (const BookFigures& book : data.books) {
        std::int64_t rate = WordsAMinute(book.wordsRead, book.readingMs);
        // The cells stand in the order of the headings, and the drop lists and the erasing below
        // go by these positions.
        table.rows.push_back({
            NameSafeForTerminal(BookName(book.path, book.title)),
            book.percent < 0 ? "-" : std::to_string(book.percent) + " %",
            GroupedNumber(book.readThroughs),
            GroupedNumber(book.sittings),
            book.readingMs > 0 ? RoughDurationText(book.readingMs) : "-",
            book.readingMs > 0 ? GroupedNumber(rate) : "-",
            book.questions > 0 ? GroupedNumber(Effective(rate, book.rightAnswers, book.questions))
                               : "-",
            book.finished     ? "read"
            : book.msLeft > 0 ? RoughDurationText(book.msLeft)
                              : "-",
        });
    }
    // Dropped first to last: done, sittings, effective, time, rate, left, read.
    std::vector<std::size_t> drops = {2, 3, 6, 4, 5, 7, 1};
    // Without questions the effective column would hold only dashes, so it is taken out of the
    // headings and of each row alike. "left" then moves from 7 to 6, which is why the drop list is
    // written anew.
    if (!anyQuestions) {
        table.headings.erase(table.headings.begin() + 6);
        for (auto& row : table.rows) row.erase(row.begin() + 6);
        drops = {2, 3, 4, 5, 6, 1};
    }
    return TableText(table, drops, view.width, kNameColumns);
}

std::string TotalsPart(const HistoryData& data, const HistoryView& view) {
    bool anyQuestions = data.all.questions > 0;
    Table table{{"", "time", "words", "rate"}, {}};
    if (anyQuestions) table.headings.push_back("effective");
    const char* labels[] = {"this week", "this month", "all time"};
    const Totals* totals[] = {&data.week, &data.month, &data.all};
    for (int t = 0; t < 3; t++) {
        const Totals& total = *totals[t];
        std::int64_t rate = WordsAMinute(total.wordsRead, total.readingMs);
        std::vector<std::string> row = {
            labels[t], total.readingMs > 0 ? RoughDurationText(total.readingMs) : "-",
            GroupedNumber(total.wordsRead), total.readingMs > 0 ? GroupedNumber(rate) : "-"};
        if (anyQuestions)
            row.push_back(total.questions > 0
                              ? GroupedNumber(Effective(rate, total.rightAnswers, total.questions))
                              : "-");
        table.rows.push_back(row);
    }
    // Drops the effective rate, then the rate, then the words; label and time stay. Without an
    // effective column index 4 is past the end, and TableText passes over it. The 10 is the width
    // of "this month", the longest label, so no label is cut.
    return TableText(table, {4, 3, 2}, view.width, 10);
}

std::string LeftOutPart(const HistoryData& data, const HistoryView& view) {
    std::int64_t n = data.leftOutForTime + data.leftOutForRate;
    if (n == 0) return "";
    const char* why = data.leftOutForRate == 0   ? "times out of range"
                      : data.leftOutForTime == 0 ? "rates out of range"
                                                 : "times or rates out of range";
    return Sentence(GroupedNumber(n) + (n == 1 ? " sitting" : " sittings") + " left out: " + why,
                    view.width);
}

// A sitting's line: when, what, how fast, how it ended, in pieces that
// are kept whole when the line is broken.
std::vector<std::string> SittingPieces(const Sitting& s) {
    // The extra blank at the end, with the one Lines adds, sets the date and time off by two
    // blanks.
    std::vector<std::string> pieces = {DayText(LocalDay(s.startedMs)) + " " +
                                       LocalClockText(s.startedMs) + " "};
    // Hangs the comma on the piece before, so that a broken line does not start with one. The
    // first piece after the time is pushed directly, as no comma belongs there.
    auto add = [&](const std::string& piece) {
        pieces.back() += ",";
        pieces.push_back(piece);
    };
    // An imported record tells only where reading goes on and how fast, so it returns before the
    // durations and endings. Its next line is the one after the last line read.
    if (s.ending == SittingEnd::kImported) {
        pieces.push_back("taken over from the positions file:");
        pieces.push_back("next line " + GroupedNumber(std::int64_t(s.lastLine) + 1));
        pieces.push_back("at " + GroupedNumber(s.endRate) + " words a minute");
        return pieces;
    }
    if (s.kind == SittingKind::kTest) {
        pieces.push_back("unpaced test");
        add(GroupedNumber(WordsAMinute(s.wordsRead, s.readingMs)) + " words a minute");
        add(GroupedNumber(s.rightAnswers) + " of " + GroupedNumber(s.questions) + " right");
        return pieces;
    }
    pieces.push_back(s.lines == 1 ? "line " + GroupedNumber(s.lastLine)
                                  : "lines " + GroupedNumber(s.firstLine) + " to " +
                                        GroupedNumber(s.lastLine));
    add(DurationText(s.pacedMs));
    add(s.endRate == s.startRate ? "at " + GroupedNumber(s.startRate) + " words a minute"
                                 : "from " + GroupedNumber(s.startRate) + " to " +
                                       GroupedNumber(s.endRate) + " words a minute");
    if (s.countedAsRead && s.readingMs > 0)
        add("read at " + GroupedNumber(WordsAMinute(s.wordsRead, s.readingMs)));
    if (s.questions > 0)
        add(GroupedNumber(s.rightAnswers) + " of " + GroupedNumber(s.questions) + " right");
    if (s.wrap) add("--wrap");
    if (s.steeringKeys) add("--keys");
    if (s.constantPace) add("NO");
    // Indexed by the numeric value of the ending, so the order here must follow that of
    // SittingEnd.
    const char* endings[] = {"read to the end", "1999 lines shown", "stopped by a key",
                             "stopped by Ctrl-C", ""};
    pieces.back() += ";";
    pieces.push_back(endings[int(s.ending)]);
    return pieces;
}

} // namespace

int RecentDaysFor(int width) {
    // The weekly line and the calendar need their 84 days even in a narrow view; a wider one asks
    // for a day per column, 120 for 120 columns.
    return std::max(7 * kWeeks, width);
}

std::vector<DayRates> RatesByDay(const std::vector<RecentSitting>& sittings, bool effective) {
    std::vector<DayRates> days;
    std::vector<std::int64_t> rates;
    // Each turn takes one run of sittings with the same day, so the sittings must be ordered by
    // day; otherwise a day would come out twice.
    for (std::size_t from = 0; from < sittings.size();) {
        std::size_t to = from;
        rates.clear();
        bool test = false;
        for (; to < sittings.size() && sittings[to].day == sittings[from].day; to++) {
            std::int64_t rate = RateOf(sittings[to], effective);
            if (rate >= 0) rates.push_back(rate);
            test = test || sittings[to].test;
        }
        // A day whose sittings have no rate is left out entirely, its test mark included. This
        // also keeps Median from getting an empty vector.
        if (!rates.empty()) {
            std::int64_t best = *std::max_element(rates.begin(), rates.end());
            days.push_back(
                {sittings[from].day, std::int32_t(best), std::int32_t(Median(rates)), test});
        }
        from = to;
    }
    return days;
}

std::string HistoryText(const HistoryData& data, const HistoryView& view) {
    // The parts, a blank line between each two.
    std::string parts[] = {ChartPart(data, view), WeeklyPart(data, view) + TestsPart(data, view),
                           CalendarPart(data, view), BooksPart(data, view), TotalsPart(data, view)};
    std::string text;
    for (const std::string& part : parts) {
        // The weekly line and the tests share one part, which is empty when neither has figures;
        // skipping it avoids a double blank line.
        if (part.empty()) continue;
        if (!text.empty()) text += '\n';
        text += part;
    }
    return text + LeftOutPart(data, view);
}

std::string BookHistoryText(const std::string& name, const std::vector<Sitting>& sittings,
                            const HistoryView& view) {
    std::string text = Sentence("Sittings of " + NameSafeForTerminal(name), view.width);
    // Only its two counters of left-out sittings are used, so that LeftOutPart can word the last
    // line here as well.
    HistoryData leftOut;
    for (const Sitting& s : sittings) {
        SittingFault fault = FaultOfSitting(s, view.nowMs);
        if (fault == SittingFault::kNone) text += Lines(SittingPieces(s), view.width, 2);
        if (fault == SittingFault::kTime) leftOut.leftOutForTime++;
        if (fault == SittingFault::kRate) leftOut.leftOutForRate++;
    }
    return text + LeftOutPart(leftOut, view);
}
