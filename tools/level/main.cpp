// squish-level: validates, converts and replays level files (and whatever other commands register).
#include <cstdio>
#include <string>
#include <vector>

#include "core/level/level_file.h"
#include "level/commands.h"
#include "platform/base/log.h"
#include "platform/base/version.h"

namespace sq::level_tool {

namespace {
// Holds the command table, parses arguments for the commands and runs the one named on the command
// line. The command files fill the table from static initializers before main starts, in an order
// between files that C++ does not fix. The table is therefore a static local, built on the first
// call, so it exists whichever file registers first. main then looks the name up and passes on the
// remaining words, and the command's return value becomes the exit code.
std::vector<LevelCommand>& Table() {
    static std::vector<LevelCommand> table;
    return table;
}
}  // namespace

// Duplicate names are not checked: main runs the first entry that matches.
bool RegisterLevelCommand(LevelCommand command) {
    Table().push_back(command);
    return true;
}

const std::vector<LevelCommand>& LevelCommands() { return Table(); }

int UsageError(std::string_view usage, std::string_view problem) {
    // The precision is passed with the pointer because a string_view need not end in a null
    // character.
    if (!problem.empty()) std::fprintf(stderr, "squish-level: %.*s\n", int(problem.size()), problem.data());
    std::fprintf(stderr, "usage: squish-level %.*s\n", int(usage.size()), usage.data());
    return kExitUsage;
}

// When an option is repeated the first value wins. The pointer refers into options, so it is valid
// only while the ParsedArgs lives and its list is unchanged.
const std::string* ParsedArgs::Option(std::string_view name) const {
    for (const auto& [n, v] : options)
        if (n == name) return &v;
    return nullptr;
}

// Stops at the first error and returns what was read so far, so callers must test error before
// they use the rest.
ParsedArgs ParseArgs(CommandArgs args, std::initializer_list<std::string_view> optionsWithValue) {
    ParsedArgs out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool known = false;
        for (std::string_view o : optionsWithValue)
            if (a == o) known = true;
        if (known) {
            if (i + 1 >= args.size()) {
                out.error = "option " + a + " needs a value";
                return out;
            }
            // The next word is taken as the value whatever it looks like, even with a leading
            // dash; ++i keeps the loop from reading it again as an argument.
            out.options.emplace_back(a, args[++i]);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            out.error = "unknown option " + a;
            return out;
        } else {
            // A lone "-" and an empty word end up here too.
            out.positional.push_back(a);
        }
    }
    return out;
}

}  // namespace sq::level_tool

namespace {

void PrintHelp(FILE* to) {
    std::fprintf(to, "usage: squish-level COMMAND ARGS...\n\ncommands:\n");
    for (const auto& c : sq::level_tool::LevelCommands())
        std::fprintf(to, "  %-58.*s %.*s\n", int(c.usage.size()), c.usage.data(), int(c.summary.size()),
                     c.summary.data());
    std::fprintf(to,
                 "\nBoards may be at most %d x %d cells (floor and jellies; walls around them do not count), as the "
                 "game plays them;\nlevel files at most %zu MB.\n",
                 sq::kMaxBoardSide, sq::kMaxBoardSide, sq::kMaxLevelFileBytes >> 20);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sq::level_tool;
    sq::Log::SetQuiet(true);  // the movement's step lines are for the game's log, not this tool's output
    if (argc < 2) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::printf("squish-level %s\n", sq::AppVersion());
        return kExitOk;
    }
    // Owns the strings that the command's span points to, so it has to live until run returns.
    // With argc of 2 it is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : LevelCommands())
        if (c.name == name) return c.run(args);
    std::fprintf(stderr, "squish-level: unknown command \"%s\"\n", name.c_str());
    PrintHelp(stderr);
    return kExitUsage;
}
