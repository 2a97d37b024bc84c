// Corral deadlocks by a breadth-first search over the corral's obstacles alone, remembered per corral.
#include "core/solver/corral_deadlock.h"

#include <algorithm>
#include <unordered_set>

namespace sq::solver {

// Splits the part of the board the player cannot reach into corrals and tests each small one for
// deadlock. AnyDead floods out from the obstacles to form the corrals, IsDead looks each one up in
// known_ or has Search settle it, and Search tries pushes breadth first with only the corral's
// obstacles on the board. The scratch array occ_ is passed between them: IsDead fills it, Search
// clears it and puts it back, IsDead empties it again. A corral counts as dead only when the
// search runs dry, so every early exit answers false.
CorralDeadlocks::CorralDeadlocks(const Board& board, uint32_t stateLimit, size_t maxBoxes)
    : b_(board), stateLimit_(stateLimit), maxBoxes_(maxBoxes), walker_(board.cells.size()),
      occ_(board.cells.size(), 0), inside_(board.cells.size(), 0) {}

bool CorralDeadlocks::AnyDead(const uint8_t* occupied, const std::vector<int32_t>& boxes,
                              const std::vector<int32_t>& reached) {
    size_t n = b_.cells.size();
    if (reached_.size() != n) reached_.assign(n, 0), component_.assign(n, -1);
    // A new mark makes the stamps of earlier calls stale, so reached_ needs no clearing.
    ++reachMark_;
    // The smallest reached cell stands for the whole area, so the remembered answer is found again
    // wherever in it the player is.
    int32_t player = reached.empty() ? 0 : reached[0];
    for (int32_t c : reached) reached_[size_t(c)] = reachMark_, player = std::min(player, c);
    std::fill(component_.begin(), component_.end(), -1);
    int32_t id = 0;
    for (int32_t seed : boxes) {
        if (component_[size_t(seed)] >= 0) continue;
        // The unreached cells (obstacles included) around this obstacle.
        flood_.assign(1, seed);
        component_[size_t(seed)] = id;
        for (size_t head = 0; head < flood_.size(); ++head)
            for (int32_t nb : b_.next[size_t(flood_[head])]) {
                // Obstacles do not stop the flood, only reached cells do, so touching obstacles
                // and the unreached cells beyond them end up in one corral.
                if (nb < 0 || component_[size_t(nb)] >= 0 || reached_[size_t(nb)] == reachMark_) continue;
                component_[size_t(nb)] = id;
                flood_.push_back(nb);
            }
        ++id;
        corralBoxes_.clear();
        corralInside_.clear();
        bool done = true;
        for (int32_t c : flood_) {
            bool box = occupied[c] != 0;
            // One obstacle off a goal or one empty goal is enough to leave the corral unfinished.
            if (box != (b_.isGoal[size_t(c)] != 0)) done = false;
            (box ? corralBoxes_ : corralInside_).push_back(c);
        }
        if (done || corralInside_.empty() || corralBoxes_.size() > maxBoxes_) continue;
        if (IsDead(corralBoxes_, corralInside_, player)) return true;
    }
    return false;
}

bool CorralDeadlocks::IsDead(const std::vector<int32_t>& boxes, const std::vector<int32_t>& inside, int32_t player) {
    // The obstacles, the inside and one cell of the player's area fix the answer: with only these obstacles on the
    // board the player's area is the one around that cell.
    sortedBoxes_.assign(boxes.begin(), boxes.end());
    std::sort(sortedBoxes_.begin(), sortedBoxes_.end());
    key_.clear();
    auto put = [&](int32_t v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (int32_t c : sortedBoxes_) put(c);
    // Cells are never negative, so -1 keeps the lists apart: obstacles 1 2 with inside 3 cannot
    // share a key with obstacle 1 and inside 2 3.
    put(-1);
    for (int32_t c : inside) put(c);  // in flood order, which the obstacles and the seed fix
    put(-1);
    put(player);
    if (auto it = known_.find(key_); it != known_.end()) return it->second;
    std::string key = key_;
    for (int32_t c : boxes) occ_[size_t(c)] = 1;
    walker_.Walk(b_, occ_.data(), player);
    bool open = std::any_of(inside.begin(), inside.end(), [&](int32_t c) { return walker_.Reached(c); });
    bool dead = false;
    // If the player walks in once the other obstacles are gone, the fence depends on them and
    // nothing is proven.
    if (!open) {
        for (int32_t c : inside) inside_[size_t(c)] = 1;
        dead = Search(sortedBoxes_, player);
        for (int32_t c : inside) inside_[size_t(c)] = 0;
    }
    for (int32_t c : boxes) occ_[size_t(c)] = 0;
    knownBytes_ += key.size() + 64;  // the key and the map node around it, roughly
    known_.emplace(std::move(key), dead);
    return dead;
}

// occ_ holds the root's obstacles on entry and on return.
bool CorralDeadlocks::Search(const std::vector<int32_t>& boxes, int32_t player) {
    const size_t k = boxes.size(), stride = k + 1;
    std::vector<int32_t> states(boxes.begin(), boxes.end());
    std::unordered_set<std::string> seen;
    auto keyOf = [&](const int32_t* s) {
        return std::string(reinterpret_cast<const char*>(s), stride * sizeof(int32_t));
    };
    for (int32_t c : boxes) occ_[size_t(c)] = 0;
    std::vector<int32_t> child(stride);
    std::vector<std::pair<size_t, int>> pushes;
    bool dead = true;
    states.push_back(player);
    // Positions lie end to end in states, k obstacle cells and then the player: with k = 2,
    // position 3 starts at index 9.
    for (size_t head = 0; head * stride < states.size() && dead; ++head) {
        const int32_t* s = &states[head * stride];
        for (size_t i = 0; i < k; ++i) occ_[size_t(s[i])] = 1;
        int32_t area = walker_.Walk(b_, occ_.data(), s[k]);
        bool open = false;
        for (int32_t c : walker_.Order()) open = open || inside_[size_t(c)];
        bool solved = std::all_of(s, s + k, [&](int32_t c) { return b_.isGoal[size_t(c)] != 0; });
        if (head == 0) {
            child.assign(s, s + k);
            child.push_back(area);
            seen.insert(keyOf(child.data()));
        }
        // One position that lets the player in or has every obstacle on a goal refutes the
        // deadlock and ends the search.
        if (open || solved) {
            dead = false;
        } else {
            // The pushes are listed first because walking each child overwrites the reached cells
            // that decide which pushes are possible.
            pushes.clear();
            for (size_t i = 0; i < k; ++i)
                for (int d = 0; d < 4; ++d) {
                    int32_t to = b_.next[size_t(s[i])][size_t(d)], from = b_.next[size_t(s[i])][size_t(Opposite(d))];
                    if (to < 0 || occ_[size_t(to)] || b_.dead[size_t(to)] || from < 0 || !walker_.Reached(from))
                        continue;
                    pushes.push_back({i, d});
                }
            for (auto [i, d] : pushes) {
                s = &states[head * stride];  // states may have grown
                int32_t box = s[i], to = b_.next[size_t(box)][size_t(d)];
                child.assign(s, s + k);
                child[i] = to;
                // Sorting makes obstacles interchangeable: 5 and 9 with 5 pushed to 12 is stored
                // as 9 12, whichever obstacle got there.
                std::sort(child.begin(), child.end());
                occ_[size_t(box)] = 0;
                occ_[size_t(to)] = 1;
                // After the push the player stands where the obstacle was, and the walk from there
                // gives the cell that names the area.
                child.push_back(walker_.Walk(b_, occ_.data(), box));
                occ_[size_t(to)] = 0;
                occ_[size_t(box)] = 1;
                if (!seen.insert(keyOf(child.data())).second) continue;
                // The root counts too, so with a limit of 100 the 101st distinct position gives
                // up.
                if (seen.size() > stateLimit_) {
                    dead = false;  // too big to tell
                    break;
                }
                states.insert(states.end(), child.begin(), child.end());
            }
        }
        s = &states[head * stride];
        for (size_t i = 0; i < k; ++i) occ_[size_t(s[i])] = 0;
    }
    for (int32_t c : boxes) occ_[size_t(c)] = 1;
    return dead;
}

}  // namespace sq::solver
