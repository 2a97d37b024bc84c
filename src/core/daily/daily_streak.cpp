/*
 * Computes the streak record after a win and the number to show, purely from the record and day
 * passed in.
 */
#include "core/daily/daily_streak.h"

#include <algorithm>

namespace sq {

DailyStreak StreakAfterWin(const DailyStreak& s, int64_t day) {
    DailyStreak next = s;
    if (s.lastWonDay == DailyStreak::kNever || day > s.lastWonDay + 1) {
        next.streak = 1;
        next.lastWonDay = day;
    } else if (day == s.lastWonDay + 1) {
        // A negative streak counts as 0, so -3 becomes 1, and INT32_MAX stays put rather than
        // overflowing.
        next.streak = s.streak < INT32_MAX ? std::max(s.streak, 0) + 1 : s.streak;
        next.lastWonDay = day;
    }
    next.best = std::max(next.best, next.streak);
    return next;
}

int32_t StreakShownOn(const DailyStreak& s, int64_t today) {
    if (s.lastWonDay == DailyStreak::kNever || s.streak <= 0) return 0;
    return today <= s.lastWonDay + 1 ? s.streak : 0;
}

}  // namespace sq
