// What --history prints, made from the reading log's contents: the chart of
// words a minute over the days (history_chart.h), a row for each book (name,
// % read, sittings, time spent, last rate, time left at that rate), and the
// totals of this week, this month and all time. For one book: its sittings,
// one a line. Pure functions of their data; the time zone gives the days.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/history_chart.h"
#include "log/reading_log.h"

struct HistoryView {
    std::int64_t nowMs = 0;
    int width = 80;      // columns to fit
    bool colour = false; // SGR colours in the chart
};

// The best and the median end rate of each local day's sittings (imported
// positions left out), in order of day.
std::vector<DayRates> RatesByDay(const std::vector<LoggedSitting>& sittings);

// The whole history, with its line ends.
std::string HistoryText(const LogContents& log, const HistoryView& view);

// The sittings of book `bookId`, one a line, with a heading line.
std::string BookHistoryText(const LogContents& log, std::int64_t bookId, const HistoryView& view);

// The name a book is shown by: its own title, else its file's name.
std::string BookName(const LoggedBook& book);
