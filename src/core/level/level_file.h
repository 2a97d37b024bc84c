// Level files: the game's levels.json both ways, the standard text notation (XSB boards, SOK/TXT collections)
// both ways, and a loader that picks the format. Nothing here throws; every broken level yields one message
// naming the file, its 1-based level number and the rule it breaks.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level/level.h"

namespace sq {

struct LoadResult {
    std::optional<LevelSet> set;      // only when there are no errors: never a half-built set
    std::vector<std::string> errors;  // "FILE: level N: what is wrong"
    std::vector<std::string> warnings;  // kept going: "FILE: level N: ...", e.g. a wrong solution that was dropped
    bool ok() const { return set.has_value(); }
};

// levels.json text: {"levels": [{"board": [rows...], fields...}, ...]}. fileName only labels messages.
LoadResult ParseLevelsJson(std::string_view text, std::string_view fileName);
// Writes levels.json text; fields at their default value are left out. errors gets one line per level that the
// board characters cannot express; those levels are written with an empty board.
std::string WriteLevelsJson(const LevelSet& set, std::vector<std::string>* errors = nullptr);

// Standard text notation: one XSB board, or a collection of them separated by blank or comment lines, with
// "Title:"/"Author:"/"Comment:" lines and ';' comments (the comment line just above a board is its title). Run-length rows
// ("4#2-$") and '|' row separators are accepted. A space is floor only inside the walls: floor is every non-wall
// cell reachable from the player, plus every cell holding an obstacle or goal. Imported boards are shifted so
// their tiles start at cell (0, 0).
// Before the first board is the collection's header: its "Title:" and "Author:" (or, without them, its first
// comment line and its "Copyright:" line) and every other line as written, in LevelSet::notes. After a board,
// "Comment:" (one line, or a block up to "Comment-End:"), other text, and comment lines other than the next
// board's title are the level's comment. A "Solution" line starts LURD lines; each solution is replayed, the
// one with the fewest moves that wins is kept, and a wrong one is a warning and dropped.
LoadResult ParseTextLevels(std::string_view text, std::string_view fileName);
// Writes a collection: the header (the set's title, or collectionTitle when it has none, its author and notes),
// then each board with walls around it, its "Title:", "Author:", "Comment:" and "Solution" sections. warnings
// gets a line for every level whose tiles the notation cannot hold (tiles that the player, obstacles and goals
// never reach).
std::string WriteTextLevels(const LevelSet& set, std::string_view collectionTitle,
                            std::vector<std::string>* warnings = nullptr);

// Why LURD text does not win the level, replayed under the game's rules ("step 7 ('R') does not push"), or empty
// when it does: every step carried out as written, the last one winning. moves gets the step count.
std::string SolutionProblem(const Level& level, std::string_view lurd, size_t* moves = nullptr);

enum class LevelFileFormat { Json, Text };
// Json for a ".json" name or text opening with '{'; Text otherwise.
LevelFileFormat DetectLevelFormat(const std::filesystem::path& path, std::string_view text);

// Level files are read up to this size; a larger one is refused before it is read.
inline constexpr size_t kMaxLevelFileBytes = size_t(8) << 20;

// Reads and parses a file of either format; a missing or unreadable file is one error naming it.
LoadResult LoadLevelFile(const std::filesystem::path& path);

}  // namespace sq
