// Rewards, prices, the coins owed for a win and the balance.
#include "progress/economy.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/managers/game_events.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/base/printable.h"
#include "platform/store/preference_store.h"
#include "progress/best_results.h"
#include "progress/daily_results.h"

namespace sq {
namespace {

constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Callers add or multiply in 64 bits and narrow here, so a sum past the 32-bit limit stops at the
// limit instead of wrapping, and a negative one becomes 0.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, kMax)); }

// The last win lives in memory for this run, in a single slot: a newer win replaces one that was
// not taken.
std::optional<Economy::Win>& LastWin() {
    static std::optional<Economy::Win> win;
    return win;
}

std::optional<Economy::DailyWin>& LastDailyWin() {
    static std::optional<Economy::DailyWin> win;
    return win;
}

// Each odd stored value is reported once per run, not once per read.
void ReportOnce(const PreferenceStore& store, const char* key, const std::string& what, const std::string& reads) {
    static std::string reported;
    std::string line = store.Backend().Describe() + ": \"" + key + "\" holds " + what + ", not a coin count; reading " +
                       reads + " until it next changes";
    // The whole line is compared, so the same key is reported again once it holds a different odd
    // value.
    if (line == reported) return;
    reported = line;
    Log::Error(line);
}

// A stored integer, or fallback (reported) when the key holds something else or a negative number.
int32_t StoredCount(const char* key, int32_t fallback) {
    const PreferenceStore& store = PreferenceStore::Current();
    // The raw value is looked up instead of calling GetInt, so that an absent key, which is
    // normal, can be told from one holding the wrong type, which is reported.
    auto it = store.Values().find(std::string_view(key));
    if (it == store.Values().end()) return fallback;
    if (const int32_t* v = std::get_if<int32_t>(&it->second)) {
        if (*v >= 0) return *v;
        ReportOnce(store, key, std::to_string(*v), "0");
        return 0;
    }
    const std::string& text = std::get<std::string>(it->second);
    ReportOnce(store, key, "the text \"" + Printable(text.substr(0, 40)) + "\"", std::to_string(fallback));
    return fallback;
}

}  // namespace

// ---- rules ----

int32_t Economy::BaseReward(int32_t rewardData, bool firstTime, bool allFinished) {
    // The percentage truncates before the doubling. A reward of 25 pays 25 the first time and 250
    // / 100 = 2 on a replay, or 4, not 5, once all levels are finished.
    int64_t r = std::max<int64_t>(0, rewardData);
    if (!firstTime) r = r * REPEAT_COINS_PERCENT / 100;
    return Saturate(allFinished ? r * NG_COINS_MULT : r);
}

int32_t Economy::DoubleReward(int32_t rewardData, bool firstTime, bool allFinished) {
    // Multiplying by ten before taking the percentage loses nothing to rounding: 25 becomes 250, a
    // replay gives back 25, and 50 once all levels are finished. It is therefore not always ten
    // times what BaseReward returns.
    int64_t r = std::max<int64_t>(0, rewardData) * DOUBLE_COINS_MULTIPLIER;
    if (!firstTime) r = r * REPEAT_COINS_PERCENT / 100;
    return Saturate(allFinished ? r * NG_COINS_MULT : r);
}

bool Economy::PaysCoins(const Level& level) {
    return level.rewardType == RewardType::Coins || level.rewardType == RewardType::CoinsAndSkin;
}

// ---- balance ----

int32_t Economy::Balance() { return StoredCount(COINS_KEY, DEFAULT_COINS); }

void Economy::Store(int32_t balance) {
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(COINS_KEY, balance);
    store.Flush();
}

void Economy::Announce(int32_t balance) {
    if (GameEvents::Spawned()) GameEvents::Instance()->onCoinsChanged.Raise(balance);
}

void Economy::SetBalance(int32_t coins) { Store(coins); }

void Economy::Earn(int32_t coins) {
    // A negative amount is accepted and stops at zero: a balance of 3 with -5 added becomes 0.
    const int32_t next = Saturate(int64_t(Balance()) + coins);
    Store(next);
    Announce(next);
}

bool Economy::Spend(int32_t coins) {
    // Read once, so the check, the message and the stored remainder agree. Spending 0 succeeds and
    // still stores and announces.
    const int32_t balance = Balance();
    if (coins < 0 || coins > balance) {
        Log::Error(Log::Format("Can't spend {0} coins with a balance of {1}",
                               {std::to_string(coins), std::to_string(balance)}));
        return false;
    }
    Store(balance - coins);
    Announce(balance - coins);
    return true;
}

// ---- wins ----

Economy::Win Economy::RecordWin(const Level& level, int32_t moves, int32_t pushes, std::string_view lurd) {
    PreferenceStore& store = PreferenceStore::Current();
    Win win;
    {
        // Everything up to the end of this scope lands in one write, including what
        // BestResults::Record flushes, so a killed run cannot leave the level advanced without its
        // reward owed.
        PreferenceOneWrite one(store);
        // The index and firstTime must be read before AdvanceLevel moves the progression on. A
        // level at or beyond the last index reached counts as a first win.
        win.levelIndex = Levels::LevelIndex();
        win.firstTime = win.levelIndex >= Levels::LastLevelIndex();
        if (moves > 0) BestResults::Record(level, moves, pushes, lurd);
        // Advanced before the reward is worked out: finishing the last level the first time already pays double.
        if (Levels::Spawned()) {
            Levels* levels = Levels::Instance();
            levels->AdvanceLevel();
            win.allFinished = levels->DidFinishAllLevels();
        }
        win.rewardData = level.rewardData;
        if (PaysCoins(level)) {
            win.reward = BaseReward(level.rewardData, win.firstTime, win.allFinished);
            win.doubled = DoubleReward(level.rewardData, win.firstTime, win.allFinished);
        }
        // Added to what is already owed, since an earlier win may not have been paid yet.
        if (win.reward > 0) store.SetInt(OWED_KEY, Saturate(int64_t(Owed()) + win.reward));
    }
    // Published after the write scope has closed, so a completed screen never takes a win that is
    // still being stored.
    LastWin() = win;
    Log::Info(Log::Format("Win stored: level {0}, {1} coins owed",
                          {std::to_string(win.levelIndex + 1), std::to_string(Owed())}));
    return win;
}

// The reward and firstTime keep their defaults of 0 and false, and nothing goes to the store. The
// win uses the same slot as RecordWin, so TakeWin serves both.
Economy::Win Economy::NoteWinOutside(int32_t levelIndex) {
    Win win;
    win.levelIndex = levelIndex;
    win.outside = true;
    LastWin() = win;
    return win;
}

// The slot is cleared as it is read, so a second call returns nothing until another win is
// recorded.
std::optional<Economy::Win> Economy::TakeWin() {
    std::optional<Win> win = LastWin();
    LastWin().reset();
    return win;
}

void Economy::ForgetWin() { LastWin().reset(); }

Economy::DailyWin Economy::RecordDailyWin(const CalendarDate& date, int32_t moves, int32_t par) {
    PreferenceStore& store = PreferenceStore::Current();
    DailyWin win;
    win.date = date;
    win.moves = moves;
    win.par = par;
    {
        PreferenceOneWrite one(store);
        // Must come before KeepResult, after which the date already counts as won and no reward
        // would be owed.
        win.firstTime = !DailyResults::Get(date).won;
        DailyResults::KeepResult(date, moves, par);
        const DailyStreak streak = StreakAfterWin(DailyResults::Streak(), DayNumber(date));
        DailyResults::StoreStreak(streak);
        win.streak = streak.streak;
        // Read back after KeepResult, so it is the lower of the old count and this one: with 12
        // stored, a win in 15 still reports 12.
        win.bestMoves = DailyResults::Get(date).moves;
        // KeepResult stores nothing for a count of zero or less, so the date would still look
        // unwon; paying for it would let the same date pay again.
        if (win.firstTime && moves > 0) {
            win.reward = DAILY_REWARD;
            store.SetInt(OWED_KEY, Saturate(int64_t(Owed()) + win.reward));
        }
    }
    LastDailyWin() = win;
    Log::Info(Log::Format("Daily win stored: {0} in {1} moves (par {2}), streak {3}, {4} coins owed",
                          {FormatDate(date), std::to_string(moves), std::to_string(par), std::to_string(win.streak),
                           std::to_string(Owed())}));
    return win;
}

std::optional<Economy::DailyWin> Economy::TakeDailyWin() {
    std::optional<DailyWin> win = LastDailyWin();
    LastDailyWin().reset();
    return win;
}

int32_t Economy::Owed() { return StoredCount(OWED_KEY, 0); }

void Economy::Owe(int32_t coins) {
    // Zero and negative amounts are ignored, so a debt cannot be reduced this way.
    if (coins <= 0) return;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(OWED_KEY, Saturate(int64_t(Owed()) + coins));
    store.Flush();
}

int32_t Economy::PayOwed() {
    PreferenceStore& store = PreferenceStore::Current();
    // With no debt stored there is nothing to write or announce, so calling this at any time is
    // cheap.
    if (!store.HasKey(OWED_KEY)) return 0;
    const int32_t owed = Owed();
    const int32_t next = Saturate(int64_t(Balance()) + owed);
    {
        // Removing the debt and raising the balance must land together. Split in two, a run killed
        // in between would lose the coins or pay them twice.
        PreferenceOneWrite one(store);
        store.DeleteKey(OWED_KEY);
        // A debt that reads as 0, such as a negative or non-numeric value, is still deleted but
        // leaves the balance alone.
        if (owed > 0) store.SetInt(COINS_KEY, next);
    }
    if (owed > 0) {
        Log::Info(Log::Format("Paid {0} coins owed", {std::to_string(owed)}));
        // Announced after the write, so listeners that read the store again, as Coins does, find
        // the new balance.
        Announce(next);
    }
    return owed;
}

}  // namespace sq
