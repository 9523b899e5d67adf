// Times and dates as the summary and --history write them.
#pragma once

#include <cstdint>
#include <string>

// "9 min 12 s", "42 s", "1 h 3 min 5 s": rounded to the second. Any `ms` is
// written in full without overflow (hours grouped: "2,562,047,788,015 h");
// below 0 is "0 s".
std::string DurationText(std::int64_t ms);

// "3 h 10 min", "25 min", "1 min": rounded to the minute; under a minute
// "42 s" (at least 1 s).
std::string RoughDurationText(std::int64_t ms);

// The local day of `ms` since the epoch, as a count of days since 1970-01-01.
std::int32_t LocalDay(std::int64_t ms);

// The local time of day of `ms`, "14:05".
std::string LocalClockText(std::int64_t ms);

// A day counted from 1970-01-01 as "2026-12-18".
std::string DayText(std::int32_t day);

// A day counted from 1970-01-01 as "15 Dec".
std::string DayAndMonthText(std::int32_t day);

// The weekday of a day counted from 1970-01-01: 0 Monday to 6 Sunday.
int Weekday(std::int32_t day);

// The day of the month of a day counted from 1970-01-01, from 1.
int DayOfMonth(std::int32_t day);
