// Lost patterns of two or three obstacles that fit in a 3 by 3 square of the grid, by a breadth-first search over the
// pattern's obstacles alone from every player area at once.
#include "core/solver/pattern_deadlock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace sq::solver {

PatternDeadlocks::PatternDeadlocks(const Board& board, Limits limits)
    : b_(board), limits_(limits), walker_(board.cells.size()), childWalker_(board.cells.size()), occ_(board.cells.size(), 0) {
    const int32_t n = board.FloorCount();
    std::vector<std::vector<Entry>> byCell(static_cast<size_t>(n));
    auto add = [&](const std::vector<int32_t>& cells) {
        ++patterns_;
        for (size_t i = 0; i < cells.size(); ++i) {
            Entry e{{-1, -1}};
            for (size_t j = 0, k = 0; j < cells.size(); ++j)
                if (j != i) e.other[k++] = cells[j];
            byCell[size_t(cells[i])].push_back(e);
        }
    };
    auto holdsLostPair = [&](const std::vector<int32_t>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            for (const Entry& e : byCell[size_t(cells[i])])
                if (e.other[1] < 0 && std::find(cells.begin(), cells.end(), e.other[0]) != cells.end()) return true;
        return false;
    };
    // Every pair, then every triple, of live cells that fit in a 3 by 3 square, each once: in ascending cells.
    std::vector<std::vector<int32_t>> later(static_cast<size_t>(n));  // live cells after c that fit in a square with it
    std::vector<int32_t> liveCells;
    for (int32_t c = 0; c < n; ++c)
        if (!board.dead[size_t(c)]) liveCells.push_back(c);
    auto fits = [&](const std::vector<int32_t>& cells) {
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (int32_t c : cells) {
            Int2 p = board.cells[size_t(c)];
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return x1 - x0 <= 2 && y1 - y0 <= 2;
    };
    for (int32_t a : liveCells)
        for (int32_t b : liveCells)
            if (b > a && fits({a, b})) later[size_t(a)].push_back(b);
    auto consider = [&](const std::vector<int32_t>& cells) {
        if (std::all_of(cells.begin(), cells.end(), [&](int32_t c) { return board.isGoal[size_t(c)] != 0; })) return;
        if (Lost(cells)) add(cells);
    };
    for (int32_t a : liveCells)
        for (int32_t b : later[size_t(a)]) consider({a, b});
    if (limits.maxObstacles >= 3)
        for (int32_t a : liveCells) {
            const std::vector<int32_t>& next = later[size_t(a)];
            for (size_t i = 0; i < next.size(); ++i)
                for (size_t j = i + 1; j < next.size(); ++j) {
                    std::vector<int32_t> cells{a, next[i], next[j]};
                    // The pair is found already, or one obstacle stands apart from the others.
                    if (!fits(cells) || !Touching(cells) || holdsLostPair(cells)) continue;
                    consider(cells);
                }
        }
    byCell_.assign(size_t(n) + 1, 0);
    for (int32_t c = 0; c < n; ++c) byCell_[size_t(c) + 1] = byCell_[size_t(c)] + uint32_t(byCell[size_t(c)].size());
    entries_.reserve(byCell_.back());
    for (const auto& list : byCell) entries_.insert(entries_.end(), list.begin(), list.end());
}

// Whether the cells form one group, side by side or corner to corner: an obstacle apart from the others is no
// part of what holds them.
bool PatternDeadlocks::Touching(const std::vector<int32_t>& cells) const {
    auto near = [&](int32_t a, int32_t b) {
        Int2 p = b_.cells[size_t(a)], q = b_.cells[size_t(b)];
        return std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1;
    };
    std::vector<uint8_t> in(cells.size(), 0);
    in[0] = 1;
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = 0; j < cells.size() && !in[i]; ++j)
                if (in[j] && near(cells[i], cells[j])) in[i] = 1, grew = true;
    }
    return std::all_of(in.begin(), in.end(), [](uint8_t v) { return v != 0; });
}

bool PatternDeadlocks::Lost(const std::vector<int32_t>& boxes) {
    std::vector<int32_t> sorted = boxes;
    std::sort(sorted.begin(), sorted.end());
    return Search(sorted);
}

bool PatternDeadlocks::Search(std::vector<int32_t> boxes) {
    const size_t k = boxes.size(), stride = k + 1;
    auto solved = [&](const int32_t* s) {
        return std::all_of(s, s + k, [&](int32_t c) { return b_.isGoal[size_t(c)] != 0; });
    };
    if (solved(boxes.data())) return false;
    // At most stateLimit states, so a plain scan finds the ones seen.
    std::vector<int32_t> states;
    auto seenBefore = [&](const int32_t* s) {
        for (size_t at = 0; at < states.size(); at += stride)
            if (std::equal(s, s + stride, &states[at])) return true;
        return false;
    };
    // Roots: the pattern with the player in each area of the floor around it that touches one of its obstacles
    // (from any other area nothing can be pushed).
    for (int32_t c : boxes) occ_[size_t(c)] = 1;
    std::vector<uint8_t> area(b_.cells.size(), 0);
    for (int32_t c : boxes)
        for (int32_t start : b_.next[size_t(c)]) {
            if (start < 0 || occ_[size_t(start)] || area[size_t(start)]) continue;
            int32_t smallest = walker_.Walk(b_, occ_.data(), start);
            for (int32_t r : walker_.Order()) area[size_t(r)] = 1;
            states.insert(states.end(), boxes.begin(), boxes.end());
            states.push_back(smallest);
        }
    for (int32_t c : boxes) occ_[size_t(c)] = 0;
    std::vector<int32_t> child(stride);
    bool lost = true;
    for (size_t head = 0; head * stride < states.size() && lost; ++head) {
        for (size_t i = 0; i < k; ++i) occ_[size_t(states[head * stride + i])] = 1;
        walker_.Walk(b_, occ_.data(), states[head * stride + k]);
        for (size_t i = 0; i < k && lost; ++i)
            for (int d = 0; d < 4 && lost; ++d) {
                const int32_t* s = &states[head * stride];
                int32_t box = s[i], to = b_.next[size_t(box)][size_t(d)], from = b_.next[size_t(box)][size_t(Opposite(d))];
                if (to < 0 || occ_[size_t(to)] || b_.dead[size_t(to)] || from < 0 || !walker_.Reached(from)) continue;
                child.assign(s, s + stride);
                child[i] = to;
                std::sort(child.begin(), child.begin() + ptrdiff_t(k));
                if (solved(child.data())) {
                    lost = false;
                    break;
                }
                occ_[size_t(box)] = 0;
                occ_[size_t(to)] = 1;
                child[k] = childWalker_.Reach(b_, occ_.data(), box);
                occ_[size_t(to)] = 0;
                occ_[size_t(box)] = 1;
                if (seenBefore(child.data())) continue;
                if (states.size() / stride >= limits_.stateLimit) {
                    lost = false;  // too big to tell
                    break;
                }
                states.insert(states.end(), child.begin(), child.end());
            }
        for (size_t i = 0; i < k; ++i) occ_[size_t(states[head * stride + i])] = 0;
    }
    return lost;
}

}  // namespace sq::solver
