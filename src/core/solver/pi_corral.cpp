// PI-corrals: the unreached areas around each obstacle, and whether their fence can only be pushed inwards.
#include "core/solver/pi_corral.h"

#include <algorithm>

namespace sq::solver {

// Floods the unreached cells around each obstacle, tests that area's fence, and keeps the
// unfinished area that qualifies with the fewest pushes. The walk must be over the same occupied
// cells. The labels stay in component_ for InCorral until the next call resets them.
int32_t PiCorrals::Find(const uint8_t* occupied, const std::vector<int32_t>& boxes, const Walker& reach) {
    component_.assign(b_.cells.size(), -1);
    int32_t best = -1, bestPushes = 1 << 30, id = 0;
    for (int32_t seed : boxes) {
        // An earlier flood may have taken in this obstacle, and its area needs testing only once.
        if (component_[size_t(seed)] >= 0) continue;
        // Flood the unreached cells (obstacles included) around this obstacle.
        flood_.clear();
        flood_.push_back(seed);
        component_[size_t(seed)] = id;
        for (size_t head = 0; head < flood_.size(); ++head) {
            int32_t c = flood_[head];
            for (int d = 0; d < 4; ++d) {
                int32_t nb = b_.next[size_t(c)][size_t(d)];
                if (nb < 0 || component_[size_t(nb)] >= 0 || reach.Reached(nb)) continue;
                component_[size_t(nb)] = id;
                flood_.push_back(nb);
            }
        }
        bool done = true, pi = true;
        int32_t pushes = 0;
        for (int32_t c : flood_) {
            bool box = occupied[c] != 0;
            // Finished needs obstacles and goals to coincide on every cell of the area, so a
            // single bare goal inside keeps it unfinished.
            if (box != (b_.isGoal[size_t(c)] != 0)) done = false;
            if (!box) continue;
            bool fence = false;
            for (int d = 0; d < 4; ++d) {
                int32_t nb = b_.next[size_t(c)][size_t(d)];
                if (nb >= 0 && reach.Reached(nb)) fence = true;
            }
            for (int d = 0; d < 4 && pi && fence; ++d) {
                int32_t to = b_.next[size_t(c)][size_t(d)];
                int32_t from = b_.next[size_t(c)][size_t(Opposite(d))];
                if (to < 0 || occupied[to] || b_.dead[size_t(to)]) continue;  // dead pushes are never made
                // The flood labelled every unreached neighbour of c, so a target without this id
                // is a cell the player reaches.
                bool into = component_[size_t(to)] == id;
                bool canPush = from >= 0 && reach.Reached(from);
                if (canPush && !into) pi = false;                                       // leaves it open
                // An empty unreached cell behind the obstacle lies in this same area and does not
                // disqualify it.
                if (!canPush && into && from >= 0 && occupied[from] != 0) pi = false;  // blocked for now
                if (canPush && into) ++pushes;
            }
        }
        // Ties keep the earlier area: with 3, 1 and 1 pushes, the second wins.
        if (pi && !done && pushes < bestPushes) best = id, bestPushes = pushes;
        ++id;
    }
    // Zero is the lowest count possible, so one unfinished area without a push decides the result
    // whatever the others offer.
    if (best >= 0 && bestPushes == 0) return kDead;
    return best;
}

}  // namespace sq::solver
