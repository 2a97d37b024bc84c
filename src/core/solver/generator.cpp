// Level generator: random-walk rooms, backward pulls from the solved position, optimal solves for the score.
#include "core/solver/generator.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "core/solver/solver.h"
#include "core/solver/solver_board.h"

namespace sq {

bool ScoreLevel(const Level& level, LevelScore* score, uint64_t stateLimit) {
    SolverOptions options;
    options.timeLimitSeconds = 0;  // the state limit keeps the answer the same on every machine
    options.stateLimit = stateLimit;
    options.mode = SolveMode::OptimalMoves;
    SolveResult moves = Solve(level, options);
    if (moves.status != SolveStatus::Solved) return false;
    options.mode = SolveMode::OptimalPushes;
    SolveResult pushes = Solve(level, options);
    if (pushes.status != SolveStatus::Solved) return false;

    solver::Board board;
    solver::BuildBoard(level, &board);
    LevelScore s;
    s.moves = moves.moves;
    s.pushes = pushes.pushes;
    s.searchStates = moves.statesExpanded;
    s.deadCells = board.DeadCellCount();
    s.solution = moves.lurd;
    // Follow the obstacles through the solution to see which one each push moves.
    std::set<std::pair<int32_t, int32_t>> obstacles;
    Int2 player;
    for (const LevelEntity& e : level.entities) {
        if (e.type == LevelEntityType::Obstacle) obstacles.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Player) player = e.position;
    }
    std::pair<int32_t, int32_t> last{INT32_MIN, INT32_MIN};
    for (char c : moves.lurd) {
        char lower = char(c | 0x20);
        Int2 d = lower == 'l' ? Int2{-1, 0} : lower == 'r' ? Int2{1, 0} : lower == 'u' ? Int2{0, -1} : Int2{0, 1};
        player = player + d;
        if (c >= 'A' && c <= 'Z') {
            std::pair<int32_t, int32_t> from{player.x, player.y}, to{player.x + d.x, player.y + d.y};
            if (last.first != INT32_MIN && from != last) ++s.obstacleChanges;
            obstacles.erase(from);
            obstacles.insert(to);
            last = to;
        }
    }
    s.difficulty = s.pushes + 0.2 * s.moves + 2.0 * s.obstacleChanges + 3.0 * std::log2(1.0 + double(s.searchStates)) +
                   0.5 * s.deadCells;
    s.difficulty = std::round(s.difficulty * 10) / 10;
    *score = std::move(s);
    return true;
}

std::string DescribeScore(const LevelScore& s) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "moves %d, pushes %d, obstacle changes %d, search states %llu, dead cells %d, difficulty %.1f",
                  s.moves, s.pushes, s.obstacleChanges, static_cast<unsigned long long>(s.searchStates), s.deadCells,
                  s.difficulty);
    return buf;
}

namespace {

struct Room {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> floor;
    bool Floor(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h && floor[size_t(y * w + x)]; }
};

int32_t Uniform(std::mt19937_64& rng, int32_t n) { return int32_t(rng() % uint64_t(n)); }

// A random walk that carves corridors and now and then a 2 x 2 patch, so rooms get both space and pillars.
Room CarveRoom(std::mt19937_64& rng, int32_t w, int32_t h) {
    Room r{w, h, std::vector<uint8_t>(size_t(w * h), 0)};
    int32_t target = int32_t(double(w * h) * (0.5 + 0.22 * double(Uniform(rng, 1000)) / 1000.0));
    int32_t x = Uniform(rng, w), y = Uniform(rng, h), carved = 0, dir = Uniform(rng, 4);
    auto carve = [&](int32_t cx, int32_t cy) {
        if (cx < 0 || cy < 0 || cx >= w || cy >= h || r.floor[size_t(cy * w + cx)]) return;
        r.floor[size_t(cy * w + cx)] = 1;
        ++carved;
    };
    carve(x, y);
    for (int32_t step = 0; carved < target && step < w * h * 60; ++step) {
        if (Uniform(rng, 100) < 30) dir = Uniform(rng, 4);
        Int2 d = solver::kDirs[size_t(dir)];
        if (x + d.x < 0 || y + d.y < 0 || x + d.x >= w || y + d.y >= h) {
            dir = Uniform(rng, 4);
            continue;
        }
        x += d.x, y += d.y;
        carve(x, y);
        if (Uniform(rng, 100) < 12) carve(x + 1, y), carve(x, y + 1), carve(x + 1, y + 1);
    }
    return r;
}

struct Placement {
    std::vector<Int2> goals, boxes;
    Int2 player;
    int32_t displacement = 0;
};

// Starts from every obstacle on its goal and walks the player at random, pulling the obstacle behind it now and
// then: every pull undoes a push, so the result is solvable by construction.
Placement PullBack(std::mt19937_64& rng, const Room& room, const std::vector<Int2>& goals, Int2 player) {
    Placement p{goals, goals, player, 0};
    auto boxAt = [&](Int2 c) {
        for (size_t i = 0; i < p.boxes.size(); ++i)
            if (p.boxes[i] == c) return int32_t(i);
        return -1;
    };
    int32_t steps = int32_t(goals.size()) * 40 + Uniform(rng, int32_t(goals.size()) * 40 + 1);
    for (int32_t s = 0; s < steps; ++s) {
        Int2 d = solver::kDirs[size_t(Uniform(rng, 4))];
        Int2 t = p.player + d;
        if (!room.Floor(t.x, t.y) || boxAt(t) >= 0) continue;
        int32_t behind = boxAt(p.player - d);
        if (behind >= 0 && Uniform(rng, 100) < 65) p.boxes[size_t(behind)] = p.player;
        p.player = t;
    }
    for (size_t i = 0; i < goals.size(); ++i)
        p.displacement += std::abs(p.boxes[i].x - goals[i].x) + std::abs(p.boxes[i].y - goals[i].y);
    return p;
}

Level MakeLevel(const Room& room, const Placement& p) {
    Level level;
    for (int32_t y = 0; y < room.h; ++y)
        for (int32_t x = 0; x < room.w; ++x) {
            if (!room.Floor(x, y)) continue;
            bool goal = false;
            for (Int2 g : p.goals) goal = goal || g == Int2{x, y};
            level.entities.push_back({{x, y}, goal ? LevelEntityType::Goal : LevelEntityType::Tile});
        }
    level.entities.push_back({p.player, LevelEntityType::Player});
    std::vector<Int2> boxes = p.boxes;
    std::sort(boxes.begin(), boxes.end(), [](Int2 a, Int2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (Int2 b : boxes) level.entities.push_back({b, LevelEntityType::Obstacle});
    return level;
}

// Removes dead-end tiles that the solution never touches, repeatedly, so no corridor leads nowhere. The solution
// stays valid, so the level stays solvable; scores are taken afterwards.
Level TrimStubs(const Level& level, const std::string& solution) {
    std::set<std::pair<int32_t, int32_t>> floor, keep;
    Int2 player;
    for (const LevelEntity& e : level.entities) {
        if (IsFloor(e.type)) floor.insert({e.position.x, e.position.y});
        if (e.type != LevelEntityType::Tile) keep.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Player) player = e.position;
    }
    for (char c : solution) {
        char lower = char(c | 0x20);
        Int2 d = lower == 'l' ? Int2{-1, 0} : lower == 'r' ? Int2{1, 0} : lower == 'u' ? Int2{0, -1} : Int2{0, 1};
        player = player + d;
        keep.insert({player.x, player.y});
        if (c >= 'A' && c <= 'Z') keep.insert({player.x + d.x, player.y + d.y});
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = floor.begin(); it != floor.end();) {
            int32_t neighbours = 0;
            for (Int2 d : solver::kDirs) neighbours += floor.count({it->first + d.x, it->second + d.y}) ? 1 : 0;
            if (neighbours <= 1 && !keep.count(*it)) {
                it = floor.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    Level out;
    for (const LevelEntity& e : level.entities)
        if (!(e.type == LevelEntityType::Tile && !floor.count({e.position.x, e.position.y}))) out.entities.push_back(e);
    return out;
}

std::string BoardKey(const Level& level) {
    std::string key;
    for (const LevelEntity& e : level.entities)
        key += std::to_string(e.position.x) + "," + std::to_string(e.position.y) + ":" +
               std::to_string(int32_t(e.type)) + ";";
    return key;
}

}  // namespace

std::vector<GeneratedLevel> Generate(uint64_t seed, int32_t width, int32_t height, int32_t obstacles,
                                     int32_t count) {
    std::vector<GeneratedLevel> out;
    if (width < 3 || height < 3 || width > 64 || height > 64 || obstacles < 1 || count < 1) return out;
    if (obstacles * 4 + 2 > width * height) return out;
    std::mt19937_64 rng(seed);
    std::set<std::string> seen;
    // Each level is the hardest of a few solvable candidates, so the easy boards random rooms tend to give lose.
    constexpr size_t kCandidates = 8;
    std::vector<GeneratedLevel> pool;
    int32_t attempts = count * int32_t(kCandidates) * 6 + 20;  // bounded: large rooms often fail to score
    for (int32_t attempt = 0; attempt < attempts && int32_t(out.size()) < count; ++attempt) {
        Room room = CarveRoom(rng, width, height);
        std::vector<Int2> cells;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (room.Floor(x, y)) cells.push_back({x, y});
        if (int32_t(cells.size()) < obstacles * 3 + 2) continue;
        std::shuffle(cells.begin(), cells.end(), rng);
        std::vector<Int2> goals(cells.begin(), cells.begin() + obstacles);
        Int2 player = cells[size_t(obstacles)];
        // The most scattered of a few backward walks.
        Placement best;
        best.displacement = -1;
        for (int32_t k = 0; k < 6; ++k) {
            Placement p = PullBack(rng, room, goals, player);
            if (p.displacement > best.displacement) best = std::move(p);
        }
        Level level = MakeLevel(room, best);
        if (!seen.insert(BoardKey(level)).second) continue;
        LevelScore score;
        if (!ScoreLevel(level, &score, 500'000)) continue;
        level = TrimStubs(level, score.solution);
        if (!ScoreLevel(level, &score, 500'000)) continue;
        if (score.pushes < 2 * obstacles) continue;  // some obstacle barely matters
        GeneratedLevel g;
        g.level = std::move(level);
        g.score = std::move(score);
        pool.push_back(std::move(g));
        if (pool.size() < kCandidates && attempt + 1 < attempts) continue;
        size_t pick = 0;
        for (size_t i = 1; i < pool.size(); ++i)
            if (pool[i].score.difficulty > pool[pick].score.difficulty) pick = i;
        GeneratedLevel chosen = std::move(pool[pick]);
        pool.clear();
        chosen.level.title = "Generated " + std::to_string(seed) + "-" + std::to_string(out.size() + 1);
        chosen.level.solution = chosen.score.solution;
        chosen.level.par = chosen.score.moves;
        out.push_back(std::move(chosen));
    }
    return out;
}

}  // namespace sq
