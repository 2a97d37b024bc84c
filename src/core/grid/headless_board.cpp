// Headless board building and replays.
#include "core/grid/headless_board.h"

#include "core/level/board_text.h"

namespace sq {

namespace {

// Called with a jelly's starting cell, giving for example "Obstacle (3, 2)". Nothing here renames
// the object later, so a jelly that has moved still logs under the cell it started on.
std::string CellName(const char* what, Int2 c) {
    return std::string(what) + " (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

}  // namespace

// Builds the scene in two batches: the root with its grid, then tiles and jellies under that root.
// All floor goes in before the first jelly, whichever order the level lists them in.
HeadlessBoard::HeadlessBoard(Engine& engine, const Level& level, HeadlessBoardOptions options)
    : engine_(engine), loop_(engine, options.frameStep), options_(options) {
    engine_.BeginBatch();
    root_ = engine_.CreateObject("Board");
    grid_ = root_->AddBehaviour<LevelGrid>();
    engine_.EndBatch();
    grid_->Clear();

    engine_.BeginBatch();
    for (const LevelEntity& e : level.entities) {
        if (!IsFloor(e.type)) continue;
        SceneObject* o = engine_.CreateObject(CellName(e.type == LevelEntityType::Goal ? "Goal" : "Tile", e.position), root_);
        o->SetPosition(grid_->GridToWorldPoint(e.position));
        auto* tile = o->AddBehaviour<GridTile>();
        tile->type = e.type;
        grid_->SetTile(e.position, tile);
        if (e.type == LevelEntityType::Goal) goals_.push_back(e.position);
    }
    for (const LevelEntity& e : level.entities) {
        if (!IsJelly(e.type)) continue;
        bool isPlayer = e.type == LevelEntityType::Player;
        if (isPlayer && player_) continue;  // a second player is a broken level; keep the first
        SceneObject* o = engine_.CreateObject(isPlayer ? std::string("Player") : CellName("Obstacle", e.position), root_);
        o->SetPosition(grid_->GridToWorldPoint(e.position));
        auto* jelly = o->AddBehaviour<GridMovement>();
        jelly->type = e.type;
        // Player and obstacles get the same moveTime, so the two steps of a push run for equally
        // many frames.
        jelly->moveTime = options_.moveTime;
        jelly->offsetY = options_.offsetY;
        grid_->SetEntity(e.position, jelly);
        if (isPlayer) {
            player_ = jelly;
            // Refuse raises this inside MoveTo, so the reason is already stored when MoveTo
            // returns to Request.
            jelly->onStuckExtra.Add([this](StuckData d) { lastStuck_ = d.stuckType; }, jelly);
        } else {
            obstacles_.push_back(jelly);
        }
    }
    engine_.EndBatch();
}

HeadlessBoard::~HeadlessBoard() {
    if (root_ && root_->IsAlive()) root_->Destroy();
}

// Asks the grid's index, which follows a step only when it lands, so an obstacle still sliding
// onto a goal is not counted yet. A player standing on a goal does not fill it.
int32_t HeadlessBoard::FilledGoals() const {
    int32_t filled = 0;
    for (Int2 g : goals_) {
        const GridEntity* e = grid_->GetEntity(g);
        if (e && e->type == LevelEntityType::Obstacle) ++filled;
    }
    return filled;
}

std::string HeadlessBoard::ToText() const {
    std::vector<LevelEntity> entities;
    grid_->EnumerateTiles([&](GridTile& t) { entities.push_back({{t.X, t.Y}, t.type}); });
    grid_->EnumerateEntities([&](GridEntity& e) { entities.push_back({e.cell(), e.type}); });
    return BoardText(entities);
}

StepReport HeadlessBoard::Request(Direction direction) {
    StepReport report;
    if (!player_) return report;
    // MoveTo can return false without raising a reason, as it does while a step is running.
    // Clearing first makes such a request report None instead of the reason of an earlier refusal.
    lastStuck_ = StuckType::None;
    GridMovement* pushed = nullptr;
    if (GridEntity* ahead = grid_->GetEntity(player_->cell() + GridStep(direction)); ahead && ahead->CanMove())
        pushed = static_cast<GridMovement*>(ahead);
    report.started = player_->MoveTo(direction);
    report.stuck = lastStuck_;
    if (!report.started) {
        report.finished = true;
        return report;
    }
    report.pushed = player_->stepPushes();
    if (!report.pushed) pushed = nullptr;
    uint64_t before = engine_.frameCount();
    // isMoving drops only after the grid update, so once both jellies are idle the index is
    // current. With a moveTime of 0.5 and frames of 0.25 a step waits three times: two poses on
    // the way and one on the landing cell.
    report.finished = loop_.RunUntil([&] { return !player_->isMoving && !(pushed && pushed->isMoving); },
                                     options_.maxFramesPerStep);
    report.frames = int(engine_.frameCount() - before);
    return report;
}

ReplayReport ReplayLurd(const Level& level, std::span<const LurdStep> steps, HeadlessBoardOptions options) {
    ReplayReport report;
    // Must be declared before the board: locals are destroyed in reverse, and the board's
    // destructor still needs the engine's objects.
    Engine engine;
    HeadlessBoard board(engine, level, options);
    report.goals = board.GoalCount();
    // The board records a step as it starts, so a step that fails the letter check below is
    // already included in these moves and pushes.
    auto finish = [&](ReplayReport::Outcome outcome, size_t step, const std::string& why) {
        report.outcome = outcome;
        report.failedStep = step;
        report.moves = board.grid().board().history().Moves();
        report.pushes = board.grid().board().history().Pushes();
        report.filledGoals = board.FilledGoals();
        report.message = ReplayStepMessage(steps, step, why);
        FinishReplayMessage(report);
        return report;
    };
    if (!board.player()) return finish(ReplayReport::Outcome::NoPlayer, 0, "the level has no player");
    for (size_t i = 0; i < steps.size(); ++i) {
        size_t n = i + 1;
        // Asked before each step, so only steps left over after a win are an error. If step 3 of 5
        // wins, failedStep is 4 and the message names step 3; a level won from the start fails at
        // step 1.
        if (board.IsWon())
            return finish(ReplayReport::Outcome::WonEarly, n,
                          "the level was already won after step " + std::to_string(i));
        StepReport step = board.Request(steps[i].direction);
        if (!step.started) {
            report.stuck = step.stuck;
            return finish(ReplayReport::Outcome::Refused, n, std::string("refused, ") + StuckTypeName(step.stuck));
        }
        if (!step.finished) return finish(ReplayReport::Outcome::StepNeverEnded, n, "the step never ended");
        if (step.pushed && !steps[i].push)
            return finish(ReplayReport::Outcome::CaseMismatch, n, "pushes, but the letter is lowercase");
        if (!step.pushed && steps[i].push)
            return finish(ReplayReport::Outcome::CaseMismatch, n, "does not push, but the letter is uppercase");
    }
    // The play controller checks in the frame after the obstacle's step; let that frame pass as it would.
    board.loop().Step();
    // A win by the last step is seen only here. Step 0 means that no single step is to blame.
    return finish(board.IsWon() ? ReplayReport::Outcome::Solved : ReplayReport::Outcome::NotSolved, 0, "");
}

}  // namespace sq
