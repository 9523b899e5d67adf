// Days are counted from 1970-01-01 in the proleptic Gregorian calendar (the
// standard library's calendar), so that dates need no time zone once the
// local day is known.
#include "text/time_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "text/number_text.h"

namespace {

// The days of years 0 to 9999, the calendar's range: a day outside it is
// taken as its nearest end, so that no date arithmetic overflows.
constexpr std::int32_t kFirstDay = -719528; // 0000-01-01
constexpr std::int32_t kLastDay = 2932896;  // 9999-12-31
constexpr std::int64_t kFirstMs = std::int64_t(kFirstDay) * 86400000;
constexpr std::int64_t kLastMs = (std::int64_t(kLastDay) + 1) * 86400000 - 1;

struct CivilDate {
    int year, month, day;
};

CivilDate CivilFromDays(std::int32_t days) {
    days = std::clamp(days, kFirstDay, kLastDay);
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

std::int32_t DaysFromCivil(int year, int month, int day) {
    std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
                               std::chrono::day{unsigned(day)}};
    return std::int32_t(date.time_since_epoch().count());
}

// The local time of `ms`, taken into the calendar's range; false when the
// C library cannot tell it.
bool LocalTime(std::int64_t ms, std::tm& local) {
    std::time_t seconds = std::time_t(std::clamp(ms, kFirstMs, kLastMs) / 1000);
    local = std::tm{};
    return localtime_r(&seconds, &local) != nullptr;
}

// `ms` rounded to the nearest `unit`, for a duration (below 0 taken as 0).
std::int64_t RoundedTo(std::int64_t ms, std::int64_t unit) {
    if (ms < 0) return 0;
    return ms / unit + (ms % unit >= unit / 2 ? 1 : 0);
}

} // namespace

std::string DurationText(std::int64_t ms) {
    std::int64_t seconds = RoundedTo(ms, 1000);
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = seconds / 60 % 60;
    seconds %= 60;
    std::string text;
    if (hours > 0) text += GroupedNumber(hours) + " h ";
    if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
    return text + std::to_string(seconds) + " s";
}

std::string RoughDurationText(std::int64_t ms) {
    if (ms < 59500) return std::to_string(ms < 500 ? 1 : RoundedTo(ms, 1000)) + " s";
    std::int64_t minutes = RoundedTo(ms, 60000);
    std::string hours = minutes >= 60 ? GroupedNumber(minutes / 60) + " h" : "";
    if (minutes % 60 == 0) return hours;
    std::string rest = std::to_string(minutes % 60) + " min";
    return hours.empty() ? rest : hours + " " + rest;
}

std::int32_t LocalDay(std::int64_t ms) {
    std::tm local;
    if (!LocalTime(ms, local))
        return std::int32_t(std::clamp(ms, kFirstMs, kLastMs) / 86400000); // as in UTC
    return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string LocalClockText(std::int64_t ms) {
    std::tm local;
    LocalTime(ms, local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour % 100, local.tm_min % 100);
    return text;
}

std::string DayText(std::int32_t day) {
    CivilDate date = CivilFromDays(day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string DayAndMonthText(std::int32_t day) {
    static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    CivilDate date = CivilFromDays(day);
    return std::to_string(date.day) + " " + kMonths[(date.month - 1) % 12];
}

int Weekday(std::int32_t day) {
    // 1970-01-01 was a Thursday.
    return int(((std::int64_t(day) + 3) % 7 + 7) % 7);
}

int DayOfMonth(std::int32_t day) {
    return CivilFromDays(day).day;
}
