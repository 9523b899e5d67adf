// The chart of --history: words a minute over the days, drawn with Unicode
// block characters. Each day is one column, oldest on the left; its median
// rate is a bar of full blocks topped with an eighth block (▁ to ▇), and
// above it, up to its best rate, light shade (░). Rows are labelled with the
// rate at their top on the left; below come the axis and the first and last
// day's dates. The chart is a pure function of its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DayRates {
    std::int32_t day = 0; // days since 1970-01-01, local
    std::int32_t best = 0;
    std::int32_t median = 0;
};

constexpr int kChartRows = 8;       // rows of bars
constexpr int kChartLabelWidth = 6; // "1200 ┤"

// The chart's rows (UTF-8, no line ends), `width` columns wide at most, for
// `days` in order of day. Days between them without a sitting stay blank;
// when there are more days than columns, the latest that fit are shown. With
// `colour`, the bars are green and the shade dim (SGR, reset at each row's end).
std::vector<std::string> RateChart(const std::vector<DayRates>& days, int width, bool colour);

// The scale's step: the rate one row stands for, a multiple of 25 such that
// kChartRows rows hold `highest`.
std::int32_t ChartStep(std::int32_t highest);
