// The daily puzzle's results in the preference store, apart from the level sets' progress: per date the fewest
// moves and the par ("daily.YYYY-MM-DD.moves", "daily.YYYY-MM-DD.par"), and the streak ("daily.lastWon" as a
// date, "daily.streak", "daily.bestStreak"). Economy::RecordDailyWin writes them; screens read them here.
#pragma once
#include <cstdint>
#include <string>

#include "core/daily/calendar_date.h"
#include "core/daily/daily_streak.h"

namespace sq {

struct DailyResult {
    bool won = false;
    int32_t moves = 0;  // the fewest moves this date's daily was won in
    int32_t par = 0;
};

class DailyResults {
public:
    static constexpr const char* LAST_WON_KEY = "daily.lastWon";
    static constexpr const char* STREAK_KEY = "daily.streak";
    static constexpr const char* BEST_STREAK_KEY = "daily.bestStreak";

    static DailyResult Get(const CalendarDate& date);
    // The stored streak record; a stored date that does not parse or a negative count reads as no streak.
    static DailyStreak Streak();
    // The streak as the menu shows it on that day (0 once a day was missed).
    static int32_t ShownStreak(const CalendarDate& today);

    static std::string MovesKey(const CalendarDate& date);
    static std::string ParKey(const CalendarDate& date);

    // Writes without flushing: the caller holds one write around them (Economy::RecordDailyWin).
    static bool KeepResult(const CalendarDate& date, int32_t moves, int32_t par);
    static void StoreStreak(const DailyStreak& streak);
};

}  // namespace sq
