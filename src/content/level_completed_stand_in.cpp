// The stand-in level-completed panel.
#include "content/level_completed_stand_in.h"

#include "core/play/game.h"
#include "core/progression/levels.h"

namespace sq {

// Takes the 1-based number before AdvanceLevel moves the progression, so index 4 shows "LEVEL 5";
// continuing only asks the game to move on and advances nothing here.
void LevelCompletedStandIn::OnActivated() {
    shown_ = Levels::LevelIndex() + 1;
    if (UILabel* label = levelText.Get()) label->SetText("LEVEL " + std::to_string(shown_));
    if (Levels* levels = Levels::Instance()) levels->AdvanceLevel();
}

void LevelCompletedStandIn::OnContinue() {
    if (Game* game = Game::Instance()) game->MoveToNextLevel();
}

}  // namespace sq
