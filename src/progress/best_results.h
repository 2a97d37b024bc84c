// The player's best result per board: fewest moves, then fewest pushes, and the moves themselves (LURD). Kept in
// the preference store under "record.<BoardId>.moves", ".pushes" and ".lurd", so a board keeps its record
// wherever it stands: a collection re-ordered, imported twice, or the same board in two collections.
// Results kept by position before ("best.<levelIndex>..." for the shipped levels, "best.imported.<index>..."
// for imported ones, "set.<id>.best..." for another level set) are adopted once by AdoptIndexed and left in place.
// The level-completed screen and the level select read it, with the level's par, for their marks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/level/level.h"

namespace sq {

struct BestResult {
    bool known = false;  // the level was won at least once since results were kept
    int32_t moves = 0;
    int32_t pushes = 0;
    std::string lurd;  // the winning moves; empty for a result kept before moves were
};

class BestResults {
public:
    static BestResult Get(const Level& level);
    // Keeps the result when it beats the stored one (fewer moves, or as many with fewer pushes), or gives a
    // stored result without moves its moves; flushes. True when it was kept.
    static bool Record(const Level& level, int32_t moves, int32_t pushes, std::string_view lurd = {});

    // By index: the level at that index of the shipped (or --levels) set, or with imported, of the collection
    // being played (through the lookup the content layer sets). An index with no level reads and writes the
    // old per-position keys.
    static BestResult Get(int32_t levelIndex, bool imported = false);
    static bool Record(int32_t levelIndex, int32_t moves, int32_t pushes, bool imported = false);
    static bool IsAtPar(int32_t levelIndex, int32_t par, bool imported = false);
    static bool IsAtPar(const BestResult& best, int32_t par) { return best.known && par > 0 && best.moves <= par; }
    static void SetImportedLookup(std::function<const Level*(int32_t levelIndex)> lookup);

    // Copies the results a set's levels have under their old per-position keys to their boards, once per set
    // and prefix (imported: the "best.imported." keys), keeping the better one where both exist.
    static void AdoptIndexed(const LevelSet& set, bool imported);

    static std::string MovesKey(int32_t levelIndex, bool imported = false);
    static std::string PushesKey(int32_t levelIndex, bool imported = false);
    static std::string RecordKey(const Level& level, std::string_view field);  // "record.<BoardId>.<field>"
};

}  // namespace sq
