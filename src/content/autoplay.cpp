// The attract mode.
#include "content/autoplay.h"

#include <algorithm>
#include <cctype>

#include "content/game_content.h"
#include "content/screens.h"
#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/rules/lurd.h"
#include "core/solver/solver.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_button.h"
#include "ui/screens/missions_list.h"

namespace sq {

// Plays the game unattended by faking a finger. EachFrame is the driver: on the menu it presses
// its way into a level, in the play scene it feeds one swipe per solution letter into the engine's
// input, and once the level is over it presses the button that leads on. BeginLevel runs when the
// game's level index differs from the remembered one and turns the solution into letters. A swipe
// passes through the stages Idle, Up and Wait over several frames, and a longer move history on
// the board shows that it worked.
bool Autoplay::PressButtonNamed(const char* name) {
    std::vector<UIButton*> buttons;
    engine().FindAll(buttons);
    for (UIButton* b : buttons)
        if (b->object().name() == name && b->IsInteractable()) {
            b->Press();
            return true;
        }
    return false;
}

// Leaves moves_ empty when there are no levels, the solver fails or the text doesn't parse;
// EachFrame passes over a level with an empty list. level_ is set first, so a failed level isn't
// prepared again every frame.
void Autoplay::BeginLevel(int32_t levelIndex) {
    level_ = levelIndex;
    next_ = 0;
    waited_ = 0;
    stage_ = Stage::Idle;
    wonCounted_ = false;
    moves_.clear();
    Levels* levels = Levels::Instance();
    if (!levels || levels->LevelCount() == 0) return;
    const Level& level = levels->GetLevelByIndex(levelIndex);
    std::string text = level.solution;
    if (text.empty()) {
        SolveResult r = Solve(level);
        if (r.status == SolveStatus::Solved) {
            text = r.lurd;
        } else {
            Log::Info(Log::Format("Autoplay: level {0} has no solution and could not be solved; skipped",
                                  {std::to_string(levelIndex + 1)}));
        }
    }
    LurdParseResult parsed = ParseLurd(text);
    if (!parsed.ok()) {
        Log::Error(Log::Format("Autoplay: level {0}: {1}", {std::to_string(levelIndex + 1), parsed.error}));
        return;
    }
    for (const LurdStep& s : parsed.steps) moves_ += LurdLetter(s.direction, false);
    Log::Info(Log::Format("Autoplay: level {0}, {1} moves", {std::to_string(levelIndex + 1), std::to_string(moves_.size())}));
}

void Autoplay::EachFrame() {
    Engine& e = engine();
    if (finished || e.isLoadingScene()) return;
    waited_ += e.deltaTime();

    if (e.activeSceneIndex() == Game::kMenuScene) {
        // Forgetting the level makes BeginLevel run again even if the same level is started next.
        level_ = -1;
        if (waited_ <= startDelay) return;
        // Play opens the level select; the current level's cell starts it.
        if (MissionsList* list = e.FindActive<MissionsList>(); list && !list->slots.empty()) {
            // The clamp puts an index past the list on the last slot: with 20 slots, index 25
            // gives 19. The emptiness test above keeps the upper bound from being -1.
            const size_t i = size_t(std::clamp(Levels::LevelIndex(), 0, int32_t(list->slots.size()) - 1));
            if (MissionSlot* cell = list->slots[i].Get(); cell && cell->button) cell->button->Press();
            waited_ = 0;
        } else if (PressButtonNamed(content_names::kPlayButton)) {
            waited_ = 0;
        }
        return;
    }
    if (!Game::Spawned()) return;
    Game* game = Game::Instance();
    if (game->levelIndex() != level_) BeginLevel(game->levelIndex());

    if (game->phase() != Game::Phase::Playing) {
        // This branch can run on many frames for one win, so the flag keeps it from being counted
        // again.
        if (!wonCounted_) {
            wonCounted_ = true;
            ++levelsPlayed;
            Log::Info(Log::Format("Autoplay: won level {0}", {std::to_string(level_ + 1)}));
            if (lapLimit > 0 && levelsPlayed >= lapLimit) {
                finished = true;
                return;
            }
        }
        // The plain way on: continue, or past a skin offer or the rate-us view first.
        if (game->phase() == Game::Phase::Finished && waited_ > 0.5f &&
            (PressButtonNamed(content_names::kContinueButton) || PressButtonNamed(screen_names::kLoseSkinButton) ||
             PressButtonNamed(screen_names::kLaterButton)))
            waited_ = 0;
        return;
    }

    GridMovement* player = game->player();
    if (!player || waited_ < startDelay) return;
    Input& input = e.input();
    Vec2 center(float(input.screenWidth()) * 0.5f, float(input.screenHeight()) * 0.45f);
    switch (stage_) {
        case Stage::Idle: {
            // Letters that ran out move on at once; an empty list first waits until startDelay +
            // 1, which is 2.6 seconds with the default.
            if (next_ >= moves_.size()) {
                // Solution used up without a win: the level was skipped or the solution is wrong; move on.
                if (!moves_.empty() || waited_ > startDelay + 1) {
                    Log::Info(Log::Format("Autoplay: level {0} not won by its solution; moving on",
                                          {std::to_string(level_ + 1)}));
                    if (Levels* levels = Levels::Instance()) levels->AdvanceLevel();
                    game->MoveToNextLevel();
                    // An empty moves_ would meet the test above again while the old scene is still
                    // up; the -1000 holds that off until BeginLevel sets waited_ back to 0 for the
                    // new level.
                    moves_.clear();
                    next_ = 0;
                    waited_ = -1000;  // wait for the scene change
                }
                return;
            }
            if (player->isMoving) return;
            letter_ = char(std::tolower(static_cast<unsigned char>(moves_[next_])));
            // Taken before the swipe, so that Wait can tell a made move by a larger count.
            historyBefore_ = game->grid ? game->grid->board().history().Moves() : 0;
            // A finger moving toward the screen's right requests x + 1 ('r'); toward the top, y - 1 ('u').
            // Down and the moves share a frame, so the swipe's time window holds however slow frames are.
            Vec2 d = letter_ == 'r' ? Vec2(1, 0) : letter_ == 'l' ? Vec2(-1, 0) : letter_ == 'u' ? Vec2(0, 1) : Vec2(0, -1);
            // With the default 140 pixels the finger goes 70 and then 140 from the centre; the
            // release follows on a later frame, from Stage::Up.
            input.PushPointer({PointerEventType::Down, 0, center, e.realTime()});
            input.PushPointer({PointerEventType::Move, 0, center + d * (swipePixels * 0.5f), e.realTime()});
            input.PushPointer({PointerEventType::Move, 0, center + d * swipePixels, e.realTime()});
            stage_ = Stage::Up;
            return;
        }
        case Stage::Move: return;
        case Stage::Up:
            input.PushPointer({PointerEventType::Up, 0, center, e.realTime()});
            stage_ = Stage::Wait;
            waitFrames_ = 0;
            return;
        case Stage::Wait: {
            // The next letter has to wait for both the recorded move and the end of the jelly's
            // motion. The give-up count is in frames, not seconds: after more than 240 of them
            // without a move the letter is dropped, so one lost swipe can't hold up the run.
            size_t now = game->grid ? game->grid->board().history().Moves() : 0;
            if (now > historyBefore_ && !player->isMoving) {
                ++next_;
                stage_ = Stage::Idle;
            } else if (++waitFrames_ > 240 && !player->isMoving) {
                Log::Error(Log::Format("Autoplay: the swipe '{0}' on level {1} did not move the jelly",
                                       {std::string(1, letter_), std::to_string(level_ + 1)}));
                ++next_;
                stage_ = Stage::Idle;
            }
            return;
        }
        case Stage::Down: return;
    }
}

}  // namespace sq
