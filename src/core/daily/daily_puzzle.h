// The daily puzzle: one board per calendar date, the same for every player and on every build, made from the
// date alone. A seed from the date's day number drives a generator of our own integer arithmetic (no library
// random numbers or hashes, which differ between standard libraries); each candidate is solved optimally in
// moves, and the first whose par falls in the weekday's band is the puzzle. The work is bounded by a count of
// solver expansions and attempts, never by a clock, so a budget that runs out does so on every machine alike;
// then the weekday's stored fallback board, checked against its stored solution, is the puzzle instead.
#pragma once
#include <cstdint>
#include <string>

#include "core/daily/calendar_date.h"
#include "core/level/level.h"

namespace sq {

// How hard a weekday's puzzle is: Monday 1 (gentle) to Sunday 7 (hardest).
struct DailyDifficulty {
    int32_t level = 1;        // 1..7, the weekday's number
    const char* name = "";    // "gentle" ... "fiendish"
    int32_t width = 6, height = 6;  // the room the board is carved from
    int32_t obstacles = 2;
    int32_t minPar = 0, maxPar = 0;  // the optimal move count a board must have
};
const DailyDifficulty& DailyDifficultyOf(int32_t weekday);

// The generator's work per date. Counted, never timed: the result is the same everywhere.
struct DailyBudget {
    uint64_t expansions = 50'000;     // solver expansions over all candidates
    uint64_t perCandidate = 20'000;   // stored states one candidate's search may use
    int32_t attempts = 400;           // candidate boards
};

struct DailyPuzzle {
    CalendarDate date;
    int32_t weekday = 1;
    DailyDifficulty difficulty;
    Level level;                // title "Daily YYYY-MM-DD", the move-optimal solution and its par
    bool fallback = false;      // the budget ran out: the weekday's stored board
    int32_t attempts = 0;       // candidates made
    uint64_t expansions = 0;    // solver expansions spent
    std::string error;          // no puzzle at all (no usable fallback); the level is empty then
    bool ok() const { return error.empty(); }
};

// The seed of a date: a mix of its day number (the same on every platform).
uint64_t DailySeed(const CalendarDate& date);

// The puzzle of a date. fallbacks holds whole weeks of boards, Monday first, each with its solution and par (the
// game's assets/levels/daily.json); the date's seed picks one of its weekday's. A fallback whose solution does not
// win in exactly its par is refused.
DailyPuzzle MakeDailyPuzzle(const CalendarDate& date, const LevelSet* fallbacks, const DailyBudget& budget = {});

// Generation only: the puzzle, or an empty level with fallback set when the budget ran out (the level tool
// uses it to make the fallback boards).
DailyPuzzle GenerateDailyPuzzle(const CalendarDate& date, const DailyBudget& budget);

// Checks that a fallback can stand in for a weekday: a valid layout whose stored solution wins in exactly its
// par moves. Empty when it can; else what is wrong.
std::string CheckDailyFallback(const Level& level);

}  // namespace sq
