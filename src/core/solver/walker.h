// Breadth-first walks of the player over free cells, for the solver and its deadlock checks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/solver/solver_board.h"

namespace sq::solver {

// Breadth-first walk over free cells; stamps avoid clearing between calls.
class Walker {
public:
    explicit Walker(size_t cells) : stamp_(cells, 0), dist_(cells, 0), from_(cells, 0), reach_(cells, 0) {
        queue_.reserve(cells);
    }

    // Returns the smallest reached cell index. kPaths false: no distances or paths, only Reached, Order and the
    // smallest cell.
    template <bool kPaths = true>
    int32_t Walk(const Board& b, const uint8_t* occupied, int32_t start) {
        ++mark_;
        queue_.clear();
        stamp_[size_t(start)] = mark_;
        dist_[size_t(start)] = 0;
        queue_.push_back(start);
        int32_t smallest = start;
        for (size_t head = 0; head < queue_.size(); ++head) {
            int32_t c = queue_[head];
            smallest = std::min(smallest, c);
            for (int d = 0; d < 4; ++d) {
                int32_t n = b.next[size_t(c)][size_t(d)];
                if (n < 0 || occupied[n] || stamp_[size_t(n)] == mark_) continue;
                stamp_[size_t(n)] = mark_;
                if constexpr (kPaths) {
                    dist_[size_t(n)] = dist_[size_t(c)] + 1;
                    from_[size_t(n)] = uint8_t(d);
                }
                queue_.push_back(n);
            }
        }
        reachedCount_ = queue_.size();
        return smallest;
    }
    // Like Walk without distances or paths: only Reached and the smallest cell, for naming a child's region.
    int32_t Reach(const Board& b, const uint8_t* occupied, int32_t start) {
        ++mark_;
        uint32_t* stamp = stamp_.data();
        int32_t* queue = reach_.data();
        size_t tail = 0;
        stamp[start] = mark_;
        queue[tail++] = start;
        int32_t smallest = start;
        for (size_t head = 0; head < tail; ++head) {
            int32_t c = queue[head];
            smallest = std::min(smallest, c);
            for (int32_t n : b.next[size_t(c)]) {
                if (n < 0 || occupied[n] || stamp[n] == mark_) continue;
                stamp[n] = mark_;
                queue[tail++] = n;
            }
        }
        reachedCount_ = tail;
        return smallest;
    }
    // Which of targets (a bit each) the player reaches from start; stops as soon as it has them all.
    uint32_t ReachTargets(const Board& b, const uint8_t* occupied, int32_t start, const int32_t* targets, int count) {
        ++mark_;
        uint32_t* stamp = stamp_.data();
        int32_t* queue = reach_.data();
        uint32_t found = 0, all = (1u << count) - 1;
        size_t tail = 0;
        stamp[start] = mark_;
        queue[tail++] = start;
        for (size_t head = 0; head < tail; ++head) {
            int32_t c = queue[head];
            for (int i = 0; i < count; ++i)
                if (targets[i] == c) found |= 1u << i;
            if (found == all) break;
            for (int32_t n : b.next[size_t(c)]) {
                if (n < 0 || occupied[n] || stamp[n] == mark_) continue;
                stamp[n] = mark_;
                queue[tail++] = n;
            }
        }
        return found;
    }
    bool Reached(int32_t c) const { return stamp_[size_t(c)] == mark_; }
    size_t ReachedCount() const { return reachedCount_; }  // cells reached by the last Walk or Reach
    uint32_t Distance(int32_t c) const { return dist_[size_t(c)]; }
    // Walk letters from the last start to c (which must be reached).
    std::string PathTo(const Board& b, int32_t c) const {
        std::string path;
        while (dist_[size_t(c)] > 0) {
            int d = from_[size_t(c)];
            path.push_back(kWalkLetters[d]);
            c = b.next[size_t(c)][size_t(Opposite(d))];
        }
        std::reverse(path.begin(), path.end());
        return path;
    }
    const std::vector<int32_t>& Order() const { return queue_; }

private:
    uint32_t mark_ = 0;
    size_t reachedCount_ = 0;
    std::vector<uint32_t> stamp_, dist_;
    std::vector<uint8_t> from_;
    std::vector<int32_t> queue_, reach_;
};

// Whether the free neighbours of c (tiles with occupied 0) stay joined with c itself filled, through the eight cells
// around it: true proves it, false may still mean joined further away. Lets a search keep a walk over a push that
// fills a cell instead of walking again.
inline bool JoinedAround(const Board& b, const uint8_t* occupied, int32_t c) {
    // Clockwise from above: up, up-right, right, down-right, down, down-left, left, up-left (sides even).
    constexpr int kSides[4] = {1, 2, 3, 0};
    const std::array<int32_t, 4>& next = b.next[size_t(c)];
    bool free[8];
    for (int i = 0; i < 4; ++i) {
        const int d = kSides[i], e = kSides[(i + 1) & 3];
        const int32_t side = next[size_t(d)], following = next[size_t(e)];
        const int32_t corner = side >= 0 ? b.next[size_t(side)][size_t(e)]
                               : following >= 0 ? b.next[size_t(following)][size_t(d)] : -1;
        free[2 * i] = side >= 0 && !occupied[side];
        free[2 * i + 1] = corner >= 0 && !occupied[corner];
    }
    int start = 0;
    while (start < 8 && free[start]) ++start;
    if (start == 8) return true;
    // Runs of free cells around the ring, counted from a filled one; joined when at most one holds a side.
    int runs = 0;
    bool side = false;
    for (int k = 1; k <= 8; ++k) {
        const int i = (start + k) & 7;
        if (free[i]) {
            side = side || (i & 1) == 0;
        } else {
            runs += side ? 1 : 0;
            side = false;
        }
    }
    return runs <= 1;
}

// The moves of a line of pushes (obstacle cell << 2 | direction) played from the board's start: each walk to the
// cell behind the obstacle, then the push.
inline std::string MovesOfPushes(const Board& b, Walker& walker, const std::vector<uint32_t>& pushes) {
    std::vector<uint8_t> occ(size_t(b.FloorCount()), 0);
    for (int32_t c : b.boxes) occ[size_t(c)] = 1;
    int32_t player = b.player;
    std::string lurd;
    for (uint32_t p : pushes) {
        const int32_t box = int32_t(p >> 2);
        const int d = int(p & 3);
        walker.Walk(b, occ.data(), player);
        lurd += walker.PathTo(b, b.next[size_t(box)][size_t(Opposite(d))]);
        lurd += kPushLetters[d];
        occ[size_t(box)] = 0;
        occ[size_t(b.next[size_t(box)][size_t(d)])] = 1;
        player = box;
    }
    return lurd;
}

}  // namespace sq::solver
