// The push rule: whether a move request walks, pushes one jelly or is refused. Every mover, tool and test asks here.
#pragma once
#include <concepts>
#include <cstdint>

#include "core/rules/direction.h"
#include "platform/base/math.h"

namespace sq {

// Why a request was refused; the values are part of the game's listener payloads.
enum class StuckType : int32_t { None = 0, NoTile = 1, NoTileForNextObject = 2, TooManyObjects = 3 };

const char* StuckTypeName(StuckType t);

// What stands on a cell: nothing, a jelly that can be pushed, or a thing that never moves.
enum class Occupant : uint8_t { None = 0, Movable = 1, Fixed = 2 };

// What the rule needs to know about one cell.
struct CellInfo {
    bool tile = false;
    Occupant occupant = Occupant::None;
};

enum class MoveKind : uint8_t { Walk, Push, Refused };

struct MoveOutcome {
    MoveKind kind = MoveKind::Refused;
    StuckType stuck = StuckType::None;  // set only for Refused
    Int2 target;                        // from + direction: where the mover goes (or the pushed jelly stands)
    Int2 beyond;                        // target + direction: where a pushed jelly goes
    bool operator==(const MoveOutcome&) const = default;
};

// The rule itself, over the two cells ahead of the mover. Pure; the mover's own busy state is not part of it.
// A Fixed occupant at target neither blocks nor is pushed; any occupant at beyond blocks a push.
MoveKind DecideMove(CellInfo target, CellInfo beyond, StuckType* stuck);

// Any board that answers Cell(Int2) -> CellInfo.
template <typename Board>
concept MoveBoard = requires(const Board& b, Int2 c) {
    { b.Cell(c) } -> std::convertible_to<CellInfo>;
};

// Samples the two cells ahead of `from` and applies DecideMove.
template <MoveBoard Board>
MoveOutcome ResolveMove(const Board& board, Int2 from, Direction direction) {
    const Int2 step = GridStep(direction);
    MoveOutcome out;
    out.target = from + step;
    out.beyond = out.target + step;
    out.kind = DecideMove(board.Cell(out.target), board.Cell(out.beyond), &out.stuck);
    return out;
}

}  // namespace sq
