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

namespace sq::solver {

namespace {
bool OneWide(const Board& b, int32_t c) {
    const auto& nb = b.next[size_t(c)];
    return (nb[0] < 0 && nb[2] < 0) || (nb[1] < 0 && nb[3] < 0);
}
// Rooms holding more obstacles are not judged: the lone-obstacle test calls crowded rooms stuck that are not, and
// its cost grows with the obstacles squared.
constexpr int32_t kMostInRoom = 10;
constexpr size_t kMemoFirst = size_t(1) << 12, kMemoMost = size_t(1) << 20;
}  // namespace

RoomExits::RoomExits(const Board& b) : b_(b) {
    size_t n = b.cells.size();
    if (b.boxes.size() != b.goals.size()) return;
    roomOf_.assign(n, -1);
    std::vector<int32_t> stack;
    for (int32_t c = 0; c < int32_t(n); ++c) {
        if (roomOf_[size_t(c)] >= 0 || OneWide(b, c)) continue;
        int32_t room = int32_t(roomGoals_.size());
        roomGoals_.push_back(0);
        edge_.emplace_back();
        roomOf_[size_t(c)] = room;
        stack.assign(1, c);
        int32_t cells = 0;
        while (!stack.empty()) {
            int32_t x = stack.back();
            stack.pop_back();
            ++cells;
            roomGoals_.back() += b.isGoal[size_t(x)];
            for (int32_t nb : b.next[size_t(x)])
                if (nb >= 0 && !OneWide(b, nb) && roomOf_[size_t(nb)] < 0) {
                    roomOf_[size_t(nb)] = room;
                    stack.push_back(nb);
                }
        }
        if (cells > roomGoals_.back()) active_ = true;
    }
    if (!active_) return;
    for (int32_t c = 0; c < int32_t(n); ++c) {
        int32_t room = roomOf_[size_t(c)];
        if (room < 0) continue;
        for (int32_t nb : b.next[size_t(c)])
            if (nb >= 0 && OneWide(b, nb)) {
                edge_[size_t(room)].push_back(c);
                break;
            }
    }
    doorSteps_.assign(n, INT32_MAX);
    std::vector<int32_t> queue;
    for (const std::vector<int32_t>& edge : edge_)
        for (int32_t c : edge) doorSteps_[size_t(c)] = 0, queue.push_back(c);
    for (size_t head = 0; head < queue.size(); ++head)
        for (int32_t nb : b.next[size_t(queue[head])])
            if (nb >= 0 && roomOf_[size_t(nb)] >= 0 && doorSteps_[size_t(nb)] == INT32_MAX)
                doorSteps_[size_t(nb)] = doorSteps_[size_t(queue[head])] + 1, queue.push_back(nb);
    salt_.resize(n);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint64_t& s : salt_) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        s = x;
    }
    blocked_.assign(n, 0);
    areaStamp_.assign(n, 0);
    seen_.assign(n * 4, 0);
    memo_.assign(kMemoFirst, {0, 0});
}

size_t RoomExits::MemoryBytes() const {
    return memo_.capacity() * sizeof(memo_[0]) + seen_.capacity() * 4 + areaStamp_.capacity() * 4 +
           roomOf_.capacity() * 4 + doorSteps_.capacity() * 4 + salt_.capacity() * 8;
}

// The player's area with the lone obstacle on `box` and the room's others in blocked_: from `stand` (a room cell),
// or from outside (-1: the room is emptied by a player who comes in through its doors). Leaving the room by a door
// reaches every door, since the player may walk anywhere outside.
int32_t RoomExits::Area(int32_t room, int32_t stand, int32_t box) {
    if (++areaMark_ == 0) std::fill(areaStamp_.begin(), areaStamp_.end(), 0), areaMark_ = 1;
    outside_ = false;
    stack_.clear();
    int32_t smallest = INT32_MAX;
    auto enter = [&](int32_t c) {
        if (c == box || blocked_[size_t(c)] || areaStamp_[size_t(c)] == areaMark_) return;
        areaStamp_[size_t(c)] = areaMark_;
        stack_.push_back(c);
    };
    auto goOutside = [&] {
        if (outside_) return;
        outside_ = true;
        for (int32_t e : edge_[size_t(room)]) enter(e);
    };
    if (stand < 0) goOutside(); else enter(stand);
    while (!stack_.empty()) {
        int32_t c = stack_.back();
        stack_.pop_back();
        smallest = std::min(smallest, c);
        for (int32_t nb : b_.next[size_t(c)]) {
            if (nb < 0) continue;
            if (roomOf_[size_t(nb)] != room) goOutside(); else enter(nb);
        }
    }
    return outside_ ? -1 : smallest;
}

// Whether the obstacle on `box`, alone in the room but for blocked_, can be pushed out through a door to a cell
// from which a goal is still reachable.
bool RoomExits::CanLeave(int32_t room, int32_t box) {
    bool moves = false;  // most obstacles of a crowded room cannot move at all: no walk needed to tell
    for (int d = 0; d < 4 && !moves; ++d) {
        int32_t to = b_.next[size_t(box)][size_t(d)], from = b_.next[size_t(box)][size_t(Opposite(d))];
        moves = to >= 0 && from >= 0 && !blocked_[size_t(to)] && !b_.dead[size_t(to)] && !blocked_[size_t(from)];
    }
    if (!moves) return false;
    ++seenMark_;
    if (seenMark_ == 0) std::fill(seen_.begin(), seen_.end(), 0), seenMark_ = 1;
    states_.clear();
    states_.push_back({box, -1});
    // A state is the obstacle's cell and the cell the player pushed it from (-1 at the start: the player outside).
    for (size_t head = 0; head < states_.size(); ++head) {
        State st = states_[head];
        Area(room, st.stand, st.box);
        const bool outside = outside_;
        for (int d = 0; d < 4; ++d) {
            int32_t to = b_.next[size_t(st.box)][size_t(d)];
            int32_t from = b_.next[size_t(st.box)][size_t(Opposite(d))];
            if (to < 0 || from < 0 || blocked_[size_t(to)] || b_.dead[size_t(to)]) continue;
            if (roomOf_[size_t(from)] == room ? areaStamp_[size_t(from)] != areaMark_ : !outside) continue;
            if (roomOf_[size_t(to)] != room) return true;
            size_t key = size_t(to) * 4 + size_t(d);
            if (seen_[key] == seenMark_) continue;
            seen_[key] = seenMark_;
            states_.push_back({to, st.box});
        }
    }
    return false;
}

int32_t RoomExits::Shortfall(int32_t room, const std::vector<int32_t>& boxes, int32_t moved, int32_t at) {
    inRoom_.clear();
    uint64_t key = 1;
    for (int32_t c : boxes) {
        if (c == moved) c = at;
        if (roomOf_[size_t(c)] == room) inRoom_.push_back(c), key ^= salt_[size_t(c)];
    }
    int32_t need = int32_t(inRoom_.size()) - roomGoals_[size_t(room)];
    if (need <= 0 || int32_t(inRoom_.size()) > kMostInRoom) return 0;
    key |= 1;
    size_t mask = memo_.size() - 1, slot = size_t(key >> 20) & mask;
    while (memo_[slot].first != 0 && memo_[slot].first != key) slot = (slot + 1) & mask;
    if (memo_[slot].first == key) return memo_[slot].second;
    // Peel: any obstacle that can leave alone leaves; each one gone only frees the others, so the order changes only
    // the cost, and those nearest a door go first.
    std::sort(inRoom_.begin(), inRoom_.end(), [&](int32_t a, int32_t c) {
        return doorSteps_[size_t(a)] != doorSteps_[size_t(c)] ? doorSteps_[size_t(a)] < doorSteps_[size_t(c)] : a < c;
    });
    for (int32_t o : inRoom_) blocked_[size_t(o)] = 1;
    int32_t left = 0;
    for (bool progress = true; progress && left < need;) {
        progress = false;
        for (int32_t& o : inRoom_) {
            if (o < 0) continue;
            blocked_[size_t(o)] = 0;
            if (CanLeave(room, o)) {
                o = -1;
                ++left;
                progress = true;
                if (left >= need) break;
            } else {
                blocked_[size_t(o)] = 1;
            }
        }
    }
    for (int32_t o : inRoom_)
        if (o >= 0) blocked_[size_t(o)] = 0;
    const int32_t shortfall = std::min(need - left, 255);
    if (memoCount_ * 2 >= memo_.size()) {
        if (memo_.size() >= kMemoMost) {
            std::fill(memo_.begin(), memo_.end(), std::pair<uint64_t, uint8_t>{0, 0});
            memoCount_ = 0;
        } else {
            std::vector<std::pair<uint64_t, uint8_t>> old(memo_.size() * 2, {0, 0});
            old.swap(memo_);
            for (const auto& e : old) {
                if (e.first == 0) continue;
                size_t s = size_t(e.first >> 20) & (memo_.size() - 1);
                while (memo_[s].first != 0) s = (s + 1) & (memo_.size() - 1);
                memo_[s] = e;
            }
        }
        mask = memo_.size() - 1;
        slot = size_t(key >> 20) & mask;
        while (memo_[slot].first != 0) slot = (slot + 1) & mask;
    }
    memo_[slot] = {key, uint8_t(shortfall)};
    ++memoCount_;
    return shortfall;
}

bool RoomExits::Blocks(const std::vector<int32_t>& boxes, int32_t moved, int32_t at) {
    if (!active_ || moved < 0) return false;
    const int32_t rooms[2] = {roomOf_[size_t(moved)], roomOf_[size_t(at)]};
    for (int i = 0; i < 2; ++i) {
        int32_t room = rooms[i];
        if (room < 0 || (i == 1 && room == rooms[0])) continue;
        // Only a room the push turns from passing to failing: counting how many fewer can leave instead made
        // XSokoban 4 take 40 times the expansions.
        if (Shortfall(room, boxes, moved, at) > 0 && Shortfall(room, boxes, -1, -1) == 0) return true;
    }
    return false;
}

}  // namespace sq::solver
