// The par on the screens: a gold star on a level-select cell whose level was won in no more moves than its par,
// and on the level-completed screen a line with this win's moves, the best result and the par.
#pragma once

namespace sq {

class SceneObject;

// On a level-select cell (a MissionSlot's object): the star in its top-left corner.
void AddParMark(SceneObject& cell);
// On the level-completed card, under its subtitle: "12 MOVES   BEST 10   PAR 10" and a star when at par.
void AddResultLine(SceneObject& card);

}  // namespace sq
