// Retrograde packing order: the goals emptied round by round from the solved position by lone-obstacle pulls.
#include "core/solver/packing_order.h"

#include <algorithm>

namespace sq::solver {

namespace {

// Cells reached by the player from start over cells where blocked is 0; returns the smallest as the area's name.
int32_t Flood(const Board& b, const std::vector<uint8_t>& blocked, int32_t start, std::vector<int32_t>& stack,
              std::vector<uint32_t>& stamp, uint32_t mark) {
    int32_t smallest = start;
    stack.assign(1, start);
    stamp[size_t(start)] = mark;
    while (!stack.empty()) {
        int32_t c = stack.back();
        stack.pop_back();
        smallest = std::min(smallest, c);
        for (int d = 0; d < 4; ++d) {
            int32_t n = b.next[size_t(c)][size_t(d)];
            if (n < 0 || blocked[size_t(n)] || stamp[size_t(n)] == mark) continue;
            stamp[size_t(n)] = mark;
            stack.push_back(n);
        }
    }
    return smallest;
}

// Ranks for obstacles standing on every cell of `targets`: rounds of obstacles that can be pulled off the set with
// the others in place, to a cell where exitOk holds.
std::vector<int32_t> RetrogradeRanks(const Board& b, const std::vector<int32_t>& targets,
                                     const std::vector<uint8_t>& exitOk) {
    size_t n = b.cells.size(), count = targets.size();
    std::vector<int32_t> rank(count, 0);
    if (count < 2 || n > 512) return rank;  // the searches grow with tiles squared
    std::vector<uint8_t> inSet(n, 0), blocked(n, 0);
    for (int32_t t : targets) inSet[size_t(t)] = blocked[size_t(t)] = 1;
    std::vector<int32_t> layer(count, -1), stack;
    std::vector<uint32_t> stamp(n, 0), childStamp(n, 0);
    uint32_t mark = 0;
    std::vector<uint8_t> seen;  // obstacle * n + player area
    std::vector<std::pair<int32_t, int32_t>> states;
    // Whether the obstacle on t can leave the set; blocked[t] is 0 on entry and 1 again on return.
    auto leaves = [&](int32_t t) {
        seen.assign(n * n, 0);
        states.clear();
        blocked[size_t(t)] = 1;
        for (int d = 0; d < 4; ++d) {
            int32_t p = b.next[size_t(t)][size_t(d)];
            if (p < 0 || blocked[size_t(p)]) continue;
            int32_t area = Flood(b, blocked, p, stack, stamp, ++mark);
            if (!seen[size_t(t) * n + size_t(area)]) seen[size_t(t) * n + size_t(area)] = 1, states.push_back({t, area});
        }
        bool out = false;
        for (size_t head = 0; head < states.size() && !out; ++head) {
            auto [box, area] = states[head];
            blocked[size_t(box)] = 1;
            Flood(b, blocked, area, stack, stamp, ++mark);
            uint32_t reach = mark;
            for (int d = 0; d < 4 && !out; ++d) {
                // The player at p steps on to q and the obstacle follows to p.
                int32_t p = b.next[size_t(box)][size_t(d)];
                if (p < 0 || blocked[size_t(p)] || stamp[size_t(p)] != reach) continue;
                int32_t q = b.next[size_t(p)][size_t(d)];
                if (q < 0 || blocked[size_t(q)]) continue;
                if (!inSet[size_t(p)] && exitOk[size_t(p)]) {
                    out = true;
                    break;
                }
                blocked[size_t(box)] = 0;
                blocked[size_t(p)] = 1;
                int32_t next = Flood(b, blocked, q, stack, childStamp, ++mark);  // apart from this state's area
                blocked[size_t(p)] = 0;
                blocked[size_t(box)] = 1;
                size_t key = size_t(p) * n + size_t(next);
                if (!seen[key]) seen[key] = 1, states.push_back({p, next});
            }
            blocked[size_t(box)] = 0;
        }
        blocked[size_t(t)] = 1;
        return out;
    };

    int32_t rounds = 0;
    std::vector<int32_t> leaving;
    for (;;) {
        leaving.clear();
        for (size_t i = 0; i < count; ++i) {
            if (layer[i] >= 0) continue;
            blocked[size_t(targets[i])] = 0;
            if (leaves(targets[i])) leaving.push_back(int32_t(i));
        }
        if (leaving.empty()) break;
        for (int32_t i : leaving) {
            layer[size_t(i)] = rounds;
            blocked[size_t(targets[size_t(i)])] = 0;
        }
        ++rounds;
    }
    for (size_t i = 0; i < count; ++i) rank[i] = layer[i] < 0 ? 0 : rounds - 1 - layer[i];
    return rank;
}

}  // namespace

std::vector<int32_t> PackingRanks(const Board& b) {
    // Cells some start obstacle can be pushed to on its own: a goal's obstacle must come from one of them.
    std::vector<uint8_t> fromStart(b.cells.size(), 0);
    std::vector<int32_t> queue;
    for (int32_t s : b.boxes) {
        if (fromStart[size_t(s)]) continue;
        fromStart[size_t(s)] = 1;
        queue.assign(1, s);
        for (size_t head = 0; head < queue.size(); ++head) {
            int32_t c = queue[head];
            for (int d = 0; d < 4; ++d) {
                int32_t to = b.next[size_t(c)][size_t(d)], from = b.next[size_t(c)][size_t(Opposite(d))];
                if (to < 0 || from < 0 || fromStart[size_t(to)]) continue;
                fromStart[size_t(to)] = 1;
                queue.push_back(to);
            }
        }
    }
    return RetrogradeRanks(b, b.goals, fromStart);
}

}  // namespace sq::solver
