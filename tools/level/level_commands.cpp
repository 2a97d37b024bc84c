// squish-level's file commands: validate, import, export and replay.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/rules/play_board.h"
#include "core/level/level_file.h"
#include "core/rules/lurd.h"
#include "level/commands.h"
#include "platform/base/files.h"
#include "platform/store/data_dir.h"

namespace sq::level_tool {

namespace {

// Four commands that share one shape: parse the arguments, load the level file, stop on load
// errors, then check, convert or replay what was loaded. Import and Export hand their text to
// Emit, which guards writes into a game's data folder. They keep stdout for the converted text and
// send messages to stderr, while Validate and Replay print their findings to stdout because those
// are the result. Usage errors return 2 and everything else that fails returns 1.
constexpr std::string_view kValidateUsage = "validate FILE";
constexpr std::string_view kImportUsage = "import FILE.sok [-o levels.json]";
constexpr std::string_view kExportUsage = "export levels.json [-o FILE.sok]";
constexpr std::string_view kReplayUsage = "replay FILE [--level N] SOLUTION|@file";

void PrintLines(FILE* to, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::fprintf(to, "%s\n", l.c_str());
}

// Writes text to path, or to stdout when there is no path.
bool Emit(const std::string* path, const std::string& text) {
    if (!path) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    std::string error;
    // Writing into a game's data folder: only while no game runs on it, which would write its own copy back.
    std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    // A bare file name such as "levels.json" has an empty parent path; "." makes the checks below
    // and the lock work on the current folder.
    if (folder.empty()) folder = ".";
    // Declared outside the if block so that the lock is held until the function returns, past the
    // write. Inside the block it would be released before WriteFileAtomically runs.
    std::unique_ptr<DataDirLock> lock;
    std::error_code ec;
    // Either file marks the folder as a data folder; other folders are written without a lock. The
    // overloads with ec do not throw, and a query that fails counts as not existing.
    if (std::filesystem::exists(PreferenceFilePath(folder), ec) ||
        std::filesystem::exists(folder / DataDirLock::kFileName, ec)) {
        lock = DataDirLock::Acquire(folder, &error);
        if (!lock) {
            std::fprintf(stderr, "%s: not written: %s\n", path->c_str(), error.c_str());
            return false;
        }
    }
    if (!WriteFileAtomically(*path, text, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// Checks only that the whole text is a decimal number; the range is left to the caller, so 0 and
// negative numbers pass.
bool ParseIndex(const std::string& text, long* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return false;
    *out = v;
    return true;
}

// Goes on after a bad level and collects the problems, so one run reports them for the whole file.
// A file that does not load is reported with the loader's errors alone, and nothing is replayed.
int Validate(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {});
    if (!p.error.empty() || p.positional.size() != 1) return UsageError(kValidateUsage, p.error);
    const std::string& file = p.positional[0];
    LoadResult r = LoadLevelFile(file);
    if (!r.ok()) {
        PrintLines(stdout, r.errors);
        return kExitFailed;
    }
    std::vector<std::string> problems;
    size_t replayed = 0;
    for (size_t i = 0; i < r.set->levels.size(); ++i) {
        const Level& level = r.set->levels[i];
        // Levels without a stored solution are passed over, so the count of replayed solutions can
        // be lower than the count of levels.
        if (level.solution.empty()) continue;
        std::string where = file + ": level " + std::to_string(i + 1) + ": ";
        LurdParseResult steps = ParseLurd(level.solution);  // already checked by the loader
        ReplayReport rep = ReplayOnBoard(level, steps.steps);
        ++replayed;
        if (!rep.solved()) {
            // A par is wrong here only when the stored solution beats it: par 40 with a solution
            // of 38 moves is a problem, par 38 or 30 is not. A par of 0 is not compared, and
            // neither is the par of a level whose replay failed.
            problems.push_back(where + "the stored solution does not solve it: " + rep.message);
        } else if (level.par > 0 && rep.moves < size_t(level.par)) {
            problems.push_back(where + "par " + std::to_string(level.par) + " is more than the stored solution's " +
                               std::to_string(rep.moves) + " moves");
        }
    }
    if (!problems.empty()) {
        PrintLines(stdout, problems);
        return kExitFailed;
    }
    std::printf("%s: %zu levels, all valid; %zu stored solutions replayed\n", file.c_str(), r.set->levels.size(),
                replayed);
    return kExitOk;
}

int Import(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"-o"});
    if (!p.error.empty() || p.positional.size() != 1) return UsageError(kImportUsage, p.error);
    LoadResult r = LoadLevelFile(p.positional[0]);
    if (!r.ok()) {
        PrintLines(stderr, r.errors);
        return kExitFailed;
    }
    std::vector<std::string> errors;
    std::string text = WriteLevelsJson(*r.set, &errors);
    // An error from the writer drops the whole text, so no partial JSON reaches the file or
    // stdout.
    if (!errors.empty()) {
        PrintLines(stderr, errors);
        return kExitFailed;
    }
    if (!Emit(p.Option("-o"), text)) return kExitFailed;
    // Goes to stderr because without -o stdout holds the JSON itself.
    std::fprintf(stderr, "imported %zu levels\n", r.set->levels.size());
    return kExitOk;
}

int Export(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"-o"});
    if (!p.error.empty() || p.positional.size() != 1) return UsageError(kExportUsage, p.error);
    LoadResult r = LoadLevelFile(p.positional[0]);
    if (!r.ok()) {
        PrintLines(stderr, r.errors);
        return kExitFailed;
    }
    std::vector<std::string> warnings;
    // The file name without folder and extension: "levels/cave.json" gives the title "cave".
    std::string title = std::filesystem::path(p.positional[0]).stem().string();
    std::string text = WriteTextLevels(*r.set, title, &warnings);
    // Unlike the errors in Import, these do not stop the command: the text is still written and
    // the exit code can be 0.
    PrintLines(stderr, warnings);
    if (!Emit(p.Option("-o"), text)) return kExitFailed;
    std::fprintf(stderr, "exported %zu levels\n", r.set->levels.size());
    return kExitOk;
}

int Replay(CommandArgs args) {
    ParsedArgs p = ParseArgs(args, {"--level", "--move-time"});
    if (!p.error.empty() || p.positional.size() != 2) return UsageError(kReplayUsage, p.error);
    long number = 1;
    // Without --level the number stays 1. The test for less than 1 protects the index number - 1
    // further down, and the conversion to size_t before it.
    if (const std::string* n = p.Option("--level"); n && (!ParseIndex(*n, &number) || number < 1))
        return UsageError(kReplayUsage, "--level takes a level number from 1");
    // The replay runs on the board alone, with no frames; --move-time is still taken (and checked) so that
    // older scripts keep working, and changes nothing.
    if (const std::string* t = p.Option("--move-time")) {
        char* end = nullptr;
        double v = std::strtod(t->c_str(), &end);
        // Written as a negated range so that "nan", which strtod accepts, is refused too: each
        // comparison with it is false.
        if (t->empty() || *end != '\0' || !(v >= 0 && v <= 10))
            return UsageError(kReplayUsage, "--move-time takes seconds from 0 to 10");
    }
    const std::string& file = p.positional[0];
    LoadResult r = LoadLevelFile(file);
    if (!r.ok()) {
        PrintLines(stdout, r.errors);
        return kExitFailed;
    }
    // Can only be checked once the file is loaded. It also covers a set with no levels, where even
    // the default 1 is out of range.
    if (size_t(number) > r.set->levels.size())
        return UsageError(kReplayUsage, file + " has " + std::to_string(r.set->levels.size()) + " levels, not " +
                                            std::to_string(number));
    std::string solution = p.positional[1];
    std::string source = "SOLUTION";
    // "@run.txt" reads the steps from run.txt, and source then carries that name so a parse error
    // points at the file. An argument without '@' is taken as the steps themselves.
    if (!solution.empty() && solution[0] == '@') {
        source = solution.substr(1);
        std::string error;
        std::optional<std::string> text = ReadTextFile(source, &error);
        if (!text) {
            std::printf("%s\n", error.c_str());
            return kExitFailed;
        }
        solution = *text;
    }
    LurdParseResult steps = ParseLurd(solution);
    if (!steps.ok()) {
        std::printf("%s: %s\n", source.c_str(), steps.error.c_str());
        return kExitFailed;
    }
    ReplayReport rep = ReplayOnBoard(r.set->levels[size_t(number - 1)], steps.steps);
    std::printf("%s\n", rep.message.c_str());
    return rep.solved() ? kExitOk : kExitFailed;
}

// The chain relies on RegisterLevelCommand returning true: a false would skip the commands after
// it. Evaluation runs left to right, so these four stand in the help in this order.
const bool registered = RegisterLevelCommand({"validate", kValidateUsage,
                                              "check every level and replay stored solutions", Validate}) &&
                        RegisterLevelCommand({"import", kImportUsage, "text notation to levels.json", Import}) &&
                        RegisterLevelCommand({"export", kExportUsage, "levels to the text notation", Export}) &&
                        RegisterLevelCommand({"replay", kReplayUsage, "play LURD through the real movement", Replay});

}  // namespace

}  // namespace sq::level_tool
