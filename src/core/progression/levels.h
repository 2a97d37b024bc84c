// Level progression: the level set and the player's place in it, kept in the preference store as
// "_levelIndex" (the level to play next) and "_lastLevelIndex" (the highest reached). Every write flushes.
// Each level set keeps its own place: the shipped set under those two keys, any other set under the same names
// after "set.<its LevelSetId>.", so playing one set never moves another.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/level/level.h"
#include "core/managers/singleton_component.h"

namespace sq {

class Levels : public SingletonComponent<Levels> {
public:
    static constexpr const char* kTypeName = "Levels";
    static constexpr const char* kLevelIndexKey = "_levelIndex";
    static constexpr const char* kLastLevelIndexKey = "_lastLevelIndex";

    std::shared_ptr<const LevelSet> levels;  // designer-set

    // Whose progress the stored properties reach: empty for the shipped set (the default), else the set's
    // LevelSetId. Process-wide, like the store; set once at start-up.
    static void UseProgressOf(std::string setId);
    static const std::string& ProgressId();
    // A progress key of the set in use: baseKey itself for the shipped set, "set.<id>." + baseKey otherwise.
    static std::string ProgressKey(std::string_view baseKey);

    // The level to play next. A stored value outside the set (a longer set before, a corrupt store, -1 from
    // going back at level 0) reads as the nearest valid index whenever a Levels with a set can be had (it is
    // made from its template if none is live); the stored value itself stays until the next write.
    static int32_t LevelIndex();
    // Raises LastLevelIndex first when value is at or above it; then stores and flushes.
    static void SetLevelIndex(int32_t value);
    // The highest index reached, equal to the level count once the last level was completed; read within
    // [0, count] like LevelIndex.
    static int32_t LastLevelIndex();
    static void SetLastLevelIndex(int32_t value);
    // The stored values as they are.
    static int32_t StoredLevelIndex();
    static int32_t StoredLastLevelIndex();

    int32_t LevelCount() const { return levels ? int32_t(levels->levels.size()) : 0; }
    // The level at LevelIndex / at an index, taken to the nearest valid one; an empty level if the set is empty.
    const Level& CurrentLevel() const { return GetLevelByIndex(LevelIndex()); }
    const Level& GetLevelByIndex(int32_t levelIndex) const;
    // Moves to the next level, wrapping to 0 after the last (LastLevelIndex becomes the count); returns it.
    const Level& AdvanceLevel();
    bool DidFinishAllLevels() const { return LastLevelIndex() >= LevelCount(); }

    // The nearest index of a level in the set (0 for an empty set).
    int32_t ClampIndex(int32_t index) const;
};

}  // namespace sq
