// The daily streak's rules as a table: wins on given dates, then what is kept and what the menu shows on a day.
#include <gtest/gtest.h>

#include <vector>

#include "core/daily/calendar_date.h"
#include "core/daily/daily_streak.h"

namespace sq {
namespace {

// Replays lists of win dates through the streak rules and checks the stored record and the number
// shown on a given day. Dates are written as text and become day numbers here, so month and year
// ends are tested through the calendar code too. A date that fails to parse is reported with its
// text, but the test carries on.
int64_t Day(const char* text) {
    CalendarDate d;
    EXPECT_TRUE(ParseDate(text, &d, nullptr)) << text;
    return DayNumber(d);
}

TEST(DailyStreak, Rules) {
    struct Case {
        const char* name;
        // Applied in this order, not sorted: the clock rows put 12-20 after 12-26.
        std::vector<const char*> wins;
        const char* today;
        int32_t streak, best, shown;
        // Null stands for no win at all and is compared with kNever.
        const char* lastWon;
    } cases[] = {
        {"none yet", {}, "2026-12-26", 0, 0, 0, nullptr},
        {"first win", {"2026-12-26"}, "2026-12-26", 1, 1, 1, "2026-12-26"},
        {"same day twice", {"2026-12-26", "2026-12-26"}, "2026-12-26", 1, 1, 1, "2026-12-26"},
        {"consecutive days", {"2026-12-24", "2026-12-25", "2026-12-26"}, "2026-12-26", 3, 3, 3, "2026-12-26"},
        {"won yesterday, not yet today", {"2026-12-24", "2026-12-25"}, "2026-12-26", 2, 2, 2, "2026-12-25"},
        {"a missed day shows 0", {"2026-12-23", "2026-12-24"}, "2026-12-26", 2, 2, 0, "2026-12-24"},
        {"a gap starts again at 1", {"2026-12-22", "2026-12-23", "2026-12-24", "2026-12-26"}, "2026-12-26", 1, 3, 1,
         "2026-12-26"},
        {"clock put back: no change", {"2026-12-25", "2026-12-26", "2026-12-20"}, "2026-12-20", 2, 2, 2, "2026-12-26"},
        {"clock back, then the next day", {"2026-12-25", "2026-12-26", "2026-12-20", "2026-12-27"}, "2026-12-27", 3,
         3, 3, "2026-12-27"},
        {"over the year end", {"2026-12-30", "2026-12-31", "2027-01-01"}, "2027-01-01", 3, 3, 3, "2027-01-01"},
        {"over a leap day", {"2028-02-28", "2028-02-29", "2028-03-01"}, "2028-03-01", 3, 3, 3, "2028-03-01"},
        {"no leap day", {"2027-02-28", "2027-03-01"}, "2027-03-01", 2, 2, 2, "2027-03-01"},
        {"a year apart", {"2026-12-26", "2027-12-26"}, "2027-12-26", 1, 1, 1, "2027-12-26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyStreak s;
        // Each win builds on the last result: 12-22, 23, 24, 26 gives streaks 1, 2, 3, 1, while
        // best stays 3.
        for (const char* w : c.wins) s = StreakAfterWin(s, Day(w));
        EXPECT_EQ(s.streak, c.streak);
        EXPECT_EQ(s.best, c.best);
        // Showing is separate from storing: two days after the last win this is 0 though the
        // stored streak is still 2.
        EXPECT_EQ(StreakShownOn(s, Day(c.today)), c.shown);
        EXPECT_EQ(s.lastWonDay, c.lastWon ? Day(c.lastWon) : DailyStreak::kNever);
    }
}

}  // namespace
}  // namespace sq
