/*
 * Checks, parses and prints dates, and converts them to and from a running day number on which
 * weekdays are based. ParseDate and IsValidDate hold to the accepted years, while the conversions
 * take their input unchecked. DayNumber and DateOfDayNumber are inverses that share the
 * March-based year and the same offset, so a change to one needs its mirror in the other. Nothing
 * here keeps state.
 */
#include "core/daily/calendar_date.h"

#include <cstdio>

namespace sq {

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // With 0 days, no day of a month that doesn't exist can pass a range check.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const CalendarDate& d) {
    return d.year >= kFirstDateYear && d.year <= kLastDateYear && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= DaysInMonth(d.year, d.month);
}

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Takes digits only, so signs and spaces fail. ParseDate passes at most four characters, which
// keeps v far from overflow.
bool Digits(std::string_view s, int32_t* out) {
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return !s.empty();
}

}  // namespace

bool ParseDate(std::string_view text, CalendarDate* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Long input is cut to 40 characters to keep the error message short.
    const std::string shown = text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
    CalendarDate d;
    // The length is tested first, so the fixed positions after it are within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4), &d.year) ||
        !Digits(text.substr(5, 2), &d.month) || !Digits(text.substr(8, 2), &d.day))
        return fail("\"" + shown + "\" is not a date of the form YYYY-MM-DD");
    if (d.year < kFirstDateYear || d.year > kLastDateYear)
        return fail(shown + ": the year must be from " + std::to_string(kFirstDateYear) + " to " +
                    std::to_string(kLastDateYear));
    if (d.month < 1 || d.month > 12) return fail(shown + ": there is no month " + std::to_string(d.month));
    const int32_t days = DaysInMonth(d.year, d.month);
    if (d.day < 1 || d.day > days)
        return fail(shown + ": " + kMonthNames[d.month - 1] + " " + std::to_string(d.year) + " has " +
                    std::to_string(days) + " days");
    *out = d;
    return true;
}

std::string FormatDate(const CalendarDate& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(d.year), int(d.month), int(d.day));
    return buf;
}

// The proleptic Gregorian calendar in eras of 400 years (146097 days), counted from March so the leap day is last.
int64_t DayNumber(const CalendarDate& d) {
    // January and February count towards the year before, which puts 29 February at the very end
    // of a year.
    const int64_t y = int64_t(d.year) - (d.month <= 2 ? 1 : 0);
    // Division truncates towards zero, so negative years are shifted to round down: -1 gives -400
    // / 400 = -1, and yoe becomes 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (int64_t(d.month) + 9) % 12;
    // The fraction yields the days before each month counted from March: 0 for March, 155 / 5 = 31
    // for April, 308 / 5 = 61 for May.
    const int64_t doy = (153 * mp + 2) / 5 + int64_t(d.day) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The offset makes 1970-01-01 day 0: era 4 and doe 135080 give 584388 + 135080 = 719468.
    return era * 146097 + doe - 719468;
}

CalendarDate DateOfDayNumber(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days so that 365 divides evenly. The last term matters on an era's final
    // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {int32_t(yoe + era * 400 + (month <= 2 ? 1 : 0)), int32_t(month), int32_t(day)};
}

int32_t Weekday(const CalendarDate& date) {
    // 1970-01-01 was a Thursday (4).
    const int64_t n = DayNumber(date);
    // The remainder may be negative, hence the + 7; the + 3 puts day 0 on Thursday. Day -1 gives
    // (-1 + 7 + 3) % 7 = 2, a Wednesday.
    const int64_t w = ((n % 7) + 7 + 3) % 7;  // 0 Monday
    return int32_t(w) + 1;
}

const char* WeekdayName(int32_t weekday) {
    static const char* const kNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return weekday >= 1 && weekday <= 7 ? kNames[weekday - 1] : "";
}

}  // namespace sq
