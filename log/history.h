// What --history prints, a pure function of what the log gave
// (history_data.h) and of the moment `nowMs` it is asked at:
//   - the chart of each day's reading rate (history_chart.h), or with
//     `effective` of its effective rate (the reading rate times the share of
//     questions answered right), over the calendar days;
//   - the weekly median of the last 12 weeks as a line of eighth blocks, with
//     its change since the earliest of those weeks with reading;
//   - the unpaced tests' trend, when there are tests;
//   - a calendar of the last 12 weeks, a column a week and a row a weekday,
//     each day's minutes of reading in block shades, and the current and the
//     longest streak of days with reading;
//   - a row for each book, most recently read first: its name (its title, or
//     its file's name), % of the current read-through, read-throughs
//     finished, sittings, reading time, reading rate, effective rate (when
//     any questions were asked), time left;
//   - the totals of this week, this month and all time: reading time, words
//     read, and the reading rate they make (and the effective rate);
//   - how many sittings were left out, and why.
// It fits `width` columns: sentences are broken between words; the tables
// drop whole columns, first read-throughs, then sittings, the effective rate,
// time, the reading rate, time left and % read (the book's name stays, and
// only past its first 20 columns is it cut, after a word, with "…"); no
// number is ever cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/history_chart.h"
#include "log/history_data.h"

struct HistoryView {
    std::int64_t nowMs = 0;
    int width = 80;         // columns to fit
    bool colour = false;    // SGR colours in the chart
    bool effective = false; // chart the effective rate
};

// The days of sittings the history needs for a view `width` columns wide.
int RecentDaysFor(int width);

// Each day's median and best rate of its sittings (the effective rate with
// `effective`, sittings without questions then left out), in order of day.
std::vector<DayRates> RatesByDay(const std::vector<RecentSitting>& sittings, bool effective);

// The whole history, with its line ends.
std::string HistoryText(const HistoryData& data, const HistoryView& view);

// One book's sittings, one a line, under a heading that names it; the
// sittings out of range left out and counted.
std::string BookHistoryText(const std::string& name, const std::vector<Sitting>& sittings,
                            const HistoryView& view);
