// squish-level solve: finds a solution for each level of a file, any or optimal in moves or pushes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/level/level_file.h"
#include "core/solver/solver.h"
#include "level/commands.h"
#include "platform/base/printable.h"

namespace sq::level_tool {

namespace {

// Loads a level file, runs the solver on one level or on each in turn and prints one result per
// level. Solve turns the options into one SolverOptions that is used for each level, so the limits
// count per level and not for the whole run. The results are added up for a closing summary, and
// the worst kind of outcome picks the exit code.
constexpr std::string_view kSolveUsage =
    "solve FILE [--level N] [--optimal moves|pushes] [--time-limit S] [--expansion-limit N] [--memory-limit MB]";
// Sits beside the shared codes 0 to 2, so a script can tell a search that hit a limit from a level
// with no solution.
constexpr int kExitGaveUp = 3;

// Takes fractions and exponents, so "1e6" is a valid count for the callers. The negated comparison
// refuses negative numbers and "nan" alike, and out is written only on success.
bool ParseNumber(const std::string& text, double* out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0)) return false;
    *out = v;
    return true;
}

int Solve(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"--level", "--optimal", "--time-limit", "--expansion-limit", "--memory-limit"});
    if (!p.error.empty() || p.positional.size() != 1) return UsageError(kSolveUsage, p.error);
    SolverOptions options;
    double number = 0;
    if (const std::string* o = p.Option("--optimal")) {
        if (*o == "moves") {
            options.mode = SolveMode::OptimalMoves;
        } else if (*o == "pushes") {
            options.mode = SolveMode::OptimalPushes;
        } else {
            return UsageError(kSolveUsage, "--optimal takes moves or pushes, not " + *o);
        }
    }
    if (const std::string* t = p.Option("--time-limit")) {
        if (!ParseNumber(*t, &options.timeLimitSeconds)) return UsageError(kSolveUsage, "--time-limit takes seconds");
    }
    // Positions expanded per level: unlike the time limit, the same on every machine.
    if (const std::string* e = p.Option("--expansion-limit")) {
        // The order matters: the bounds come before the cast, so the conversion to uint64_t stays
        // in range. Up to 1e15 a double holds whole numbers exactly, so comparing with the cast
        // value finds fractions: 2.5 becomes 2 and is refused.
        if (!ParseNumber(*e, &number) || number < 1 || number > 1e15 || number != double(uint64_t(number)))
            return UsageError(kSolveUsage, "--expansion-limit takes a whole number of positions");
        options.expansionLimit = uint64_t(number);
    }
    if (const std::string* m = p.Option("--memory-limit")) {
        if (!ParseNumber(*m, &number) || number < 1) return UsageError(kSolveUsage, "--memory-limit takes megabytes");
        // Fractions of a megabyte are dropped by the cast before the shift: 64.5 becomes 64, which
        // is 67108864 bytes.
        options.memoryLimitBytes = size_t(number) << 20;
    }
    const std::string& file = p.positional[0];
    LoadResult r = LoadLevelFile(file);
    if (!r.ok()) {
        for (const std::string& e : r.errors) std::printf("%s\n", e.c_str());
        return kExitFailed;
    }
    // A half-open range of indexes. --level 3 narrows it to first 2 and last 3; without the option
    // it covers the whole set, and an empty set runs no solver at all.
    size_t first = 0, last = r.set->levels.size();
    if (const std::string* n = p.Option("--level")) {
        if (!ParseNumber(*n, &number) || number < 1 || number != double(long(number)))
            return UsageError(kSolveUsage, "--level takes a level number from 1");
        if (size_t(number) > r.set->levels.size())
            return UsageError(kSolveUsage, file + " has " + std::to_string(r.set->levels.size()) + " levels, not " +
                                               std::to_string(long(number)));
        first = size_t(number) - 1;
        last = first + 1;
    }
    bool unsolved = false, gaveUp = false;
    size_t solved = 0;
    long long totalMoves = 0, totalPushes = 0;
    double totalSeconds = 0;
    for (size_t i = first; i < last; ++i) {
        const Level& level = r.set->levels[i];
        // The qualified name picks the solver's function rather than the command function of the
        // same name in this file.
        SolveResult s = sq::Solve(level, options);
        std::string name = "level " + std::to_string(i + 1);
        // Titles come from the level file, so they go through Printable before they reach the
        // terminal.
        if (!level.title.empty()) name += " \"" + Printable(level.title) + "\"";
        char stats[160];
        std::snprintf(stats, sizeof stats, "%llu states expanded, %llu stored, %.3f s",
                      static_cast<unsigned long long>(s.statesExpanded),
                      static_cast<unsigned long long>(s.statesStored), s.seconds);
        totalSeconds += s.seconds;
        if (s.status == SolveStatus::Solved) {
            ++solved;
            totalMoves += s.moves;
            totalPushes += s.pushes;
            std::printf("%s: solved (%s): %d moves, %d pushes; %s\n%s\n", name.c_str(), ToString(options.mode),
                        s.moves, s.pushes, stats, s.lurd.c_str());
        } else if (s.status == SolveStatus::Unsolvable || s.status == SolveStatus::Invalid) {
            std::printf("%s: %s: %s; %s\n", name.c_str(),
                        s.status == SolveStatus::Invalid ? "invalid level" : "no solution", s.reason.c_str(), stats);
            // An invalid level counts like one without a solution: both are final answers, while
            // the branch below means that the search ended without one.
            unsolved = true;
        } else {
            std::printf("%s: gave up: %s; %s\n", name.c_str(), s.reason.c_str(), stats);
            gaveUp = true;
        }
    }
    // With --level the single result line already says it all. The totals cover solved levels
    // only, but the seconds include the others.
    if (!p.Option("--level"))
        std::printf("summary: %zu of %zu solved (%s), %.3f s in all; %lld moves, %lld pushes over the solved levels\n",
                    solved, last - first, ToString(options.mode), totalSeconds, totalMoves, totalPushes);
    // A failure outranks giving up: a file with one unsolvable level and one that hit a limit
    // returns 1, not 3.
    return unsolved ? kExitFailed : gaveUp ? kExitGaveUp : kExitOk;
}

const bool registered = RegisterLevelCommand(
    {"solve", kSolveUsage, "solve levels: any solution, or optimal in moves or pushes (exit 3: gave up)", Solve});

}  // namespace

}  // namespace sq::level_tool
