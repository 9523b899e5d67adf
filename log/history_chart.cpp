/*
 * Draws rates by day as rows of text, from the top row down, followed by an axis and a line of
 * dates. RateChart picks the latest days that fit, has FittedTop and ChartStep set the scale from
 * those days alone, and asks Cell what each day shows in each row. Days must come in ascending
 * order, as the first and last entries set the span.
 */
#include "log/history_chart.h"

#include <algorithm>
#include <cstdio>

#include "text/time_text.h"

namespace {

const char* const kEighths[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* kShade = "░";
constexpr const char* kBeyond = "▲";
constexpr const char* kBarColour = "\x1b[32m";
constexpr const char* kShadeColour = "\x1b[2m";
constexpr const char* kNoColour = "\x1b[0m";

// What one cell of a day's column holds at row `row` (0 the lowest): its bar,
// its shade, or nothing; `kind` 1 bar, 2 shade, 0 blank.
const char* Cell(const DayRates& day, int row, std::int32_t step, int& kind) {
    std::int64_t low = std::int64_t(row) * step;
    kind = 1;
    if (day.median >= low + step) return kEighths[7];
    if (day.median > low) {
        // Rounded up, so that a bar reaching just into a row shows at least one eighth. With a
        // step of 50 and row 4, low is 200; a median of 210 gives 129 / 50 = 2 eighths.
        int eighths = int(((std::int64_t(day.median) - low) * 8 + step - 1) / step);
        return kEighths[std::clamp(eighths, 1, 8) - 1];
    }
    kind = 2;
    if (day.best > low) return kShade;
    kind = 0;
    return " ";
}

} // namespace

std::int32_t FittedTop(const std::vector<DayRates>& days) {
    std::vector<std::int32_t> bests;
    for (const DayRates& day : days) bests.push_back(day.best);
    std::sort(bests.begin(), bests.end());
    if (bests.empty()) return 0;
    if (bests.size() < 4) return bests.back();
    // Bests of 200, 210, 220, 230, 240, 250, 260 and 900 give quartiles 220 and 260 and a fence of
    // 260 + 60 = 320, so the top is 260 and the 900 runs off the scale.
    std::int64_t low = bests[bests.size() / 4], high = bests[bests.size() * 3 / 4];
    std::int64_t fence = high + (high - low) * 3 / 2;
    std::int32_t top = bests.front();
    for (std::int32_t best : bests)
        if (best <= fence) top = best;
    return top;
}

std::int32_t ChartStep(std::int32_t highest) {
    // Widened: the sums stay in range for any `highest`.
    std::int64_t perRow = (std::max<std::int64_t>(highest, 1) + kChartRows - 1) / kChartRows;
    // Rounds up to a multiple of 25: a highest of 260 needs 33 a row and gets 50. The step is at
    // least 25, so Cell does not divide by 0.
    return std::int32_t((perRow + 24) / 25 * 25);
}

std::vector<std::string> RateChart(const std::vector<DayRates>& days, int width, bool colour) {
    std::vector<std::string> rows;
    if (days.empty()) return rows;
    int columns = std::max(width - kChartLabelWidth, 1);
    std::int32_t last = days.back().day;
    std::int32_t first = std::max(days.front().day, last - columns + 1);
    int shown = int(last - first + 1);
    // The day of each column, or none.
    std::vector<const DayRates*> byColumn(std::size_t(shown), nullptr);
    std::vector<DayRates> shownDays;
    for (const DayRates& day : days) {
        if (day.day < first) continue;
        // Points into the caller's `days`, which must stay unchanged while the rows are drawn.
        byColumn[std::size_t(day.day - first)] = &day;
        shownDays.push_back(day);
    }
    std::int32_t step = ChartStep(FittedTop(shownDays));
    std::int64_t top = std::int64_t(step) * kChartRows;
    for (int row = kChartRows - 1; row >= 0; row--) {
        char label[16];
        std::snprintf(label, sizeof label, "%4lld ┤", (long long)step * (row + 1));
        std::string text = label;
        int current = 0; // the colour in force: 0 none, else a cell's kind
        for (const DayRates* day : byColumn) {
            int kind = 0;
            const char* cell = day != nullptr ? Cell(*day, row, step, kind) : " ";
            if (day != nullptr && row == kChartRows - 1 && day->best > top) cell = kBeyond;
            if (colour && kind != current)
                text += kind == 0 ? kNoColour : kind == 1 ? kBarColour : kShadeColour;
            current = colour ? kind : 0;
            text += cell;
        }
        if (current != 0) text += kNoColour;
        rows.push_back(text);
    }
    std::string axis = "     └";
    for (const DayRates* day : byColumn) axis += day != nullptr && day->test ? "•" : "─";
    rows.push_back(axis);
    std::string dates = std::string(kChartLabelWidth, ' ') + DayText(first);
    std::string lastDate = DayText(last);
    // The columns from the end of the first date to the last day's column. With 30 days and dates
    // of 10 characters it is 20, so 10 blanks put the last date flush right. Without room for a
    // blank between them, the last date is left out.
    int room = kChartLabelWidth + shown - int(dates.size());
    if (shown > 1 && room >= int(lastDate.size()) + 1)
        dates += std::string(std::size_t(room - int(lastDate.size())), ' ') + lastDate;
    rows.push_back(dates);
    return rows;
}
