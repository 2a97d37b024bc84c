// A check over every obstacle that stands on a goal, drawn on the HUD.
#pragma once

namespace sq {

class Game;
class SceneObject;

// Adds the marks' layer, filling the parent, for the game's board.
void AddGoalMarks(SceneObject& parent, Game& game);

}  // namespace sq
