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

constexpr std::string_view kGenerateUsage = "generate --seed N --size WxH --obstacles K [-n COUNT] [-o FILE]";

bool ParseCount(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int Generate(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"--seed", "--size", "--obstacles", "-n", "-o"});
    if (!p.error.empty() || !p.positional.empty()) return UsageError(kGenerateUsage, p.error);
    const std::string *seedText = p.Option("--seed"), *size = p.Option("--size"), *k = p.Option("--obstacles");
    if (!seedText || !size || !k) return UsageError(kGenerateUsage, "--seed, --size and --obstacles are needed");
    char* end = nullptr;
    unsigned long long seed = std::strtoull(seedText->c_str(), &end, 10);
    if (seedText->empty() || *end != '\0' || (*seedText)[0] == '-')
        return UsageError(kGenerateUsage, "--seed takes a whole number from 0");
    long w = 0, h = 0, obstacles = 0, count = 1;
    size_t x = size->find('x');
    if (x == std::string::npos || !ParseCount(size->substr(0, x), 3, 64, &w) ||
        !ParseCount(size->substr(x + 1), 3, 64, &h))
        return UsageError(kGenerateUsage, "--size takes WxH with each side from 3 to 64, e.g. 7x6");
    if (!ParseCount(*k, 1, 64, &obstacles)) return UsageError(kGenerateUsage, "--obstacles takes 1 to 64");
    if (const std::string* n = p.Option("-n"); n && !ParseCount(*n, 1, 1000, &count))
        return UsageError(kGenerateUsage, "-n takes a count from 1 to 1000");

    std::vector<GeneratedLevel> levels = sq::Generate(seed, int32_t(w), int32_t(h), int32_t(obstacles), int32_t(count));
    std::string out = "; Generated: seed " + std::to_string(seed) + ", size " + *size + ", " + std::to_string(obstacles) +
                      " obstacles\n\n";
    for (const GeneratedLevel& g : levels) {
        LevelSet one;
        one.levels.push_back(g.level);
        out += "; " + DescribeScore(g.score) + "\n; solution " + g.score.solution + "\n";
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
