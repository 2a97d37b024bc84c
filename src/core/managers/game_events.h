// The hub of game events: level starts, ends and restarts, obstacle moves, refused moves, coin balance
// changes and tutorial progress. Listeners that register when activated deregister when deactivated, and
// only while the hub still exists (GameEvents::Spawned()), so teardown never creates a hub.
#pragma once
#include <cstdint>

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
};

}  // namespace sq
