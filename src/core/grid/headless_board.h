// A board built from a level inside an engine with no window: the real grid and the real movement, driven one
// request at a time at a fixed step. The level tool's replay, the game's tests and hardening tests use it.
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

    // The play controller's rule: after an obstacle's step, won when every goal tile holds an obstacle jelly.
    bool IsWon() const { return won_; }
    int32_t GoalCount() const { return int32_t(goals_.size()); }
    int32_t FilledGoals() const;

    // The grid as board rows in the level file's characters (see board_text.h).
    std::string ToText() const;

private:
    void OnObstacleEnded(Int2 cell);

    Engine& engine_;
    HeadlessLoop loop_;
    HeadlessBoardOptions options_;
    SceneObject* root_ = nullptr;
    LevelGrid* grid_ = nullptr;
    GridMovement* player_ = nullptr;
    std::vector<GridMovement*> obstacles_;
    std::vector<Int2> goals_;
    bool won_ = false;
    StuckType lastStuck_ = StuckType::None;
};

// How a replay of LURD steps went.
struct ReplayReport {
    enum class Outcome { Solved, Refused, CaseMismatch, WonEarly, NotSolved, StepNeverEnded, NoPlayer };
    Outcome outcome = Outcome::NotSolved;
    size_t moves = 0, pushes = 0;  // completed steps
    size_t failedStep = 0;         // 1-based, for the failing outcomes
    StuckType stuck = StuckType::None;
    int32_t filledGoals = 0, goals = 0;
    std::string message;  // the level tool's line: "solved: M moves, P pushes", "step 7 ('R'): ...", ...
    bool solved() const { return outcome == Outcome::Solved; }
};

// Replays steps on a fresh engine and board; a lowercase letter that pushes, or an uppercase one that does not,
// fails at that step. Playing on after the win fails too: the game takes no more swipes then.
ReplayReport ReplayLurd(const Level& level, std::span<const LurdStep> steps, HeadlessBoardOptions options = {});

}  // namespace sq
