// squish-level daily: the daily puzzle of a date, as the game makes it, so that any date can be checked; and the
// weekday fallback boards the game keeps for a budget that runs out.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/daily/daily_puzzle.h"
#include "core/level/level_file.h"
#include "level/commands.h"
#include "platform/base/files.h"

namespace sq::level_tool {

namespace {

// One command with two paths that share the option parsing. Daily builds the puzzle of one date
// and prints its board in the text notation under comment lines, while MakeFallbacks builds whole
// weeks of boards and prints them as one JSON level set. Options are checked before a board is
// generated, and boards go to stdout while problems go to stderr, so the output can be redirected
// to a file.
constexpr std::string_view kDailyUsage =
    "daily --date YYYY-MM-DD [--fallbacks FILE] | daily --make-fallbacks MONDAY [--weeks N]";

// Works through 7 * weeks consecutive days, so board i belongs to week i / 7 and the list runs
// Monday to Sunday within each week. The JSON is written only after the last board is found, so a
// failure leaves stdout empty.
int MakeFallbacks(const std::string& text, const std::string* weeksText) {
    int32_t weeks = 4;
    if (weeksText) {
        char* end = nullptr;
        const long n = std::strtol(weeksText->c_str(), &end, 10);
        // The empty test is needed because strtol leaves end on the terminator for "" and would
        // pass it as 0 digits read; *end catches trailing text such as "4x". A number too large
        // for long is clamped by strtol and then fails the upper bound.
        if (weeksText->empty() || *end != '\0' || n < 1 || n > 52) return UsageError(kDailyUsage, "--weeks takes 1 to 52");
        weeks = int32_t(n);
    }
    CalendarDate monday;
    std::string error;
    if (!ParseDate(text, &monday, &error)) return UsageError(kDailyUsage, error);
    if (Weekday(monday) != 1) return UsageError(kDailyUsage, text + " is a " + WeekdayName(Weekday(monday)) + ", not a Monday");
    // The boards of that many weeks from that Monday, found with ten times the game's budget.
    DailyBudget generous;
    generous.expansions *= 10;
    generous.attempts *= 10;
    LevelSet set;
    for (int32_t i = 0; i < 7 * weeks; ++i) {
        const CalendarDate date = DateOfDayNumber(DayNumber(monday) + i);
        DailyPuzzle p = GenerateDailyPuzzle(date, generous);
        if (p.fallback) {
            std::fprintf(stderr, "squish-level: no board for %s within ten budgets\n", FormatDate(date).c_str());
            return kExitFailed;
        }
        // For i = 9 the date is a Wednesday and 9 / 7 + 1 = 2, which gives "Wednesday fallback 2".
        p.level.title = std::string(WeekdayName(p.weekday)) + " fallback " + std::to_string(i / 7 + 1);
        set.levels.push_back(std::move(p.level));
    }
    const std::string json = WriteLevelsJson(set);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return kExitOk;
}

int Daily(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"--date", "--fallbacks", "--make-fallbacks", "--weeks"});
    if (!p.error.empty() || !p.positional.empty()) return UsageError(kDailyUsage, p.error);
    // This path wins over --date and --fallbacks, which are then not looked at.
    if (const std::string* monday = p.Option("--make-fallbacks")) return MakeFallbacks(*monday, p.Option("--weeks"));
    const std::string* dateText = p.Option("--date");
    if (!dateText) return UsageError(kDailyUsage, "--date is needed");
    CalendarDate date;
    std::string error;
    if (!ParseDate(*dateText, &date, &error)) return UsageError(kDailyUsage, error);

    const std::filesystem::path fallbackPath =
        p.Option("--fallbacks") ? std::filesystem::path(*p.Option("--fallbacks")) : AssetPath("levels/daily.json");
    LoadResult fallbacks = LoadLevelFile(fallbackPath);
    for (const std::string& e : fallbacks.errors) std::fprintf(stderr, "%s\n", e.c_str());
    // A fallback file that fails to load is reported but does not end the command: the puzzle is
    // made with a null set, and only puzzle.ok() decides whether there is a result.
    DailyPuzzle puzzle = MakeDailyPuzzle(date, fallbacks.ok() ? &*fallbacks.set : nullptr);
    if (!puzzle.ok()) {
        std::fprintf(stderr, "squish-level: %s: %s\n", FormatDate(date).c_str(), puzzle.error.c_str());
        return kExitFailed;
    }
    std::printf("; %s, %s\n", puzzle.level.title.c_str(), WeekdayName(puzzle.weekday));
    std::printf("; difficulty %d of 7 (%s)\n", int(puzzle.difficulty.level), puzzle.difficulty.name);
    std::printf("; par %d\n", int(puzzle.level.par));
    std::printf("; solution %s\n", puzzle.level.solution.c_str());
    std::printf("; %s after %d candidates, %llu solver expansions\n",
                puzzle.fallback ? "the stored fallback board" : "generated", int(puzzle.attempts),
                static_cast<unsigned long long>(puzzle.expansions));
    LevelSet one;
    one.levels.push_back(puzzle.level);
    const std::string text = WriteTextLevels(one, "");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

const bool registered = RegisterLevelCommand(
    {"daily", kDailyUsage, "the daily puzzle of a date: board, par, difficulty (or the fallback boards)", Daily});

}  // namespace

}  // namespace sq::level_tool
