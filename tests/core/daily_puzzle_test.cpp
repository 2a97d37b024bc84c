// The daily puzzle: calendar arithmetic, one board per date that never changes unnoticed, each proven at its par,
// and the stored fallbacks that stand in when the budget runs out.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/daily/calendar_date.h"
#include "core/daily/daily_puzzle.h"
#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/solver/solver.h"

namespace sq {
namespace {

const std::filesystem::path kRoot = SQUISH_SOURCE_DIR;

const LevelSet& Fallbacks() {
    static const LevelSet set = [] {
        LoadResult r = LoadLevelFile(kRoot / "assets/levels/daily.json");
        EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
        return r.ok() ? *r.set : LevelSet{};
    }();
    return set;
}

CalendarDate Date(const char* text) {
    CalendarDate d;
    std::string error;
    EXPECT_TRUE(ParseDate(text, &d, &error)) << text << ": " << error;
    return d;
}

// The optimal move count, found afresh, with no budget but a generous state limit.
int32_t OptimalMoves(const Level& level) {
    SolverOptions options;
    options.mode = SolveMode::OptimalMoves;
    options.timeLimitSeconds = 0;
    options.stateLimit = 5'000'000;
    SolveResult r = Solve(level, options);
    EXPECT_EQ(r.status, SolveStatus::Solved) << BoardText(level.entities);
    return r.moves;
}

TEST(CalendarDate, ParsesOnlyRealDaysAndSaysWhatIsWrong) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    } cases[] = {
        {"2026-12-26", true, ""},
        {"2024-02-29", true, ""},
        {"2000-02-29", true, ""},
        {"9999-12-31", true, ""},
        {"2025-02-29", false, "February 2025 has 28 days"},
        {"2100-02-29", false, "February 2100 has 28 days"},
        {"2026-04-31", false, "April 2026 has 30 days"},
        {"2026-13-01", false, "there is no month 13"},
        {"2026-00-10", false, "there is no month 0"},
        {"2026-01-00", false, "January 2026 has 31 days"},
        {"1999-12-31", false, "the year must be from 2000 to 9999"},
        {"2026-1-1", false, "not a date of the form YYYY-MM-DD"},
        {"2026/01/01", false, "not a date of the form YYYY-MM-DD"},
        {"2026-01-01x", false, "not a date of the form YYYY-MM-DD"},
        {"+026-01-01", false, "not a date of the form YYYY-MM-DD"},
        {"", false, "not a date of the form YYYY-MM-DD"},
    };
    for (const Case& c : cases) {
        CalendarDate d;
        std::string error;
        EXPECT_EQ(ParseDate(c.text, &d, &error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(FormatDate(d), c.text);
        else EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(CalendarDate, DayNumbersAndWeekdaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        const char* date;
        int64_t day;
        int32_t weekday;
    } cases[] = {
        {"2000-01-01", 10957, 6}, {"2000-02-29", 11016, 2}, {"2000-03-01", 11017, 3},
        {"2024-12-31", 20088, 2}, {"2025-01-01", 20089, 3}, {"2026-12-26", 20813, 6},
        {"2026-12-27", 20814, 7}, {"2026-12-28", 20815, 1}, {"2100-03-01", 47541, 1},
    };
    for (const Case& c : cases) {
        const CalendarDate d = Date(c.date);
        EXPECT_EQ(DayNumber(d), c.day) << c.date;
        EXPECT_EQ(Weekday(d), c.weekday) << c.date;
        EXPECT_EQ(DateOfDayNumber(c.day), d) << c.date;
    }
    // Every day of four centuries goes there and back, one after the other.
    int64_t previous = DayNumber(Date("2000-01-01")) - 1;
    for (CalendarDate d = Date("2000-01-01"); d.year < 2400; d = DateOfDayNumber(DayNumber(d) + 1)) {
        ASSERT_TRUE(IsValidDate(d)) << FormatDate(d);
        ASSERT_EQ(DayNumber(d), previous + 1) << FormatDate(d);
        previous = DayNumber(d);
    }
}

// Boards of a few dates as the generator makes them today. A change of the generator that changes the daily of a
// date fails here: players on an older build would see another board that day.
TEST(DailyPuzzle, GoldenBoards) {
    struct Case {
        const char* date;
        int32_t par;
        const char* board;
    } cases[] = {
        {"2026-03-02", 13, R"(
---@
$$-
.-
---
---.)"},
        {"2026-03-08", 39, R"(
-----@-
-   --$-
-    ---
- .-  $.
-$--  .-
 ---  --
 ---.-$-)"},
        {"2027-12-31", 32, R"(
     --
   --$-
.  ---.
-- - -$
--$----
- ----@
------.)"},
        {"2028-02-29", 18, R"(
--
--@
.--
-$
-$--.)"},
    };
    for (const Case& c : cases) {
        DailyPuzzle p = MakeDailyPuzzle(Date(c.date), &Fallbacks());
        ASSERT_TRUE(p.ok()) << c.date << ": " << p.error;
        EXPECT_FALSE(p.fallback) << c.date;
        EXPECT_EQ(p.level.par, c.par) << c.date;
        EXPECT_EQ("\n" + BoardText(p.level.entities), c.board) << c.date;
    }
}

// A fortnight and the awkward days: each puzzle is the same on a second run, has its weekday's difficulty, and its
// par is the optimal move count, proven here by a search of its own, with the stored solution winning in par moves.
TEST(DailyPuzzle, SameEveryRunSolvableAndAtItsPar) {
    std::vector<CalendarDate> dates;
    for (int64_t d = DayNumber(Date("2026-12-21")); d < DayNumber(Date("2027-01-04")); ++d) dates.push_back(DateOfDayNumber(d));
    for (const char* extra : {"2000-01-01", "2024-02-29", "2099-12-31", "9999-12-31"}) dates.push_back(Date(extra));
    for (const CalendarDate& date : dates) {
        const DailyPuzzle a = MakeDailyPuzzle(date, &Fallbacks());
        const DailyPuzzle b = MakeDailyPuzzle(date, &Fallbacks());
        const std::string name = FormatDate(date);
        ASSERT_TRUE(a.ok()) << name << ": " << a.error;
        EXPECT_EQ(a.level.entities, b.level.entities) << name;
        EXPECT_EQ(a.level.solution, b.level.solution) << name;
        EXPECT_EQ(a.expansions, b.expansions) << name;
        EXPECT_EQ(a.difficulty.level, Weekday(date)) << name;
        EXPECT_EQ(a.level.title, "Daily " + name);
        EXPECT_EQ(CheckLayout(a.level.entities), "") << name;
        EXPECT_EQ(CheckDailyFallback(a.level), "") << name;  // the solution wins in exactly par moves
        EXPECT_GE(a.level.par, a.difficulty.minPar) << name;
        EXPECT_LE(a.level.par, a.difficulty.maxPar) << name;
        EXPECT_EQ(OptimalMoves(a.level), a.level.par) << name << "\n" << BoardText(a.level.entities);
        EXPECT_LE(a.expansions, DailyBudget{}.expansions) << name;
        EXPECT_LE(a.attempts, DailyBudget{}.attempts) << name;
    }
    // Neighbouring days get different boards.
    EXPECT_NE(MakeDailyPuzzle(dates[0], &Fallbacks()).level.entities, MakeDailyPuzzle(dates[7], &Fallbacks()).level.entities);
}

TEST(DailyPuzzle, DifficultyRisesThroughTheWeek) {
    for (int32_t w = 2; w <= 7; ++w) {
        const DailyDifficulty &a = DailyDifficultyOf(w - 1), &b = DailyDifficultyOf(w);
        EXPECT_EQ(b.level, w);
        EXPECT_GT(b.minPar, a.minPar) << WeekdayName(w);
        EXPECT_GT(b.maxPar, a.maxPar) << WeekdayName(w);
        EXPECT_GE(b.width * b.height * 10 + b.obstacles, a.width * a.height * 10 + a.obstacles) << WeekdayName(w);
    }
}

TEST(DailyPuzzle, AnEmptyBudgetTakesTheWeekdaysProvenFallback) {
    const DailyBudget none{0, 0, 0};
    for (int64_t d = DayNumber(Date("2026-12-21")); d < DayNumber(Date("2026-12-28")); ++d) {
        const CalendarDate date = DateOfDayNumber(d);
        const DailyPuzzle p = MakeDailyPuzzle(date, &Fallbacks(), none);
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_TRUE(p.fallback);
        EXPECT_EQ(p.level.title, "Daily " + FormatDate(date));
        const size_t weeks = Fallbacks().levels.size() / 7;
        EXPECT_EQ(p.level.entities, Fallbacks().levels[DailySeed(date) % weeks * 7 + size_t(Weekday(date) - 1)].entities);
    }
    // The seed picks among the weekday's stored boards, so a run of fallbacks does not repeat one board.
    std::set<std::string> sundays;
    for (int64_t d = DayNumber(Date("2026-12-27")); d < DayNumber(Date("2027-12-27")); d += 7)
        sundays.insert(BoardText(MakeDailyPuzzle(DateOfDayNumber(d), &Fallbacks(), none).level.entities));
    EXPECT_EQ(sundays.size(), Fallbacks().levels.size() / 7);
    // A tight budget runs out the same way everywhere: the count, not the clock, decides.
    const DailyBudget tight{50, 50, 2};
    const DailyPuzzle a = MakeDailyPuzzle(Date("2026-12-27"), &Fallbacks(), tight);
    EXPECT_TRUE(a.fallback);
    EXPECT_LE(a.attempts, 2);
}

TEST(DailyPuzzle, ShippedFallbacksAreProvenAtParInTheirWeekdaysBand) {
    ASSERT_GE(Fallbacks().levels.size(), 7u);
    ASSERT_EQ(Fallbacks().levels.size() % 7, 0u) << "whole weeks, Monday first";
    for (size_t i = 0; i < Fallbacks().levels.size(); ++i) {
        const int32_t w = int32_t(i % 7) + 1;
        const Level& level = Fallbacks().levels[i];
        const DailyDifficulty& d = DailyDifficultyOf(w);
        EXPECT_EQ(CheckDailyFallback(level), "") << WeekdayName(w);
        EXPECT_EQ(OptimalMoves(level), level.par) << WeekdayName(w);
        EXPECT_GE(level.par, d.minPar) << WeekdayName(w);
        EXPECT_LE(level.par, d.maxPar) << WeekdayName(w);
    }
}

TEST(DailyPuzzle, ABrokenOrMissingFallbackIsAnErrorNotABoard) {
    const DailyBudget none{0, 0, 0};
    const CalendarDate monday = Date("2026-12-21");
    EXPECT_FALSE(MakeDailyPuzzle(monday, nullptr, none).ok());
    LevelSet broken = Fallbacks();
    for (size_t i = 0; i < broken.levels.size(); i += 7) {  // every Monday: one move short
        broken.levels[i].solution = broken.levels[i].solution.substr(1);
        broken.levels[i].par -= 1;
    }
    const DailyPuzzle p = MakeDailyPuzzle(monday, &broken, none);
    EXPECT_FALSE(p.ok());
    EXPECT_NE(p.error.find("Monday's fallback board"), std::string::npos) << p.error;
    EXPECT_TRUE(p.level.entities.empty());
    broken = Fallbacks();
    for (size_t i = 0; i < broken.levels.size(); i += 7) broken.levels[i].par += 1;
    EXPECT_NE(MakeDailyPuzzle(monday, &broken, none).error.find("its par"), std::string::npos);
}

}  // namespace
}  // namespace sq
