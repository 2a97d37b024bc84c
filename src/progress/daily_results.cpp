/*
 * Keeps each date's fewest moves with their par, and one streak record, under separate preference
 * keys, and reads them back as plain structs. A move count above zero is what marks a date as won,
 * so reading and writing both turn away anything lower. Nothing is cached, so a read after a write
 * in the same win goes back to the store.
 */
#include "progress/daily_results.h"

#include "platform/store/preference_store.h"

namespace sq {

namespace {
std::string Prefix(const CalendarDate& date) { return "daily." + FormatDate(date); }
}  // namespace

std::string DailyResults::MovesKey(const CalendarDate& date) { return Prefix(date) + ".moves"; }
std::string DailyResults::ParKey(const CalendarDate& date) { return Prefix(date) + ".par"; }

DailyResult DailyResults::Get(const CalendarDate& date) {
    const PreferenceStore& store = PreferenceStore::Current();
    DailyResult r;
    const int32_t moves = store.GetInt(MovesKey(date), 0);
    if (moves <= 0) return r;
    r.won = true;
    r.moves = moves;
    r.par = std::max(0, store.GetInt(ParKey(date), 0));
    return r;
}

DailyStreak DailyResults::Streak() {
    const PreferenceStore& store = PreferenceStore::Current();
    DailyStreak s;
    CalendarDate last;
    if (!ParseDate(store.GetString(LAST_WON_KEY, ""), &last, nullptr)) return s;
    s.lastWonDay = DayNumber(last);
    s.streak = std::max(0, store.GetInt(STREAK_KEY, 0));
    // The best streak is never reported below the current one: a stored streak of 5 with a best of
    // 3 reads as 5.
    s.best = std::max(s.streak, store.GetInt(BEST_STREAK_KEY, 0));
    return s;
}

int32_t DailyResults::ShownStreak(const CalendarDate& today) { return StreakShownOn(Streak(), DayNumber(today)); }

bool DailyResults::KeepResult(const CalendarDate& date, int32_t moves, int32_t par) {
    if (moves <= 0) return false;
    const DailyResult old = Get(date);
    // A tie keeps the earlier result and the par stored with it.
    if (old.won && old.moves <= moves) return false;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(MovesKey(date), moves);
    store.SetInt(ParKey(date), par);
    return true;
}

void DailyResults::StoreStreak(const DailyStreak& s) {
    // kNever stands for no win at all and has no date to write.
    if (s.lastWonDay == DailyStreak::kNever) return;
    PreferenceStore& store = PreferenceStore::Current();
    store.SetString(LAST_WON_KEY, FormatDate(DateOfDayNumber(s.lastWonDay)));
    store.SetInt(STREAK_KEY, s.streak);
    store.SetInt(BEST_STREAK_KEY, s.best);
}

}  // namespace sq
