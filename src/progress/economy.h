// The game's money: every reward and price rule, the coins owed for a win, and the only code that changes the
// balance ("_coins" in the preference store, 10 when absent).
//
// A win is stored at the moment it happens, in one durable write: the level indices advance, the best result is
// kept and the level's reward is owed ("_coinsOwed"). Paying moves what is owed into the balance, again in one
// write, so whatever is killed when, a reward is either owed or paid, and paid once; the next start pays what a
// killed run still owed. The level-completed screen only shows the win and adds what it adds (the double).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/daily/calendar_date.h"
#include "core/level/level.h"

namespace sq {

class Economy {
public:
    static constexpr const char* COINS_KEY = "_coins";
    static constexpr const char* OWED_KEY = "_coinsOwed";
    static constexpr int32_t DEFAULT_COINS = 10;
    static constexpr int32_t DOUBLE_COINS_MULTIPLIER = 10;
    static constexpr int32_t REPEAT_COINS_PERCENT = 10;
    static constexpr int32_t NG_COINS_MULT = 2;
    // Prices and the coin video's pay, as the content sets them on the coin manager.
    static constexpr int32_t PRICE_UNLOCK_RANDOM = 300;  // a random skin
    static constexpr int32_t REWARD_WATCH_ADD = 300;     // the skins screen's coin video
    static constexpr int32_t PRICE_HINT = 5;             // one hint in play
    // The daily puzzle pays like an ordinary level's first win, once per date, however often it is won.
    static constexpr int32_t DAILY_REWARD = 20;

    // ---- rules (pure) ----
    // The coins a won level pays: R the first time, R * 10% on a replay; twice that once every level was
    // finished. Saturates at the 32-bit limit; a negative R pays nothing.
    static int32_t BaseReward(int32_t rewardData, bool firstTime, bool allFinished);
    // What the rewarded video makes of it: ten times the base (R on a replay), twice that once all were finished.
    static int32_t DoubleReward(int32_t rewardData, bool firstTime, bool allFinished);
    // The coins a level's reward type owes at all (None owes nothing).
    static bool PaysCoins(const Level& level);

    // ---- the balance ----
    // The stored balance. A stored value that is not a number, or is negative, is reported once and reads as
    // the default (not a number) or 0 (negative); it stays in the store until the balance next changes.
    static int32_t Balance();
    // Adds (saturating, never below 0), stores with a flush, announces. The only way coins are earned outside
    // a win: the skins screen's coin video.
    static void Earn(int32_t coins);
    // Spends coins the balance covers: stores, flushes, announces; false (and nothing changes) otherwise.
    static bool Spend(int32_t coins);
    // Sets the balance as it is (tests, tools); stores and flushes, announces nothing.
    static void SetBalance(int32_t coins);

    // ---- wins and what they owe ----
    struct Win {
        int32_t levelIndex = 0;  // the level won, 0-based
        bool firstTime = false;  // it had not been won before
        bool allFinished = false;
        int32_t reward = 0;      // owed at the win
        int32_t doubled = 0;     // what the double makes of the reward
        int32_t rewardData = 0;
        bool outside = false;    // a level outside the progression (an imported collection's): no reward
    };
    // Stores the win of the current level of the progression in one durable write: the indices advance, the best
    // result (moves > 0) is kept and the reward is owed. Keeps the win for the completed screen (TakeWin).
    // lurd: the winning moves, kept with a best result.
    static Win RecordWin(const Level& level, int32_t moves, int32_t pushes, std::string_view lurd = {});
    // The win of a level outside the progression, for the completed screen: nothing advances, nothing is owed.
    static Win NoteWinOutside(int32_t levelIndex);
    // The win recorded last and not yet taken by a completed screen.
    static std::optional<Win> TakeWin();
    static void ForgetWin();

    // ---- the daily puzzle ----
    struct DailyWin {
        CalendarDate date;
        int32_t moves = 0;      // this win's
        int32_t par = 0;
        int32_t bestMoves = 0;  // the date's fewest, this win included
        bool firstTime = false; // the date's daily had not been won before
        int32_t reward = 0;     // owed at the win: DAILY_REWARD the first time, else 0
        int32_t streak = 0;     // consecutive days, this one included
    };
    // Stores a win of the daily puzzle of date in one durable write: the date's best result and par, the streak,
    // and the reward owed on the date's first win. The level sets' progress and results are left alone.
    static DailyWin RecordDailyWin(const CalendarDate& date, int32_t moves, int32_t par);
    // The daily win recorded last and not yet taken by a completed screen.
    static std::optional<DailyWin> TakeDailyWin();

    // Coins owed and not yet paid.
    static int32_t Owed();
    // Adds to what is owed, durably (the double's extra).
    static void Owe(int32_t coins);
    // Moves everything owed into the balance in one write and announces; returns what was paid.
    static int32_t PayOwed();

private:
    static void Store(int32_t balance);
    static void Announce(int32_t balance);
};

}  // namespace sq
