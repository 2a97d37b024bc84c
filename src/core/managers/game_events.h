// The hub of game events: level starts, ends and restarts, obstacle moves, refused moves, coin balance
// changes and tutorial progress. Listeners that register when activated deregister when deactivated, and
// only while the hub still exists (GameEvents::Spawned()), so teardown never creates a hub.
#pragma once
#include <cstdint>
#include <string>

#include "core/managers/singleton_component.h"
#include "platform/engine/listener_list.h"

namespace sq {

class GridEntity;

using LevelCallback = ListenerList<int32_t>;
using EntityCallback = ListenerList<GridEntity*>;
using CoinsCallback = ListenerList<int32_t>;

class GameEvents : public SingletonComponent<GameEvents> {
public:
    static constexpr const char* kTypeName = "GameEvents";

    LevelCallback onLevelStarted;
    LevelCallback onLevelCompleted;
    LevelCallback onLevelFailed;
    LevelCallback onLevelSkipped;
    LevelCallback onLevelRestarted;
    EntityCallback onObstacleChangedPosition;
    EntityCallback onEntityCantMove;
    CoinsCallback onCoinsChanged;
    LevelCallback onTutorialStarted;
    LevelCallback onTutorialEnded;

    // Where the level of the level events comes from, their numbers counting within it: empty for the level
    // set's own levels, "daily" for the daily puzzle, "collection.<id>" for a collection's level.
    std::string levelSet;
};

}  // namespace sq
