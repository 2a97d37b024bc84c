// A board built from a level inside an engine with no window: the real grid and the real movement, driven one
// request at a time at a fixed step. The game's tests, benchmarks and hardening tests use it.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/grid/grid_entity.h"
#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/level/level.h"
#include "core/rules/lurd.h"
#include "core/rules/play_board.h"
#include "platform/engine/engine.h"

namespace sq {

struct HeadlessBoardOptions {
    float moveTime = 0.2f;  // player and obstacles alike
    float offsetY = 0.5f;
    double frameStep = 1.0 / 60.0;
    int maxFramesPerStep = 100000;  // a step that does not end by then is reported, not waited for forever
};

// What one request did.
struct StepReport {
    bool started = false;  // MoveTo returned true
    bool pushed = false;
    bool finished = false;  // every jelly idle again within maxFramesPerStep
    StuckType stuck = StuckType::None;  // when refused for a board reason
    int frames = 0;
};

class HeadlessBoard {
public:
    // Builds the board in engine under a new root object: tiles, then jellies, as the level lists them.
    HeadlessBoard(Engine& engine, const Level& level, HeadlessBoardOptions options = {});
    ~HeadlessBoard();
    HeadlessBoard(const HeadlessBoard&) = delete;
    HeadlessBoard& operator=(const HeadlessBoard&) = delete;

    LevelGrid& grid() const { return *grid_; }
    SceneObject& root() const { return *root_; }
    GridMovement* player() const { return player_; }  // null for a level without a player
    const std::vector<GridMovement*>& obstacles() const { return obstacles_; }
    HeadlessLoop& loop() { return loop_; }

    // Requests a step of the player and runs frames until every jelly has finished.
    StepReport Request(Direction direction);

    // The board's answer (play_board.h).
    bool IsWon() const { return grid_->board().IsWon(); }
    int32_t GoalCount() const { return int32_t(goals_.size()); }
    int32_t FilledGoals() const;

    // The grid as board rows in the level file's characters (see board_text.h).
    std::string ToText() const;

private:
    Engine& engine_;
    HeadlessLoop loop_;
    HeadlessBoardOptions options_;
    SceneObject* root_ = nullptr;
    LevelGrid* grid_ = nullptr;
    GridMovement* player_ = nullptr;
    std::vector<GridMovement*> obstacles_;
    std::vector<Int2> goals_;
    StuckType lastStuck_ = StuckType::None;
};

// ReplayOnBoard through the scene: on a fresh engine and board, each step a real request run to its end.
ReplayReport ReplayLurd(const Level& level, std::span<const LurdStep> steps, HeadlessBoardOptions options = {});

}  // namespace sq
