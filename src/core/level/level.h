// Level records: placed entities plus reward and presentation settings. Read-only at run time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/skin_type.h"
#include "platform/base/math.h"

namespace sq {

enum class LevelEntityType : int32_t { None = -1, Player = 0, Obstacle = 1, Tile = 2, Goal = 3 };
enum class RewardType : int32_t { None = 0, Coins = 1, CoinsAndSkin = 2 };

inline bool IsFloor(LevelEntityType t) { return t == LevelEntityType::Tile || t == LevelEntityType::Goal; }
inline bool IsJelly(LevelEntityType t) { return t == LevelEntityType::Player || t == LevelEntityType::Obstacle; }

struct LevelEntity {
    Int2 position;
    LevelEntityType type = LevelEntityType::None;
    bool operator==(const LevelEntity&) const = default;
};

// Cells must lie within this range on both axes.
inline constexpr int32_t kLevelCellLimit = 1000;
// The largest board the game plays, in cells across and down (floor and jellies): larger boards are refused by
// the loader, the import and the level tool, since building and drawing one would stall the game.
inline constexpr int32_t kMaxBoardSide = 64;

struct Level {
    std::vector<LevelEntity> entities;
    bool showRateUs = false;
    RewardType rewardType = RewardType::None;
    int32_t rewardData = 0;
    SkinType rewardSkinType = SkinType::Tiles;
    int32_t rewardSkinIndex = 0;
    bool doubleValue = false;
    float distanceMultiplier = 1.7f;

    // Our own additions, carried by the level file.
    std::string title;
    std::string author;
    std::string idea;      // what the level is about, in a few words (the level table shows it)
    std::string comment;   // free text kept with the level (lines joined by '\n')
    std::string solution;  // LURD, empty when none is stored; of a level file's, the fewest-move one
    std::vector<std::string> solutions;  // every valid "Solution" section of a level file, in the file's order
    int32_t par = 0;       // optimal move count, 0 when unknown

    // The first floor entry (Tile or Goal) at a cell, in list order; jellies are never returned.
    std::optional<LevelEntity> GetTile(Int2 coord) const;
    std::optional<LevelEntity> GetTile(int32_t x, int32_t y) const { return GetTile(Int2{x, y}); }
};

// The entrance wave's distance of a cell: rows down from the largest y, plus columns out from centerX, where
// centerX is half the x range and maxY the largest y over all entities (the builder's own rule).
int32_t EntranceWaveDistance(Int2 cell, int32_t centerX, int32_t maxY);
// Orders the entities by that distance, keeping the list order among equals. The builder starts each tile no
// earlier than the tiles listed before it, so a list in reading order gives most of a board one start time.
void OrderForEntranceWave(std::vector<LevelEntity>& entities);

// A run of consecutive levels with a name and a board skin (a Boards skin's title); chapters open in order,
// since levels do.
struct Chapter {
    std::string name;
    std::string boardSkin;
    int32_t first = 0;  // index of its first level
    int32_t count = 0;
};

struct LevelSet {
    std::vector<Level> levels;
    // Empty, or covering every level once in order; an imported collection has none.
    std::vector<Chapter> chapters;

    // The chapter holding a level, or -1 when the set has no chapters (or the index is outside it).
    int32_t ChapterOf(int32_t levelIndex) const;
    // What a collection file says about itself: its title and author, and its header lines as written
    // (comments, copyright, notes), kept so that an export gives them back.
    std::string title;
    std::string author;
    std::vector<std::string> notes;
};

// A stable name for one board: a hash of its normalised layout, 16 hex digits. The layout is what the text
// notation keeps of it: the floor the player can reach plus every goal and obstacle cell, the goals, the
// obstacles and the player, moved so that the smallest x and y of those cells are 0. Titles, rewards, the order
// of the entity list and tiles out of the player's reach do not change it, so a board exported and imported
// again, or the same board in another collection, has the same name.
std::string BoardId(const Level& level);

// A stable name for a set's progress: a hash of its boards (each sorted and moved to start at (0, 0)), in
// play order. Titles, rewards and the file it came from do not change it; 16 hex digits.
std::string LevelSetId(const LevelSet& set);

}  // namespace sq
