// The economy without any screen: the reward rules, and the coins a win owes paid exactly once whatever
// happens between the win and the next start.
#include <gtest/gtest.h>

#include <string>

#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "progress/best_results.h"
#include "progress/daily_results.h"
#include "progress/economy.h"
#include "progress/progress_fixture.h"

namespace sq {
namespace {

// Drives the static Economy, Levels, BestResults and DailyResults calls over an in-memory store
// and compares what they return with what was flushed. A win is first recorded as a debt under
// OWED_KEY, in the same write as its progress and best result, and PayOwed later moves that debt
// into the balance. KillAndReopen drops unflushed data, which is how the tests tell durable state
// from state in memory. A daily win goes through the same debt but keeps its own results and
// streak.
TEST(Economy, RewardRules) {
    struct Case {
        int32_t r;
        bool first, all;
        int32_t base, doubled;
    };
    // With R 25 a replay pays 25 / 10 = 2, and finishing all levels doubles after that rounding,
    // giving 4 rather than 5. The doubled amount of a replay is the full 25, not ten times the
    // rounded 2. A negative R pays 0, and 300000000 * 10 does not fit in int32_t, so it stops at
    // the maximum.
    const Case cases[] = {
        {25, true, false, 25, 250},  {25, false, false, 2, 25},   {25, true, true, 50, 500},
        {25, false, true, 4, 50},    {0, true, false, 0, 0},      {9, false, false, 0, 9},
        {-5, true, false, 0, 0},     {2147483647, true, true, 2147483647, 2147483647},
        {300000000, true, false, 300000000, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("R " + std::to_string(c.r) + (c.first ? " first" : " replay") + (c.all ? " all" : ""));
        EXPECT_EQ(Economy::BaseReward(c.r, c.first, c.all), c.base);
        EXPECT_EQ(Economy::DoubleReward(c.r, c.first, c.all), c.doubled);
    }
}

// Three levels paying 25, 40 and 60 coins, with the progression over them.
struct EconomyWorld : testing::ProgressWorld {
    EconomyWorld() {
        auto set = std::make_shared<LevelSet>();
        for (int32_t r : {25, 40, 60}) {
            Level l;
            l.rewardType = RewardType::Coins;
            l.rewardData = r;
            set->levels.push_back(l);
        }
        levels = engine.CreateObject("Levels")->AddBehaviour<Levels>();
        levels->levels = set;
    }
    // Wins the current level in 7 moves. RecordWin also advances the index, so calling this again
    // wins the next level.
    Economy::Win Win() { return Economy::RecordWin(levels->CurrentLevel(), 7, 2); }
    Levels* levels = nullptr;
};

// A script of what happens after wins: W win, D the double's extra owed, P the completed screen pays, K the game
// is killed (nothing unflushed survives), S a start (pays what is owed).
TEST(Economy, EveryRewardIsPaidOnceWhateverIsKilledWhen) {
    struct Case {
        const char* script;
        int32_t balance;  // after the script
        int32_t owed;
    };
    // Balances start at 10. WDP owes 25, then 250 - 25 = 225 more, and pays 250 to reach 260; "WPD
    // P" pays the same two parts separately. WWKS pays 25 + 40 at once for 75. WPWPWP ends with
    // the last level at 60 * 2, so 10 + 25 + 40 + 120 = 195.
    const Case cases[] = {
        {"WP", 35, 0},          {"WK", 10, 25},        {"WKS", 35, 0},         {"WKSKS", 35, 0},
        {"WPKS", 35, 0},        {"WDP", 260, 0},        {"WDKS", 260, 0},       {"WPD P", 260, 0},
        {"WKSWP", 75, 0},       {"WWKS", 75, 0},        {"WPWPWP", 195, 0},     {"WSS", 35, 0},
        {"WPKSKSKS", 35, 0},    {"K S", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EconomyWorld w;
        Economy::Win last;
        for (const char* op = c.script; *op; ++op) {
            switch (*op) {
                // The result is kept because a following D needs its two amounts.
                case 'W': last = w.Win(); break;
                // Only the difference is added, since the win itself already owes the plain
                // reward.
                case 'D': Economy::Owe(last.doubled - last.reward); break;
                case 'P': Economy::PayOwed(); break;
                case 'K': w.store.KillAndReopen(); break;
                // A start pays exactly as the completed screen does. Paying clears the debt, so
                // the second S of WSS adds nothing.
                case 'S': Economy::PayOwed(); break;
                default: break;
            }
        }
        EXPECT_EQ(Economy::Balance(), c.balance);
        EXPECT_EQ(Economy::Owed(), c.owed);
        // One more kill after the script: a balance that was only in memory would fall back here.
        w.store.KillAndReopen();
        EXPECT_EQ(Economy::Balance(), c.balance) << "everything was durable";
    }
}

TEST(Economy, TheWinIsOneDurableWriteOfIndicesBestAndOwed) {
    EconomyWorld w;
    const Economy::Win win = w.Win();
    EXPECT_EQ(win.levelIndex, 0);
    EXPECT_TRUE(win.firstTime);
    EXPECT_EQ(win.reward, 25);
    EXPECT_EQ(win.doubled, 250);
    // Nothing of it waits in memory.
    EXPECT_EQ(w.store.FlushedInt(Levels::kLevelIndexKey), 1);
    EXPECT_EQ(w.store.FlushedInt(Levels::kLastLevelIndexKey), 1);
    EXPECT_EQ(w.store.FlushedInt(Economy::OWED_KEY), 25);
    EXPECT_EQ(w.store.FlushedInt(BestResults::MovesKey(0)), 7);
    // The indices, the best result and the debt share this single write, so a kill cannot leave
    // the level advanced without its coins owed.
    EXPECT_EQ(w.store.data().writes, 1) << "one transaction";
    // A replay pays the replay rate.
    Levels::SetLevelIndex(0);
    // The last level index still stands at 1, so level 0 counts as already won and pays 25 / 10 =
    // 2.
    EXPECT_EQ(w.Win().reward, 2);
    // The last level the first time pays double: the advance comes first.
    Levels::SetLevelIndex(2);
    // Both indices are moved to 2, so the third level is the current one and has not been won
    // before.
    Levels::SetLastLevelIndex(2);
    const Economy::Win last = w.Win();
    EXPECT_TRUE(last.allFinished);
    // 60 * 2: allFinished is judged after the index has moved past the third level.
    EXPECT_EQ(last.reward, 120);
}

TEST(Economy, AnotherLevelSetKeepsItsOwnProgress) {
    EconomyWorld w;
    Levels::SetLevelIndex(2);
    BestResults::Record(0, 50, 5);
    // A copy by value, so the wins below do not alter what the final loop compares against.
    const MemoryPreferenceData shipped = w.store.data();
    Levels::UseProgressOf("0123456789abcdef");
    EXPECT_EQ(Levels::LevelIndex(), 0) << "a new set starts at its first level";
    w.Win();
    w.Win();
    EXPECT_EQ(Levels::LevelIndex(), 2);
    Levels::UseProgressOf({});
    EXPECT_EQ(Levels::LevelIndex(), 2);
    EXPECT_EQ(Levels::LastLevelIndex(), 2);
    // The other set's index lives under a key with the set's id in front, apart from the
    // unprefixed one.
    EXPECT_EQ(w.store.FlushedInt("set.0123456789abcdef._levelIndex"), 2);
    // Best results belong to the board, not to the set: this set holds the same boards, so it shares them.
    EXPECT_EQ(BestResults::Get(0).moves, 7);
    // The second win was on level 1, and its moves are filed under that level's board.
    EXPECT_EQ(w.store.FlushedInt(BestResults::RecordKey(w.levels->GetLevelByIndex(1), "moves")), 7);
    // The snapshot's keys must hold their old values, apart from balance and debt, which both sets
    // share, and the "record." keys, which go by board.
    for (const auto& [key, value] : shipped.values) {
        if (key != Economy::OWED_KEY && key != Economy::COINS_KEY && key.rfind("record.", 0) != 0) {
            EXPECT_EQ(w.store.data().values.at(key), value) << key;
        }
    }
}

TEST(Economy, BadStoredBalanceIsReportedAndLeftUntilTheNextChange) {
    struct Case {
        PreferenceValue stored;
        int32_t reads;
        const char* message;
    };
    // Text cannot be read as a number and gives the default 10, while a negative number reads as
    // 0. The control bytes of the last text must appear escaped in the log line.
    const Case cases[] = {
        {std::string("lots"), 10, "\"_coins\" holds the text \"lots\""},
        {int32_t(-5), 0, "\"_coins\" holds -5"},
        {std::string("\x1b]0;pwned\x07"), 10, "\\x1b]0;pwned\\x07"},
    };
    for (const Case& c : cases) {
        testing::ProgressWorld w;
        // Written behind the game's back and then reopened, so Balance() meets the bad value as a
        // newly started game would.
        w.store.PutFlushed(Economy::COINS_KEY, c.stored);
        w.store.KillAndReopen();
        LogCapture log;
        EXPECT_EQ(Economy::Balance(), c.reads);
        EXPECT_TRUE(log.Contains(c.message, LogLevel::Error)) << c.message;
        EXPECT_EQ(w.store.data().values.at(Economy::COINS_KEY), c.stored) << "untouched";
        Economy::Earn(5);
        // The change builds on the value that was read, so the bad entry is replaced by 15, 5 and
        // 15 in the three cases.
        EXPECT_EQ(w.store.FlushedInt(Economy::COINS_KEY), c.reads + 5);
    }
}

// A text that does not parse marks the test as failed but does not stop it; the caller then gets a
// default date.
CalendarDate Date(const char* text) {
    CalendarDate d;
    EXPECT_TRUE(ParseDate(text, &d, nullptr)) << text;
    return d;
}

TEST(Economy, TheDailyWinIsOneDurableWritePaidOncePerDateAndLeavesTheLevelsAlone) {
    EconomyWorld w;
    Economy::ForgetWin();  // a level win an earlier test left for a screen
    Levels::SetLevelIndex(1);
    const auto levelIndex = w.store.FlushedInt(Levels::kLevelIndexKey);
    const auto lastIndex = w.store.FlushedInt(Levels::kLastLevelIndexKey);
    // Counted from here because setting up the level index may write too.
    const int32_t writesBefore = w.store.data().writes;
    const CalendarDate day = Date("2026-12-26"), next = Date("2026-12-27");

    const Economy::DailyWin first = Economy::RecordDailyWin(day, 14, 12);
    EXPECT_EQ(w.store.data().writes, writesBefore + 1) << "one transaction";
    EXPECT_TRUE(first.firstTime);
    EXPECT_EQ(first.reward, Economy::DAILY_REWARD);
    EXPECT_EQ(first.streak, 1);
    EXPECT_EQ(w.store.FlushedInt(DailyResults::MovesKey(day)), 14);
    EXPECT_EQ(w.store.FlushedInt(DailyResults::ParKey(day)), 12);
    EXPECT_EQ(w.store.FlushedString(DailyResults::LAST_WON_KEY), "2026-12-26");
    EXPECT_EQ(w.store.FlushedInt(Economy::OWED_KEY), Economy::DAILY_REWARD);
    EXPECT_EQ(w.store.FlushedInt(Levels::kLevelIndexKey), levelIndex) << "the level sets' progress is not touched";
    EXPECT_EQ(w.store.FlushedInt(Levels::kLastLevelIndexKey), lastIndex);
    // Level 1 is the current level, and the daily's 14 moves must not become its best result.
    EXPECT_FALSE(BestResults::Get(1).known);
    EXPECT_FALSE(Economy::TakeWin().has_value()) << "no level win for a completed screen to show";
    // Taking the win also removes it, so the second call comes back empty.
    ASSERT_TRUE(Economy::TakeDailyWin().has_value());
    EXPECT_FALSE(Economy::TakeDailyWin().has_value());

    // Again the same day: the best is kept, the streak and the coins do not grow.
    const Economy::DailyWin again = Economy::RecordDailyWin(day, 12, 12);
    // 12 moves beat the stored 14 and become the best; the 16 moves recorded next do not replace
    // them.
    EXPECT_FALSE(again.firstTime);
    EXPECT_EQ(again.reward, 0);
    EXPECT_EQ(again.streak, 1);
    EXPECT_EQ(Economy::RecordDailyWin(day, 16, 12).bestMoves, 12);
    // Three wins on one date leave a single reward owed.
    EXPECT_EQ(Economy::Owed(), Economy::DAILY_REWARD);

    w.store.KillAndReopen();
    EXPECT_EQ(DailyResults::Get(day).moves, 12);
    // The day after a win still shows the streak, because it can be continued that day. By the
    // 28th the whole 27th has been missed.
    EXPECT_EQ(DailyResults::ShownStreak(next), 1);
    EXPECT_EQ(DailyResults::ShownStreak(Date("2026-12-28")), 0) << "a missed day breaks the streak";
    const Economy::DailyWin second = Economy::RecordDailyWin(next, 30, 25);
    EXPECT_EQ(second.streak, 2);
    EXPECT_EQ(second.reward, Economy::DAILY_REWARD);
    // The first day's debt survived the kill, so one payment covers both dates and returns the
    // sum.
    EXPECT_EQ(Economy::PayOwed(), 2 * Economy::DAILY_REWARD);
    EXPECT_EQ(Economy::Balance(), Economy::DEFAULT_COINS + 2 * Economy::DAILY_REWARD);
    EXPECT_EQ(w.store.FlushedInt(Levels::kLevelIndexKey), levelIndex);
}

TEST(Economy, AStoredStreakThatDoesNotReadStartsAgain) {
    EconomyWorld w;
    // The streak of 40 only counts together with a last won date that parses. "yesterday" does
    // not, so 0 is shown and the next win starts at 1.
    w.store.PutFlushed(DailyResults::LAST_WON_KEY, std::string("yesterday"));
    w.store.PutFlushed(DailyResults::STREAK_KEY, int32_t(40));
    w.store.KillAndReopen();
    EXPECT_EQ(DailyResults::ShownStreak(Date("2026-12-26")), 0);
    EXPECT_EQ(Economy::RecordDailyWin(Date("2026-12-26"), 9, 9).streak, 1);
}

}  // namespace
}  // namespace sq
