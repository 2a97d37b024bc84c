// squish-level generate: new solvable boards in the text notation, each under a comment line with its scores.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/level/level_file.h"
#include "core/solver/generator.h"
#include "level/commands.h"
#include "platform/base/files.h"

namespace sq::level_tool {

namespace {

// Turns command line options into a GeneratorOptions, runs the generator once and writes the
// boards it returns as one text. Generate rejects a bad option before the search starts, and an
// option that is not given keeps the default in GeneratorOptions or the one set here. The text is
// collected in memory and then goes to a file or stdout in one piece. A run that finds fewer
// boards than asked for still writes them, and reports the shortfall through the exit code.
constexpr std::string_view kGenerateUsage =
    "generate --seed N --size WxH --obstacles K [--layout cave|rooms] [--rooms R] [--goal-room] [--hauls]\n"
    "    [--moves MIN-MAX] [--greedy EXPANSIONS] [--easy-pushes P] [--max-forced M] [--candidates C]\n"
    "    [--state-limit S] [-n COUNT] [-o FILE]";

// Accepts a whole decimal number within lo to hi, both included, and leaves out untouched on
// failure, so a caller's default survives. Values beyond long are clamped by strtol; the bounds
// passed in this file then turn them down.
bool ParseCount(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int Generate(CommandArgs args) {
    // The switches are taken out before ParseArgs sees the list, because ParseArgs gives each
    // option it knows a value and reports other words with a leading dash as unknown.
    std::vector<std::string> rest;  // --goal-room is a switch; the other options take a value
    bool goalRoom = false, hauls = false;
    for (const std::string& a : args) {
        if (a == "--goal-room") {
            goalRoom = true;
        } else if (a == "--hauls") {
            hauls = true;
        } else {
            rest.push_back(a);
        }
    }
    ParsedArgs p = ParseArgs(rest, {"--seed", "--size", "--obstacles", "-n", "-o", "--layout", "--rooms", "--moves",
                                    "--greedy", "--easy-pushes", "--max-forced", "--candidates", "--state-limit"});
    if (!p.error.empty() || !p.positional.empty()) return UsageError(kGenerateUsage, p.error);
    const std::string *seedText = p.Option("--seed"), *size = p.Option("--size"), *k = p.Option("--obstacles");
    if (!seedText || !size || !k) return UsageError(kGenerateUsage, "--seed, --size and --obstacles are needed");
    char* end = nullptr;
    unsigned long long seed = std::strtoull(seedText->c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the value round, so "-1" would become the largest
    // seed without the test of the first character.
    if (seedText->empty() || *end != '\0' || (*seedText)[0] == '-')
        return UsageError(kGenerateUsage, "--seed takes a whole number from 0");
    long w = 0, h = 0, obstacles = 0, count = 1;
    // For "7x6" x is 1, and the parts are "7" and "6". In "7x6x2" the second part is "6x2", which
    // ParseCount refuses for its trailing text. The npos test has to come first, since x + 1 would
    // otherwise wrap to 0.
    size_t x = size->find('x');
    if (x == std::string::npos || !ParseCount(size->substr(0, x), 3, 64, &w) ||
        !ParseCount(size->substr(x + 1), 3, 64, &h))
        return UsageError(kGenerateUsage, "--size takes WxH with each side from 3 to 64, e.g. 7x6");
    if (!ParseCount(*k, 1, 64, &obstacles)) return UsageError(kGenerateUsage, "--obstacles takes 1 to 64");
    if (const std::string* n = p.Option("-n"); n && !ParseCount(*n, 1, 1000, &count))
        return UsageError(kGenerateUsage, "-n takes a count from 1 to 1000");

    GeneratorOptions o;
    o.seed = seed;
    // The values are matched to the recipe's fields by position, so a reordered field there
    // changes the meaning here. Rooms starts at 0 and the layout at Cave; --rooms and --layout
    // overwrite them below.
    o.recipe = {int32_t(w), int32_t(h), int32_t(obstacles), BoardLayout::Cave, 0, goalRoom, hauls};
    o.count = int32_t(count);
    if (const std::string* layout = p.Option("--layout")) {
        if (*layout == "rooms") {
            o.recipe.layout = BoardLayout::Rooms;
        } else if (*layout != "cave") {
            return UsageError(kGenerateUsage, "--layout takes cave or rooms, not " + *layout);
        }
    }
    // Checked only after --layout has been read, so the order of the two options on the command
    // line does not matter.
    if (goalRoom && o.recipe.layout != BoardLayout::Rooms)
        return UsageError(kGenerateUsage, "--goal-room needs --layout rooms");
    long v = 0;
    // One row per plain integer option: its bounds and the field in o that receives it. The upper
    // bounds all fit int32_t, which is what makes the narrowing in the loop below lossless. A new
    // option also has to be added to the ParseArgs list above, or it is refused as unknown.
    struct IntOption {
        const char* name;
        long lo, hi;
        int32_t* into;
    } ints[] = {{"--rooms", 2, 12, &o.recipe.rooms},
                {"--greedy", 1, 1'000'000, &o.filter.greedyExpansions},
                {"--easy-pushes", 1, 10'000, &o.filter.easyPushes},
                {"--max-forced", 1, 10'000, &o.filter.maxForcedRun},
                {"--candidates", 1, 100, &o.candidates}};
    for (const IntOption& io : ints)
        if (const std::string* t = p.Option(io.name)) {
            if (!ParseCount(*t, io.lo, io.hi, &v))
                return UsageError(kGenerateUsage, std::string(io.name) + " takes " + std::to_string(io.lo) + " to " +
                                                      std::to_string(io.hi));
            *io.into = int32_t(v);
        }
    if (const std::string* t = p.Option("--state-limit")) {
        // The upper bound stays below 2147483647, so it also fits where long has 32 bits.
        if (!ParseCount(*t, 1000, 2'000'000'000, &v))
            return UsageError(kGenerateUsage, "--state-limit takes 1000 to 2000000000");
        o.stateLimit = uint64_t(v);
    }
    if (const std::string* t = p.Option("--moves")) {
        // "150-300" splits at index 3 into 150 and 300. A maximum of 0 skips the order check, so
        // "150-0" is accepted and stores maxMoves 0. A leading dash leaves the first part empty,
        // which ParseCount refuses.
        size_t dash = t->find('-');
        long lo = 0, hi = 0;
        if (dash == std::string::npos || !ParseCount(t->substr(0, dash), 0, 100'000, &lo) ||
            !ParseCount(t->substr(dash + 1), 0, 100'000, &hi) || (hi && hi < lo))
            return UsageError(kGenerateUsage, "--moves takes MIN-MAX, e.g. 150-300");
        o.filter.minMoves = int32_t(lo);
        o.filter.maxMoves = int32_t(hi);
    }
    std::vector<GeneratedLevel> levels = sq::GenerateLevels(o);
    std::string out = "; Generated: seed " + std::to_string(seed) + ", size " + *size + ", " + std::to_string(obstacles) +
                      " obstacles" + (o.recipe.layout == BoardLayout::Rooms ? ", rooms" : "") +
                      (goalRoom ? ", goal room" : "") + "\n\n";
    for (const GeneratedLevel& g : levels) {
        // Each board gets a set of its own so that its score and solution lines can be put
        // directly above it.
        LevelSet one;
        one.levels.push_back(g.level);
        out += "; " + DescribeScore(g.score) + ", longest forced run " +
               std::to_string(LongestForcedRun(g.level, g.score.solution)) + "\n; solution " + g.score.solution + "\n";
        out += WriteTextLevels(one, "");
    }
    if (const std::string* path = p.Option("-o")) {
        std::string error;
        if (!WriteFileAtomically(*path, out, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitFailed;
        }
    } else {
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    // Tested after the output is written: the boards that were found are kept, and exit code 1
    // tells a script that the count was not reached.
    if (levels.size() < size_t(count)) {
        std::fprintf(stderr,
                     "made %zu of %ld levels: too few candidates had room for %ld obstacles or were solved optimally "
                     "within the search limits; try a smaller size or fewer obstacles\n",
                     levels.size(), count, obstacles);
        return kExitFailed;
    }
    return kExitOk;
}

const bool registered = RegisterLevelCommand(
    {"generate", kGenerateUsage, "make solvable levels, scored for difficulty (same seed, same levels)", Generate});

}  // namespace

}  // namespace sq::level_tool
