// The board of a level in play, and the replay of solutions on it.
#include "core/rules/play_board.h"

#include <algorithm>

namespace sq {

// Keeps a position, its step record and the win flag in agreement, and replays whole solutions on
// that board. Play changes the position first, records only steps that were carried out, and then
// tests for a win; TakeBack pops the record and hands that step to Undo. ReplayOnBoard checks each
// step against its letter and leaves through one closing lambda that fills the report.
MoveOutcome PlayBoard::Play(Direction d) {
    const MoveOutcome out = state_.Apply(d);
    if (out.kind == MoveKind::Refused) return out;
    history_.Record(d, out.kind == MoveKind::Push);
    // The flag is only raised here, so a later push off a goal neither clears it nor moves the
    // mark.
    if (!won_ && state_.IsWon()) {
        won_ = true;
        wonAt_ = history_.Moves();
    }
    return out;
}

bool PlayBoard::TakeBack(LurdStep* step) {
    LurdStep last;
    if (!history_.PopLast(&last)) return false;
    state_.Undo(last);
    won_ = state_.IsWon();
    // Keeps the earlier mark while still won: won at step 5 and taken back from 7 to 6, it stays
    // 5.
    wonAt_ = won_ ? std::min(wonAt_, history_.Moves()) : 0;
    if (step) *step = last;
    return true;
}

void PlayBoard::ReplacePosition(BoardState state) {
    state_ = std::move(state);
    // The new state's own push count decides, not the record's, so a position built fresh from
    // entities is not won until something is pushed.
    won_ = state_.IsWon();
    wonAt_ = won_ ? history_.Moves() : 0;
}

std::string ReplayStepMessage(std::span<const LurdStep> steps, size_t step, const std::string& why) {
    if (!step) return why;
    const char letter = LurdLetter(steps[step - 1].direction, steps[step - 1].push);
    return "step " + std::to_string(step) + " ('" + letter + "'): " + why;
}

// Writes a message for the two end verdicts only; for other outcomes the text already in the
// report stays.
void FinishReplayMessage(ReplayReport& r) {
    if (r.outcome == ReplayReport::Outcome::Solved)
        r.message = "solved: " + std::to_string(r.moves) + " moves, " + std::to_string(r.pushes) + " pushes";
    else if (r.outcome == ReplayReport::Outcome::NotSolved)
        r.message = "not solved: " + std::to_string(r.filledGoals) + " of " + std::to_string(r.goals) +
                    " goals filled after " + std::to_string(r.moves) + " moves";
}

ReplayReport ReplayOnBoard(const Level& level, std::span<const LurdStep> steps) {
    ReplayReport report;
    bool havePlayer = false;
    // The board cannot tell a missing player from one standing at (0, 0), so the entity list is
    // searched instead.
    for (const LevelEntity& e : level.entities) havePlayer = havePlayer || e.type == LevelEntityType::Player;
    PlayBoard board{BoardState::FromLevel(level)};
    report.goals = board.state().GoalCount();
    auto finish = [&](ReplayReport::Outcome outcome, size_t step, const std::string& why) {
        report.outcome = outcome;
        report.failedStep = step;
        report.moves = board.history().Moves();
        report.pushes = board.history().Pushes();
        report.filledGoals = board.state().FilledGoals();
        // The counts above must be in place first, as the next call reads them and may replace
        // this message.
        report.message = ReplayStepMessage(steps, step, why);
        FinishReplayMessage(report);
        return report;
    };
    if (!havePlayer) return finish(ReplayReport::Outcome::NoPlayer, 0, "the level has no player");
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t n = i + 1;
        // Asked before each step, so a win on the last step passes. If step 3 wins and a fourth
        // follows, step 4 fails with 3 moves reported.
        if (board.IsWon())
            return finish(ReplayReport::Outcome::WonEarly, n,
                          "the level was already won after step " + std::to_string(i));
        const MoveOutcome out = board.Resolve(steps[i].direction);
        if (out.kind == MoveKind::Refused) {
            report.stuck = out.stuck;
            return finish(ReplayReport::Outcome::Refused, n, std::string("refused, ") + StuckTypeName(out.stuck));
        }
        const bool pushes = out.kind == MoveKind::Push;
        // The step is carried out before the letter's case is judged, as the game would have moved.
        board.Play(steps[i].direction);
        // The mismatched step has already been recorded: failing at step 7 reports 7 moves,
        // whereas a refusal there reports 6.
        if (pushes && !steps[i].push)
            return finish(ReplayReport::Outcome::CaseMismatch, n, "pushes, but the letter is lowercase");
        if (!pushes && steps[i].push)
            return finish(ReplayReport::Outcome::CaseMismatch, n, "does not push, but the letter is uppercase");
    }
    return finish(board.IsWon() ? ReplayReport::Outcome::Solved : ReplayReport::Outcome::NotSolved, 0, "");
}

}  // namespace sq
