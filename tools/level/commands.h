// squish-level's command table. A command file registers itself with one line:
//   static const bool registered = RegisterLevelCommand({"solve", "solve FILE [--level N]", "what it does", RunSolve});
// A command returns the exit code: 0 success, 1 failure (broken level, unsolved replay, ...), 2 usage error.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq::level_tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

using CommandArgs = std::span<const std::string>;  // the arguments after the command name

struct LevelCommand {
    std::string_view name;
    std::string_view usage;    // e.g. "replay FILE [--level N] SOLUTION|@file"
    std::string_view summary;  // one line for the help text
    int (*run)(CommandArgs args);
};

bool RegisterLevelCommand(LevelCommand command);
const std::vector<LevelCommand>& LevelCommands();

// Small helpers shared by the commands.
// Prints "usage: squish-level USAGE" to stderr and returns kExitUsage.
int UsageError(std::string_view usage, std::string_view problem = {});
// Reads "-o PATH", "--level N" style options; positional arguments are what is left, in order.
struct ParsedArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name (with dashes) and value
    std::string error;
    const std::string* Option(std::string_view name) const;
};
ParsedArgs ParseArgs(CommandArgs args, std::initializer_list<std::string_view> optionsWithValue);

}  // namespace sq::level_tool
