// The one board of a level in play: it decides a step with the push rule, carries it out and records it at once,
// takes steps back, and says whether the level is won. The scene's jellies only animate what it decided; the
// level tool replays solutions on it with no engine.
#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "core/level/level.h"
#include "core/rules/board_state.h"
#include "core/rules/move_history.h"

namespace sq {

class PlayBoard {
public:
    PlayBoard() = default;
    explicit PlayBoard(BoardState start) : state_(std::move(start)) {}

    const BoardState& state() const { return state_; }
    const MoveHistory& history() const { return history_; }

    // What a step this way would do, without doing it.
    MoveOutcome Resolve(Direction d) const { return state_.Resolve(d); }
    // Decides the step and, unless refused, carries it out and records it.
    MoveOutcome Play(Direction d);
    // Takes back the last recorded step; false when there is none.
    bool TakeBack(LurdStep* step = nullptr);
    // Forgets the record but keeps the position (the tutorial's demonstration is not the player's).
    void ForgetHistory() { history_.Clear(); }
    // A new position for the same level (the scene was changed by hand), keeping the record.
    void ReplacePosition(BoardState state);

    // Won once a step has pushed and every goal holds an obstacle (with no goal, the first push wins). It stays
    // won through further steps, which the game no longer takes; a step taken back asks again.
    bool IsWon() const { return won_; }
    // How many recorded steps the board had when it was won (meaningful while IsWon).
    size_t WonAtMove() const { return wonAt_; }

private:
    BoardState state_{std::span<const LevelEntity>{}};
    MoveHistory history_;
    bool won_ = false;
    size_t wonAt_ = 0;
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

// Replays steps on a fresh board of the level; a lowercase letter that pushes, or an uppercase one that does not,
// fails at that step. Playing on after the win fails too: the game takes no more swipes then.
ReplayReport ReplayOnBoard(const Level& level, std::span<const LurdStep> steps);

// The report's message for a failure at a 1-based step (0: the whole replay) and a verdict at the end.
std::string ReplayStepMessage(std::span<const LurdStep> steps, size_t step, const std::string& why);
void FinishReplayMessage(ReplayReport& report);

}  // namespace sq
