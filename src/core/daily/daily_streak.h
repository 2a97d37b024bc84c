// The daily streak: consecutive calendar days with the daily puzzle won. Pure rules over day numbers; the
// progress layer stores the record.
#pragma once
#include <cstdint>

namespace sq {

struct DailyStreak {
    static constexpr int64_t kNever = INT64_MIN;
    int64_t lastWonDay = kNever;  // the latest day whose daily was won (DayNumber)
    int32_t streak = 0;           // consecutive days up to lastWonDay
    int32_t best = 0;             // the longest streak so far
    bool operator==(const DailyStreak&) const = default;
};

// The record after winning the daily of day: the same day again changes nothing; the next day extends the
// streak; a later day after a gap starts it again at 1. An earlier day than the last won (the clock was put
// back) neither extends nor breaks it.
DailyStreak StreakAfterWin(const DailyStreak& s, int64_t day);

// The streak to show on day today: kept while today is the last won day or the one after, 0 once a day was
// missed. A clock put back before the last won day shows the streak as it is rather than breaking it.
int32_t StreakShownOn(const DailyStreak& s, int64_t today);

}  // namespace sq
