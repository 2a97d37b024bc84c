// The push rule.
#include "core/rules/move_rule.h"

namespace sq {

// Gives the verdict on a move from the two cells ahead of the mover, and the text for each reason
// of refusal. The tests run in a fixed order and the first that applies decides.
const char* StuckTypeName(StuckType t) {
    switch (t) {
        case StuckType::None: return "None";
        case StuckType::NoTile: return "NoTile";
        case StuckType::NoTileForNextObject: return "NoTileForNextObject";
        case StuckType::TooManyObjects: return "TooManyObjects";
    }
    return "None";
}

// The cell beyond counts only when the target holds something movable, so a walk onto the last
// tile before the edge is allowed.
MoveKind DecideMove(CellInfo target, CellInfo beyond, StuckType* stuck) {
    StuckType why = StuckType::None;
    MoveKind kind;
    if (!target.tile) {
        why = StuckType::NoTile;
        kind = MoveKind::Refused;
    } else if (target.occupant != Occupant::Movable) {
        kind = MoveKind::Walk;
    } else if (!beyond.tile) {
        why = StuckType::NoTileForNextObject;
        kind = MoveKind::Refused;
    } else if (beyond.occupant != Occupant::None) {
        why = StuckType::TooManyObjects;
        kind = MoveKind::Refused;
    } else {
        kind = MoveKind::Push;
    }
    if (stuck) *stuck = why;
    return kind;
}

}  // namespace sq
