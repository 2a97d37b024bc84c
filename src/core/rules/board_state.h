// A plain board for rule checks off the scene graph: a dense grid over the level's bounding box. The level tool,
// tests, the solver, hints and undo share it. Apply and Undo never allocate.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/level/level.h"
#include "core/rules/lurd.h"
#include "core/rules/move_rule.h"

namespace sq {

class BoardState {
public:
    // Any entity list (a broken layout is kept as it is: a missing player leaves Player() at (0, 0) on no tile).
    // `fixed` are cells of things that never move: a step may go onto one (which then forgets it, as the live
    // grid does), a push may not.
    explicit BoardState(std::span<const LevelEntity> entities, std::span<const Int2> fixed = {});
    static BoardState FromLevel(const Level& level) { return BoardState(level.entities); }
    // Board rows in the level file's characters; nothing on a bad character (error says where).
    static std::optional<BoardState> FromText(std::string_view rows, std::string* error = nullptr);

    // The rule's view of a cell: the player and obstacles are Movable. Cells outside the box hold no tile.
    CellInfo Cell(Int2 c) const {
        int i = Index(c);
        if (i < 0) return {};
        uint8_t v = cells_[size_t(i)];
        const Occupant o = (v & kObstacle) || c == player_ ? Occupant::Movable
                           : (v & kFixed)                  ? Occupant::Fixed
                                                           : Occupant::None;
        return {(v & kTile) != 0, o};
    }
    bool HasTile(Int2 c) const { return Flags(c) & kTile; }
    bool IsGoal(Int2 c) const { return Flags(c) & kGoal; }
    bool HasObstacle(Int2 c) const { return Flags(c) & kObstacle; }
    Int2 Player() const { return player_; }

    // What a request in this direction would do, without doing it.
    MoveOutcome Resolve(Direction direction) const { return ResolveMove(*this, player_, direction); }
    // Resolves and, unless refused, carries the step out.
    MoveOutcome Apply(Direction direction);
    // Takes back a step that Apply carried out last (direction and whether it pushed).
    void Undo(LurdStep step);

    int GoalCount() const { return goals_; }
    int FilledGoals() const { return filled_; }
    int ObstacleCount() const { return obstacles_; }
    int PushCount() const { return pushes_; }
    bool AllGoalsFilled() const { return filled_ == goals_; }
    // The game checks for a win only after an obstacle has moved: won once a push has been made and every goal
    // holds an obstacle (with no goal, the first push wins).
    bool IsWon() const { return pushes_ > 0 && AllGoalsFilled(); }

    // Board rows in the level file's characters, joined by '\n', trailing spaces trimmed.
    std::string ToText() const;
    // The position as a level's entities: floor cells in reading order, each with its obstacle, then the player.
    std::vector<LevelEntity> Entities() const;
    bool SamePosition(const BoardState& other) const;

private:
    static constexpr uint8_t kTile = 1, kGoal = 2, kObstacle = 4, kFixed = 8;
    int Index(Int2 c) const {
        int x = c.x - origin_.x, y = c.y - origin_.y;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
        return y * width_ + x;
    }
    uint8_t Flags(Int2 c) const {
        int i = Index(c);
        return i < 0 ? 0 : cells_[size_t(i)];
    }
    void MoveObstacle(Int2 from, Int2 to);

    Int2 origin_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> cells_;
    Int2 player_;
    int goals_ = 0, filled_ = 0, obstacles_ = 0, pushes_ = 0;
};

}  // namespace sq
