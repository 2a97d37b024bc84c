// The par on the screens: stars for the stored best result, the same on a level-select cell and on the
// level-completed card, and on the card a line with this win's moves, the best result and the par.
#pragma once
#include <cstdint>

namespace sq {

class SceneObject;

// Stars for a stored best result: none before a win; three at or under par (or when the par is unknown), two
// within a quarter over it (and at least two moves of slack), one otherwise.
int32_t StarsFor(bool won, int32_t bestMoves, int32_t par);
// The stars of a level by its stored best result (the imported set's own results for an imported level).
int32_t StarsOfLevel(int32_t levelIndex, bool imported = false);

// On a level-select cell (a MissionSlot's object): its row of stars along the bottom, inside the cell.
void AddParMark(SceneObject& cell);
// On the level-completed card, under its subtitle: "12 MOVES   BEST 10   PAR 10" and a star when at par.
void AddResultLine(SceneObject& card);

}  // namespace sq
