// Calendar dates without a clock or a time zone: parsing "YYYY-MM-DD", day numbers and weekdays, all in plain
// integer arithmetic so that every platform agrees on them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sq {

struct CalendarDate {
    int32_t year = 1970;
    int32_t month = 1;  // 1..12
    int32_t day = 1;    // 1..31
    bool operator==(const CalendarDate&) const = default;
};

// Dates the game accepts: the years 2000 to 9999.
inline constexpr int32_t kFirstDateYear = 2000;
inline constexpr int32_t kLastDateYear = 9999;

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);
bool IsValidDate(const CalendarDate& date);

// Exactly "YYYY-MM-DD" naming a real day of the accepted years. On failure error says what is wrong, e.g.
// "2025-02-30: February 2025 has 28 days".
bool ParseDate(std::string_view text, CalendarDate* out, std::string* error);
std::string FormatDate(const CalendarDate& date);  // "2025-03-07"

// Days since 1970-01-01 (negative before it), and back.
int64_t DayNumber(const CalendarDate& date);
CalendarDate DateOfDayNumber(int64_t day);

// 1 Monday ... 7 Sunday.
int32_t Weekday(const CalendarDate& date);
const char* WeekdayName(int32_t weekday);

}  // namespace sq
