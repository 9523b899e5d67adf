// Days are counted from 1970-01-01 in the proleptic Gregorian calendar (the
// standard library's calendar), so that dates need no time zone once the
// local day is known.
#include "text/time_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

struct CivilDate {
    int year, month, day;
};

CivilDate CivilFromDays(std::int32_t days) {
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

std::int32_t DaysFromCivil(int year, int month, int day) {
    std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
                               std::chrono::day{unsigned(day)}};
    return std::int32_t(date.time_since_epoch().count());
}

std::tm LocalTime(std::int64_t ms) {
    std::time_t seconds = std::time_t(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace

std::string DurationText(std::int64_t ms) {
    std::int64_t seconds = (ms + 500) / 1000;
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = seconds / 60 % 60;
    seconds %= 60;
    std::string text;
    if (hours > 0) text += std::to_string(hours) + " h ";
    if (hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
    return text + std::to_string(seconds) + " s";
}

std::string RoughDurationText(std::int64_t ms) {
    if (ms < 59500) return std::to_string(ms < 500 ? 1 : (ms + 500) / 1000) + " s";
    std::int64_t minutes = (ms + 30000) / 60000;
    std::string hours = minutes >= 60 ? std::to_string(minutes / 60) + " h" : "";
    if (minutes % 60 == 0) return hours;
    std::string rest = std::to_string(minutes % 60) + " min";
    return hours.empty() ? rest : hours + " " + rest;
}

std::int32_t LocalDay(std::int64_t ms) {
    std::tm local = LocalTime(ms);
    return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string LocalClockText(std::int64_t ms) {
    std::tm local = LocalTime(ms);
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
