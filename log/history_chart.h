// The chart of --history: words a minute over the days (the reading rate, or
// the effective rate), drawn with Unicode block characters. Each calendar day
// is one column, oldest on the left, a day without reading an empty one; its
// median rate is a bar of full blocks topped with an eighth block (▁ to ▇),
// and above it, up to its best rate, light shade (░). The scale is fitted to
// the bulk of the days: a day whose best lies far above the others' is drawn
// to the top and marked there with ▲, so that one outlier does not flatten
// the rest. Rows are labelled with the rate at their top on the left; below
// comes the axis, with • under a day of an unpaced test, and the first and
// last day's dates. The chart is a pure function of its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DayRates {
    std::int32_t day = 0; // days since 1970-01-01, local
    std::int32_t best = 0;
    std::int32_t median = 0;
    bool test = false; // an unpaced test was read that day
};

constexpr int kChartRows = 8;       // rows of bars
constexpr int kChartLabelWidth = 6; // "1200 ┤"

// The chart's rows (UTF-8, no line ends), `width` columns wide at most, for
// `days` in order of day. Days between them without a sitting stay blank;
// when there are more days than columns, the latest that fit are shown. With
// `colour`, the bars are green and the shade dim (SGR, reset at each row's end).
std::vector<std::string> RateChart(const std::vector<DayRates>& days, int width, bool colour);

// The highest rate the scale must hold: the highest best among the days,
// unless it lies beyond the bulk (above the upper quartile of the bests by
// more than one and a half times their spread, with 4 days or more), when it
// is the highest best within that fence.
std::int32_t FittedTop(const std::vector<DayRates>& days);

// The scale's step: the rate one row stands for, a multiple of 25 such that
// kChartRows rows hold `highest`.
std::int32_t ChartStep(std::int32_t highest);
