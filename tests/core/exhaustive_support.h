// A plain exhaustive search over every position of a small board, written apart from the solver so that it can
// judge it, and a generator of small boards of many kinds (rooms, tunnels, walled-in goals, covered goals, several
// player areas, positions made by pulling back from a solved one).
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/level/level.h"

namespace sq::test {

// Every position reachable by pushes from the start, which of them can still be won, and the fewest pushes and
// moves to a win. Won the moment every goal holds an obstacle after a push; with no goal, the first push wins.
class Exhaustive {
public:
    struct Position {
        std::vector<int32_t> boxes;  // cell keys, ascending
        int32_t player;              // smallest cell key the player reaches
    };

    // moves: also find the fewest moves (a search over whole positions, the slow part).
    explicit Exhaustive(const Level& level, size_t positionLimit = 40000, bool moves = true) : moves_(moves) {
        int32_t minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
        for (const LevelEntity& e : level.entities) {
            minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
            minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
        }
        origin_ = {minX - 1, minY - 1};  // a border of no tile keeps every neighbour inside the grid
        w_ = maxX - minX + 3;
        h_ = maxY - minY + 3;
        floor_.assign(size_t(w_ * h_), 0);
        goal_.assign(size_t(w_ * h_), 0);
        std::vector<uint8_t> seen(size_t(w_ * h_), 0);
        for (const LevelEntity& e : level.entities) {
            if (!IsFloor(e.type)) continue;
            int32_t k = Key(e.position);
            if (seen[size_t(k)]) continue;  // the first floor entry of a cell decides
            seen[size_t(k)] = 1;
            floor_[size_t(k)] = 1;
            goal_[size_t(k)] = e.type == LevelEntityType::Goal;
            if (goal_[size_t(k)]) goals_.push_back(k);
        }
        std::vector<int32_t> boxes;
        for (const LevelEntity& e : level.entities) {
            if (e.type == LevelEntityType::Obstacle) boxes.push_back(Key(e.position));
            if (e.type == LevelEntityType::Player) startPlayer_ = Key(e.position);
        }
        std::sort(boxes.begin(), boxes.end());
        steps_ = {-1, -w_, 1, w_};
        Enumerate(boxes, positionLimit);
        if (complete_) Solve();
    }

    bool Complete() const { return complete_; }  // false: more positions than the limit, nothing else is known
    bool Solvable() const { return winnable_.empty() ? false : winnable_[0] != 0; }
    int32_t MinPushes() const { return minPushes_; }  // -1 when unsolvable
    int32_t MinMoves() const { return minMoves_; }
    size_t Count() const { return positions_.size(); }
    const Position& At(size_t i) const { return positions_[i]; }
    bool Winnable(size_t i) const { return winnable_[i] != 0; }
    // A position reached by a push that wins: nothing more to do there.
    bool Won(size_t i) const { return won_[i] != 0; }
    const std::vector<uint32_t>& Children(size_t i) const { return children_[i]; }
    // The index of the position with these obstacles and the player somewhere in the given cell's area; -1 if none.
    int64_t Find(std::vector<int32_t> boxes, int32_t playerCell) {
        std::sort(boxes.begin(), boxes.end());
        std::vector<uint8_t> occ(floor_.size(), 0);
        for (int32_t c : boxes) occ[size_t(c)] = 1;
        auto it = index_.find(KeyOf(boxes, Area(occ, playerCell)));
        return it == index_.end() ? -1 : int64_t(it->second);
    }
    Int2 CellOf(int32_t key) const { return {origin_.x + key % w_, origin_.y + key / w_}; }
    int32_t Key(Int2 c) const { return (c.y - origin_.y) * w_ + (c.x - origin_.x); }
    // The cells the player reaches in position i.
    std::vector<int32_t> Reach(size_t i) const {
        std::vector<uint8_t> occ(floor_.size(), 0);
        for (int32_t c : positions_[i].boxes) occ[size_t(c)] = 1;
        std::vector<int32_t> cells;
        Flood(occ, positions_[i].player, &cells);
        return cells;
    }

private:
    std::string KeyOf(const std::vector<int32_t>& boxes, int32_t player) const {
        std::string k(reinterpret_cast<const char*>(boxes.data()), boxes.size() * sizeof(int32_t));
        k.append(reinterpret_cast<const char*>(&player), sizeof player);
        return k;
    }
    int32_t Flood(const std::vector<uint8_t>& occ, int32_t start, std::vector<int32_t>* cells) const {
        cells->assign(1, start);
        std::vector<uint8_t> in(floor_.size(), 0);
        in[size_t(start)] = 1;
        int32_t smallest = start;
        for (size_t head = 0; head < cells->size(); ++head) {
            int32_t c = (*cells)[head];
            smallest = std::min(smallest, c);
            for (int32_t s : steps_) {
                int32_t n = c + s;
                if (!floor_[size_t(n)] || occ[size_t(n)] || in[size_t(n)]) continue;
                in[size_t(n)] = 1;
                cells->push_back(n);
            }
        }
        return smallest;
    }
    int32_t Area(const std::vector<uint8_t>& occ, int32_t start) const {
        std::vector<int32_t> cells;
        return Flood(occ, start, &cells);
    }
    bool AllCovered(const std::vector<int32_t>& boxes) const {
        for (int32_t g : goals_)
            if (!std::binary_search(boxes.begin(), boxes.end(), g)) return false;
        return true;
    }

    void Enumerate(const std::vector<int32_t>& startBoxes, size_t limit) {
        std::vector<uint8_t> occ(floor_.size(), 0);
        for (int32_t c : startBoxes) occ[size_t(c)] = 1;
        Add({startBoxes, Area(occ, startPlayer_)}, false);
        std::vector<int32_t> reach;
        for (size_t i = 0; i < positions_.size(); ++i) {
            if (positions_.size() > limit) {
                complete_ = false;
                return;
            }
            if (won_[i]) continue;
            Position p = positions_[i];
            std::fill(occ.begin(), occ.end(), 0);
            for (int32_t c : p.boxes) occ[size_t(c)] = 1;
            Flood(occ, p.player, &reach);
            std::vector<uint8_t> reached(floor_.size(), 0);
            for (int32_t c : reach) reached[size_t(c)] = 1;
            for (size_t k = 0; k < p.boxes.size(); ++k)
                for (int32_t s : steps_) {
                    int32_t box = p.boxes[k], to = box + s, from = box - s;
                    if (!floor_[size_t(to)] || occ[size_t(to)] || !reached[size_t(from)]) continue;
                    Position q = p;
                    q.boxes[k] = to;
                    std::sort(q.boxes.begin(), q.boxes.end());
                    occ[size_t(box)] = 0, occ[size_t(to)] = 1;
                    q.player = Area(occ, box);
                    occ[size_t(box)] = 1, occ[size_t(to)] = 0;
                    bool won = goals_.empty() || AllCovered(q.boxes);
                    uint32_t child = Add(q, won);
                    if (won) won_[child] = 1;  // reached by a push now, whatever reached it first
                    children_[i].push_back(child);
                }
        }
        complete_ = true;
    }
    uint32_t Add(const Position& p, bool won) {
        auto [it, isNew] = index_.try_emplace(KeyOf(p.boxes, p.player), uint32_t(positions_.size()));
        if (isNew) {
            positions_.push_back(p);
            children_.emplace_back();
            won_.push_back(won);
        }
        return it->second;
    }

    void Solve() {
        size_t n = positions_.size();
        std::vector<std::vector<uint32_t>> parents(n);
        for (size_t i = 0; i < n; ++i)
            for (uint32_t c : children_[i]) parents[c].push_back(uint32_t(i));
        winnable_.assign(n, 0);
        std::vector<uint32_t> queue;
        for (size_t i = 0; i < n; ++i)
            if (won_[i]) winnable_[i] = 1, queue.push_back(uint32_t(i));
        for (size_t head = 0; head < queue.size(); ++head)
            for (uint32_t p : parents[queue[head]])
                if (!winnable_[p]) winnable_[p] = 1, queue.push_back(p);
        if (!goals_.empty() && AllCovered(positions_[0].boxes)) {
            winnable_[0] = 1;  // solved before any push
            minPushes_ = minMoves_ = 0;
            return;
        }
        if (!winnable_[0]) return;
        // Fewest pushes: breadth first over the push graph.
        std::vector<int32_t> depth(n, -1);
        std::vector<uint32_t> layer{0};
        depth[0] = 0;
        for (size_t head = 0; head < layer.size() && minPushes_ < 0; ++head)
            for (uint32_t c : children_[layer[head]]) {
                if (depth[c] >= 0) continue;
                depth[c] = depth[layer[head]] + 1;
                if (won_[c]) {
                    minPushes_ = depth[c];
                    break;
                }
                layer.push_back(c);
            }
        if (!moves_) return;
        // Fewest moves: breadth first over (player cell, obstacles), one step each.
        std::unordered_map<std::string, int32_t> dist;
        std::deque<std::pair<std::vector<int32_t>, int32_t>> queue2;  // obstacles, player cell
        std::vector<int32_t> start = positions_[0].boxes;
        dist[KeyOf(start, startPlayer_)] = 0;
        queue2.push_back({start, startPlayer_});
        while (!queue2.empty() && minMoves_ < 0) {
            auto [boxes, player] = queue2.front();
            queue2.pop_front();
            int32_t d = dist[KeyOf(boxes, player)];
            for (int32_t s : steps_) {
                int32_t to = player + s;
                if (!floor_[size_t(to)]) continue;
                std::vector<int32_t> next = boxes;
                auto it = std::lower_bound(next.begin(), next.end(), to);
                bool push = it != next.end() && *it == to;
                if (push) {
                    int32_t beyond = to + s;
                    if (!floor_[size_t(beyond)] || std::binary_search(next.begin(), next.end(), beyond)) continue;
                    *it = beyond;
                    std::sort(next.begin(), next.end());
                    if (goals_.empty() || AllCovered(next)) {
                        minMoves_ = d + 1;
                        break;
                    }
                }
                if (dist.try_emplace(KeyOf(next, to), d + 1).second) queue2.push_back({std::move(next), to});
            }
        }
    }

    Int2 origin_;
    int32_t w_ = 0, h_ = 0, startPlayer_ = 0;
    std::vector<int32_t> steps_;
    std::vector<uint8_t> floor_, goal_;
    std::vector<int32_t> goals_;
    std::vector<Position> positions_;
    std::vector<std::vector<uint32_t>> children_;
    std::vector<uint8_t> won_, winnable_;
    std::unordered_map<std::string, uint32_t> index_;
    bool complete_ = false, moves_ = true;
    int32_t minPushes_ = -1, minMoves_ = -1;
};

// Small boards of several kinds from one seed. Each board is a level's entity list; the kind is in the title.
class BoardMaker {
public:
    explicit BoardMaker(uint32_t seed, bool big = false) : rng_(seed), big_(big) {}

    Level Next() {
        int kind = Int(0, 6);
        Level level;
        switch (kind) {
            case 0: level = Random(); break;
            case 1: level = Pulled(false); break;
            case 2: level = Pulled(true); break;
            case 3: level = Rooms(); break;
            case 4: level = Pulled(false, /*tunnels=*/true); break;
            case 5: level = GoalCorridor(); break;
            default: level = Regions(); break;
        }
        if (Int(0, 4) == 0) AddWalledInGoal(level);
        return level;
    }

    // A goal room behind a one-wide passage: a small block of goals, with a spare cell at times, that the
    // obstacles enter from their own room; the far goals must be filled first. Obstacles placed at random or
    // pulled back from the solved position.
    Level GoalRoom() {
        int rw = 3, rh = 2, aw = Int(2, 4), ah = Int(2, 3), passage = Int(1, 2);
        Grid g{aw + passage + rw, std::max(ah, rh), {}};
        g.cell.assign(size_t(g.w * g.h), '#');
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x) g.At(x, y) = ' ';
        int row = Int(0, std::min(ah, rh) - 1);
        for (int x = aw; x < aw + passage; ++x) g.At(x, row) = ' ';
        std::vector<std::pair<int, int>> room, home;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) room.push_back({aw + passage + x, y});
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x) home.push_back({x, y});
        // The goals deepest in the room, so that an obstacle comes in over a spare cell.
        std::shuffle(room.begin(), room.end(), rng_);
        std::stable_sort(room.begin(), room.end(), [](auto a, auto b) { return a.first > b.first; });
        std::shuffle(home.begin(), home.end(), rng_);
        int goals = Int(0, 3) == 0 ? 3 : 4;
        for (auto [x, y] : room) g.At(x, y) = ' ';
        for (int i = 0; i < goals; ++i) g.At(room[size_t(i)].first, room[size_t(i)].second) = '.';
        if (Chance(0.5)) {
            std::vector<std::pair<int, int>> box(home.begin(), home.begin() + std::min<int>(goals, int(home.size()) - 1));
            if (int(box.size()) < goals) return GoalRoom();
            return ToLevel(g, box, home[size_t(goals)], "goal room");
        }
        std::vector<std::pair<int, int>> box(room.begin(), room.begin() + goals);
        std::pair<int, int> player = home[0];
        auto occupied = [&](int x, int y) { return std::find(box.begin(), box.end(), std::make_pair(x, y)) != box.end(); };
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int i = 0, steps = Int(20, 160); i < steps; ++i) {
            int d = Int(0, 3);
            int nx = player.first + dx[d], ny = player.second + dy[d];
            if (!g.Floor(nx, ny) || occupied(nx, ny)) continue;
            int bx = player.first - dx[d], by = player.second - dy[d];
            if (occupied(bx, by) && Chance(0.7)) *std::find(box.begin(), box.end(), std::make_pair(bx, by)) = player;
            player = {nx, ny};
        }
        return ToLevel(g, box, player, "goal room, pulled");
    }

    // Many obstacles in a small room, pulled back a long way from the solved position (or, at times, dropped
    // anywhere): corrals and frozen groups beside the goals, obstacles on goals that must make way, and the
    // player walled into one of several areas.
    Level Crowded() {
        int boxes = Int(3, 5);
        Grid g = Room(Int(3, 5), Int(3, 4), 0.8 + 0.2 * Chance(0.5));
        KeepLargest(g);
        auto cells = FloorCells(g);
        if (int(cells.size()) < boxes + 3 || int(cells.size()) > (boxes == 5 ? 14 : 17)) return Crowded();
        std::shuffle(cells.begin(), cells.end(), rng_);
        for (int i = 0; i < boxes; ++i) g.At(cells[size_t(i)].first, cells[size_t(i)].second) = '.';
        if (Chance(0.25)) {
            std::shuffle(cells.begin(), cells.end(), rng_);
            std::vector<std::pair<int, int>> box(cells.begin(), cells.begin() + boxes);
            return ToLevel(g, box, cells[size_t(boxes)], "crowded");
        }
        std::vector<std::pair<int, int>> box(cells.begin(), cells.begin() + boxes);
        std::pair<int, int> player = cells[size_t(boxes)];
        auto occupied = [&](int x, int y) { return std::find(box.begin(), box.end(), std::make_pair(x, y)) != box.end(); };
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        for (int i = 0, steps = Int(10, 200); i < steps; ++i) {
            int d = Int(0, 3);
            int nx = player.first + dx[d], ny = player.second + dy[d];
            if (!g.Floor(nx, ny) || occupied(nx, ny)) continue;
            int bx = player.first - dx[d], by = player.second - dy[d];
            if (occupied(bx, by) && Chance(0.8)) *std::find(box.begin(), box.end(), std::make_pair(bx, by)) = player;
            player = {nx, ny};
        }
        return ToLevel(g, box, player, "crowded, pulled");
    }

private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

    struct Grid {
        int w = 0, h = 0;
        std::vector<char> cell;  // '#' wall, ' ' floor, '.' goal
        char& At(int x, int y) { return cell[size_t(y * w + x)]; }
        bool Floor(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && cell[size_t(y * w + x)] != '#'; }
    };

    Grid Room(int w, int h, double floorChance) {
        Grid g{w, h, std::vector<char>(size_t(w * h), '#')};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Chance(floorChance)) g.At(x, y) = ' ';
        return g;
    }
    std::vector<std::pair<int, int>> FloorCells(const Grid& g) {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                if (g.Floor(x, y)) out.push_back({x, y});
        return out;
    }
    // The largest connected floor area; the rest becomes wall.
    void KeepLargest(Grid& g) {
        std::vector<int> comp(g.cell.size(), -1);
        int best = -1, bestSize = 0, id = 0;
        for (auto [sx, sy] : FloorCells(g)) {
            if (comp[size_t(sy * g.w + sx)] >= 0) continue;
            std::vector<std::pair<int, int>> stack{{sx, sy}};
            comp[size_t(sy * g.w + sx)] = id;
            int size = 0;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                ++size;
                const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
                for (int d = 0; d < 4; ++d) {
                    int nx = x + dx[d], ny = y + dy[d];
                    if (!g.Floor(nx, ny) || comp[size_t(ny * g.w + nx)] >= 0) continue;
                    comp[size_t(ny * g.w + nx)] = id;
                    stack.push_back({nx, ny});
                }
            }
            if (size > bestSize) best = id, bestSize = size;
            ++id;
        }
        for (size_t i = 0; i < g.cell.size(); ++i)
            if (comp[i] != best) g.cell[i] = '#';
    }
    // A size fitting the obstacle count, so that the position count stays small.
    void SizeFor(int boxes, int* w, int* h) {
        if (big_) {
            *w = Int(5, 9);
            *h = Int(5, 9);
            return;
        }
        int area = boxes <= 2 ? Int(12, 42) : boxes == 3 ? Int(12, 30) : Int(10, 24);
        *w = Int(3, 8);
        *h = std::max(2, std::min(8, (area + *w - 1) / *w));
    }

    Level ToLevel(const Grid& g, const std::vector<std::pair<int, int>>& boxes, std::pair<int, int> player,
                  const char* title) {
        Level level;
        level.title = title;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                char c = g.cell[size_t(y * g.w + x)];
                if (c == '#') continue;
                level.entities.push_back({{x, y}, c == '.' ? LevelEntityType::Goal : LevelEntityType::Tile});
            }
        for (auto [x, y] : boxes) level.entities.push_back({{x, y}, LevelEntityType::Obstacle});
        level.entities.push_back({{player.first, player.second}, LevelEntityType::Player});
        return level;
    }

    // Goals, obstacles and the player anywhere on a random floor: mostly unsolvable boards.
    Level Random() {
        int boxes = Int(1, 5), w, h;
        SizeFor(boxes, &w, &h);
        Grid g = Room(w, h, 0.6 + 0.35 * Chance(0.5));
        if (Chance(0.7)) KeepLargest(g);
        auto cells = FloorCells(g);
        std::shuffle(cells.begin(), cells.end(), rng_);
        if (int(cells.size()) < boxes + 1) return Random();
        int goals = std::max(0, boxes - (Chance(0.15) ? 1 : 0) + (Chance(0.05) ? 1 : 0));
        goals = std::min(goals, int(cells.size()));
        for (int i = 0; i < goals; ++i) g.At(cells[size_t(i)].first, cells[size_t(i)].second) = '.';
        std::shuffle(cells.begin(), cells.end(), rng_);
        std::vector<std::pair<int, int>> box(cells.begin(), cells.begin() + boxes);
        return ToLevel(g, box, cells[size_t(boxes)], "random");
    }

    // A solved position pulled back by a random walk: solvable by construction, with obstacles still on goals
    // at times. surplus: one obstacle more than goals. tunnels: a narrow floor of one-cell corridors.
    Level Pulled(bool surplus, bool tunnels = false) {
        int boxes = big_ ? Int(3, 7) : Int(1, 5), w, h;
        SizeFor(boxes, &w, &h);
        Grid g = tunnels ? Room(w, h, 0.55) : Room(w, h, 0.7 + 0.25 * Chance(0.5));
        KeepLargest(g);
        auto cells = FloorCells(g);
        if (int(cells.size()) < boxes + 2) return Pulled(surplus, tunnels);
        std::shuffle(cells.begin(), cells.end(), rng_);
        int goals = surplus ? boxes - 1 : boxes;
        if (Chance(0.5)) {
            // Goals side by side, in the order a flood from one of them meets them: a goal room to fill in order.
            std::vector<std::pair<int, int>> cluster{cells[0]};
            for (size_t head = 0; head < cluster.size() && int(cluster.size()) < boxes + 1; ++head) {
                const int cx[4] = {-1, 1, 0, 0}, cy[4] = {0, 0, -1, 1};
                for (int d = 0; d < 4; ++d) {
                    std::pair<int, int> n{cluster[head].first + cx[d], cluster[head].second + cy[d]};
                    if (g.Floor(n.first, n.second) && std::find(cluster.begin(), cluster.end(), n) == cluster.end())
                        cluster.push_back(n);
                }
            }
            for (auto c : cluster) cells.erase(std::find(cells.begin(), cells.end(), c));
            cells.insert(cells.begin(), cluster.begin(), cluster.end());
        }
        for (int i = 0; i < goals; ++i) g.At(cells[size_t(i)].first, cells[size_t(i)].second) = '.';
        std::vector<std::pair<int, int>> box(cells.begin(), cells.begin() + boxes);
        std::pair<int, int> player = cells[size_t(boxes)];
        auto occupied = [&](int x, int y) { return std::find(box.begin(), box.end(), std::make_pair(x, y)) != box.end(); };
        const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
        int steps = Int(5, 80);
        for (int i = 0; i < steps; ++i) {
            int d = Int(0, 3);
            int nx = player.first + dx[d], ny = player.second + dy[d];
            if (!g.Floor(nx, ny) || occupied(nx, ny)) continue;
            // The obstacle behind the player follows when asked to.
            int bx = player.first - dx[d], by = player.second - dy[d];
            if (occupied(bx, by) && Chance(0.6))
                *std::find(box.begin(), box.end(), std::make_pair(bx, by)) = player;
            player = {nx, ny};
        }
        return ToLevel(g, box, player, surplus ? "pulled, one spare obstacle" : tunnels ? "pulled, tunnels" : "pulled");
    }

    // Two rooms joined by a tunnel: the obstacles start in one, the goals lie in the other.
    Level Rooms() {
        int boxes = Int(1, 3);
        int aw = Int(2, 3), ah = Int(2, 3), bw = Int(2, 3), bh = Int(2, 3), tunnel = Int(1, 3);
        Grid g{aw + tunnel + bw, std::max(ah, bh), {}};
        g.cell.assign(size_t(g.w * g.h), '#');
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x) g.At(x, y) = ' ';
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) g.At(aw + tunnel + x, y) = ' ';
        int row = Int(0, std::min(ah, bh) - 1);
        for (int x = aw; x < aw + tunnel; ++x) g.At(x, row) = ' ';
        std::vector<std::pair<int, int>> a, b;
        for (int y = 0; y < ah; ++y)
            for (int x = 0; x < aw; ++x) a.push_back({x, y});
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) b.push_back({aw + tunnel + x, y});
        std::shuffle(a.begin(), a.end(), rng_);
        std::shuffle(b.begin(), b.end(), rng_);
        if (int(a.size()) < boxes + 1 || int(b.size()) < boxes) return Rooms();
        for (int i = 0; i < boxes; ++i) g.At(b[size_t(i)].first, b[size_t(i)].second) = '.';
        std::vector<std::pair<int, int>> box(a.begin(), a.begin() + boxes);
        return ToLevel(g, box, a[size_t(boxes)], "rooms and a tunnel");
    }

    // A row of goals along the top of a room, walled off from it but for one or two doors: goal rooms whose
    // packing order is a guess, and whose doors the obstacles may need in a set order.
    Level GoalCorridor() {
        int boxes = Int(2, 4), w = Int(boxes + 1, 6), h = Int(3, 4);
        Grid g{w, h + 2, {}};
        g.cell.assign(size_t(g.w * g.h), '#');
        for (int y = 2; y < g.h; ++y)
            for (int x = 0; x < w; ++x)
                if (Chance(0.9)) g.At(x, y) = ' ';
        int start = Int(0, w - boxes);
        for (int x = start; x < start + boxes; ++x) g.At(x, 0) = '.';
        if (Chance(0.5) && start + boxes < w) g.At(start + boxes, 0) = ' ';
        int doors = Int(1, 2);
        for (int i = 0; i < doors; ++i) g.At(Int(start, std::min(w - 1, start + boxes)), 1) = ' ';
        KeepLargest(g);
        std::vector<std::pair<int, int>> room;
        for (int y = 2; y < g.h; ++y)
            for (int x = 0; x < w; ++x)
                if (g.Floor(x, y)) room.push_back({x, y});
        if (int(room.size()) < boxes + 1) return GoalCorridor();
        std::shuffle(room.begin(), room.end(), rng_);
        std::vector<std::pair<int, int>> box(room.begin(), room.begin() + boxes);
        for (int x = start; x < start + boxes; ++x)
            if (!g.Floor(x, 0)) return GoalCorridor();  // cut off from the room
        return ToLevel(g, box, room[size_t(boxes)], "goal corridor");
    }

    // Floor in separate pieces: the player may stand apart from the obstacles, or share a piece with some.
    Level Regions() {
        int boxes = Int(1, 4), w, h;
        SizeFor(boxes, &w, &h);
        Grid g = Room(w, h, 0.55);
        auto cells = FloorCells(g);
        if (int(cells.size()) < boxes + 1) return Regions();
        std::shuffle(cells.begin(), cells.end(), rng_);
        for (int i = 0; i < boxes; ++i) g.At(cells[size_t(i)].first, cells[size_t(i)].second) = '.';
        std::shuffle(cells.begin(), cells.end(), rng_);
        std::vector<std::pair<int, int>> box(cells.begin(), cells.begin() + boxes);
        return ToLevel(g, box, cells[size_t(boxes)], "several areas");
    }

    // A goal with its obstacle on it, walled in where nobody reaches it; sometimes in a pocket beside the board.
    void AddWalledInGoal(Level& level) {
        int32_t maxX = 0;
        for (const LevelEntity& e : level.entities) maxX = std::max(maxX, e.position.x);
        Int2 at{maxX + 2, Int(0, 2)};
        level.entities.push_back({at, LevelEntityType::Goal});
        level.entities.push_back({at, LevelEntityType::Obstacle});
        if (Chance(0.5)) {
            // A second covered goal beside it: two cells that only each other touch.
            Int2 next{at.x, at.y + 1};
            level.entities.push_back({next, LevelEntityType::Goal});
            level.entities.push_back({next, LevelEntityType::Obstacle});
        }
        level.title += ", walled-in goal";
    }

    std::mt19937 rng_;
    bool big_ = false;
};

}  // namespace sq::test
