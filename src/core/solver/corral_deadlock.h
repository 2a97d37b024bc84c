// Corral deadlocks: an area the player cannot reach, fenced by obstacles, that can never be opened again nor
// finished where it stands. Proven by a small search over the corral's own obstacles with every other one removed,
// which can only make the board easier, so a corral dead there is dead in the real position too.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/solver/solver_board.h"
#include "core/solver/walker.h"

namespace sq::solver {

class CorralDeadlocks {
public:
    // Corrals of more than maxBoxes obstacles are not examined, and a search past stateLimit positions gives up:
    // both keep the check cheap enough to run on every position, where small corrals are the common dead ones.
    explicit CorralDeadlocks(const Board& board, uint32_t stateLimit = 100, size_t maxBoxes = 4);

    // Whether some corral of the position is dead. occupied: 1 on each obstacle's cell; boxes lists them; reached:
    // the cells the player reaches. Needs as many obstacles as goals (with spare obstacles a corral may simply stay
    // unfinished).
    bool AnyDead(const uint8_t* occupied, const std::vector<int32_t>& boxes, const std::vector<int32_t>& reached);

    // boxes: the corral's obstacles (its fence included); inside: its free cells; player: where the player stands.
    // True only when the small search ran out of positions without the player getting inside and without every
    // one of these obstacles standing on a goal. Hitting the state limit answers false.
    bool IsDead(const std::vector<int32_t>& boxes, const std::vector<int32_t>& inside, int32_t player);

    size_t MemoryBytes() const { return knownBytes_; }  // the remembered answers, approximately

private:
    bool Search(const std::vector<int32_t>& boxes, int32_t player);

    const Board& b_;
    uint32_t stateLimit_;
    size_t maxBoxes_;
    Walker walker_;
    std::vector<uint8_t> occ_, inside_;
    std::vector<int32_t> sortedBoxes_, component_, flood_, corralBoxes_, corralInside_;
    std::vector<uint32_t> reached_;
    uint32_t reachMark_ = 0;
    std::unordered_map<std::string, bool> known_;
    std::string key_;
    size_t knownBytes_ = 0;
};

}  // namespace sq::solver
