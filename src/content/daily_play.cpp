/*
 * Keeps one day's puzzle and a playing flag in a single shared State. Puzzle() makes the puzzle
 * when none is kept or the date has changed, and Play() calls it before setting the flag.
 * Playing() needs both the flag and a puzzle that could be made, so CurrentLevel() is null after a
 * failed attempt.
 */
#include "content/daily_play.h"

#include "core/level/level_file.h"
#include "platform/base/files.h"
#include "platform/base/local_date.h"
#include "platform/base/log.h"

namespace sq {

namespace {

struct State {
    std::optional<CalendarDate> today;
    std::optional<DailyPuzzle> puzzle;
    bool playing = false;
};

State& Shared() {
    static State s;
    return s;
}

}  // namespace

// Drops the kept puzzle, so the next Puzzle() makes one for the new date.
void DailyPlay::SetToday(std::optional<CalendarDate> date) {
    Shared().today = date;
    Shared().puzzle.reset();
}

CalendarDate DailyPlay::Today() {
    if (Shared().today) return *Shared().today;
    const LocalDate local = TodayOnThisDevice();
    const CalendarDate date{local.year, local.month, local.day};
    return IsValidDate(date) ? date : CalendarDate{kFirstDateYear, 1, 1};
}

const DailyPuzzle& DailyPlay::Puzzle() {
    State& s = Shared();
    const CalendarDate today = Today();
    if (!s.puzzle || !(s.puzzle->date == today)) {
        LoadResult fallbacks = LoadLevelFile(AssetPath("levels/daily.json"));
        for (const std::string& e : fallbacks.errors) Log::Error(e);
        s.puzzle = MakeDailyPuzzle(today, fallbacks.ok() ? &*fallbacks.set : nullptr);
        const DailyPuzzle& p = *s.puzzle;
        if (p.ok())
            Log::Info(Log::Format("Daily puzzle {0}: difficulty {1} ({2}), par {3}, {4} after {5} candidates",
                                  {FormatDate(today), std::to_string(p.difficulty.level), p.difficulty.name,
                                   std::to_string(p.level.par), p.fallback ? "the stored board" : "made",
                                   std::to_string(p.attempts)}));
        else
            Log::Error("Daily puzzle " + FormatDate(today) + ": " + p.error);
    }
    return *s.puzzle;
}

void DailyPlay::Play() {
    Puzzle();
    Shared().playing = true;
}

void DailyPlay::Stop() { Shared().playing = false; }

bool DailyPlay::Playing() { return Shared().playing && Shared().puzzle && Shared().puzzle->ok(); }

const Level* DailyPlay::CurrentLevel() { return Playing() ? &Shared().puzzle->level : nullptr; }

// The kept puzzle's date, which stays the same past midnight until Puzzle() is called again.
CalendarDate DailyPlay::PlayingDate() { return Shared().puzzle ? Shared().puzzle->date : Today(); }

// Day number 9000 gives -1073741824 - 9000 = -1073750824; the modulo keeps the result within
// int32_t.
int32_t DailyPlay::LevelKey() { return -(1 << 30) - int32_t(DayNumber(PlayingDate()) % (1 << 20)); }

}  // namespace sq
