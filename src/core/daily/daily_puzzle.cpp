// The daily puzzle's generator: a carved room, obstacles pulled back from their goals, an optimal solve.
#include "core/daily/daily_puzzle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/level/board_text.h"
#include "core/rules/board_state.h"
#include "core/rules/lurd.h"
#include "core/solver/generator.h"
#include "core/solver/solver.h"

namespace sq {

namespace {

// Rooms grow and obstacles are added through the week; the par bands keep each day's boards apart.
constexpr std::array<DailyDifficulty, 7> kDifficulties = {{
    {1, "gentle", 5, 5, 2, 8, 20},
    {2, "easy", 6, 5, 2, 12, 26},
    {3, "steady", 6, 6, 3, 16, 32},
    {4, "tricky", 7, 6, 3, 20, 40},
    {5, "hard", 7, 7, 3, 24, 48},
    {6, "harder", 7, 7, 4, 28, 56},
    {7, "fiendish", 8, 7, 4, 32, 70},
}};

constexpr Int2 kSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

struct Room {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> floor;
    bool Floor(Int2 c) const { return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h && floor[size_t(c.y * w + c.x)]; }
};

// A random walk that carves corridors and now and then a 2 x 2 patch, so rooms get both space and pillars.
Room CarveRoom(GeneratorRandom& rng, int32_t w, int32_t h) {
    Room r{w, h, std::vector<uint8_t>(size_t(w * h), 0)};
    const int32_t target = w * h * (550 + rng.Below(200)) / 1000;
    Int2 at{rng.Below(w), rng.Below(h)};
    int32_t carved = 0, dir = rng.Below(4);
    auto carve = [&](Int2 c) {
        if (c.x < 0 || c.y < 0 || c.x >= w || c.y >= h || r.floor[size_t(c.y * w + c.x)]) return;
        r.floor[size_t(c.y * w + c.x)] = 1;
        ++carved;
    };
    carve(at);
    for (int32_t step = 0; carved < target && step < w * h * 60; ++step) {
        if (rng.Below(100) < 30) dir = rng.Below(4);
        const Int2 next = at + kSteps[dir];
        if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h) {
            dir = rng.Below(4);
            continue;
        }
        at = next;
        carve(at);
        if (rng.Below(100) < 14) carve(at + Int2{1, 0}), carve(at + Int2{0, 1}), carve(at + Int2{1, 1});
    }
    return r;
}

struct Placement {
    std::vector<Int2> goals, boxes;
    Int2 player;
    int32_t displacement = 0;
};

// From every obstacle on its goal, the player walks at random and now and then pulls the obstacle behind it:
// each pull undoes a push, so the board is solvable by construction.
Placement PullBack(GeneratorRandom& rng, const Room& room, const std::vector<Int2>& goals, Int2 player) {
    Placement p{goals, goals, player, 0};
    auto boxAt = [&](Int2 c) {
        for (size_t i = 0; i < p.boxes.size(); ++i)
            if (p.boxes[i] == c) return int32_t(i);
        return -1;
    };
    const int32_t n = int32_t(goals.size());
    const int32_t steps = n * 50 + rng.Below(n * 50 + 1);
    for (int32_t s = 0; s < steps; ++s) {
        const Int2 d = kSteps[rng.Below(4)];
        const Int2 t = p.player + d;
        if (!room.Floor(t) || boxAt(t) >= 0) continue;
        const int32_t behind = boxAt(p.player - d);
        if (behind >= 0 && rng.Below(100) < 65) p.boxes[size_t(behind)] = p.player;
        p.player = t;
    }
    for (size_t i = 0; i < goals.size(); ++i)
        p.displacement += std::abs(p.boxes[i].x - goals[i].x) + std::abs(p.boxes[i].y - goals[i].y);
    return p;
}

bool Contains(const std::vector<Int2>& cells, Int2 c) { return std::find(cells.begin(), cells.end(), c) != cells.end(); }

// One candidate board, or an empty level when the room has no space for the obstacles. This is the one place that
// makes boards; another generator may stand in here as long as it draws only on rng.
Level DailyCandidate(GeneratorRandom& rng, const DailyDifficulty& d) {
    const Room room = CarveRoom(rng, d.width, d.height);
    std::vector<Int2> cells;
    for (int32_t y = 0; y < room.h; ++y)
        for (int32_t x = 0; x < room.w; ++x)
            if (room.Floor({x, y})) cells.push_back({x, y});
    if (int32_t(cells.size()) < d.obstacles * 3 + 3) return {};
    rng.Shuffle(cells);
    const std::vector<Int2> goals(cells.begin(), cells.begin() + d.obstacles);
    const Int2 player = cells[size_t(d.obstacles)];
    Placement best;
    best.displacement = -1;
    for (int32_t k = 0; k < 6; ++k) {
        Placement p = PullBack(rng, room, goals, player);
        if (p.displacement > best.displacement) best = std::move(p);
    }
    for (Int2 b : best.boxes)
        if (Contains(best.goals, b)) return {};  // an obstacle left on a goal: one idea fewer
    Level level;
    for (Int2 c : cells) level.entities.push_back({c, Contains(goals, c) ? LevelEntityType::Goal : LevelEntityType::Tile});
    std::sort(level.entities.begin(), level.entities.end(), [](const LevelEntity& a, const LevelEntity& b) {
        return a.position.y != b.position.y ? a.position.y < b.position.y : a.position.x < b.position.x;
    });
    level.entities.push_back({best.player, LevelEntityType::Player});
    std::vector<Int2> boxes = best.boxes;
    std::sort(boxes.begin(), boxes.end(), [](Int2 a, Int2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (Int2 b : boxes) level.entities.push_back({b, LevelEntityType::Obstacle});
    return level;
}

Int2 StepOf(char c) {
    const char lower = char(c | 0x20);
    return lower == 'l' ? Int2{-1, 0} : lower == 'r' ? Int2{1, 0} : lower == 'u' ? Int2{0, -1} : Int2{0, 1};
}

// Drops dead-end tiles that the solution never touches, repeatedly, and moves the board to start at (0, 0).
// Every solution of the smaller board is one of the larger, and the optimal one still plays, so the par holds.
void TrimAndPlace(Level& level, const std::string& solution) {
    std::set<std::pair<int32_t, int32_t>> floor, keep;
    Int2 player;
    for (const LevelEntity& e : level.entities) {
        if (IsFloor(e.type)) floor.insert({e.position.x, e.position.y});
        if (e.type != LevelEntityType::Tile) keep.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Player) player = e.position;
    }
    for (char c : solution) {
        const Int2 d = StepOf(c);
        player = player + d;
        keep.insert({player.x, player.y});
        if (c >= 'A' && c <= 'Z') keep.insert({player.x + d.x, player.y + d.y});
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = floor.begin(); it != floor.end();) {
            int32_t neighbours = 0;
            for (Int2 d : kSteps) neighbours += floor.count({it->first + d.x, it->second + d.y}) ? 1 : 0;
            if (neighbours <= 1 && !keep.count(*it)) {
                it = floor.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    std::vector<LevelEntity> kept;
    Int2 low{INT32_MAX, INT32_MAX};
    for (const LevelEntity& e : level.entities)
        if (e.type != LevelEntityType::Tile || floor.count({e.position.x, e.position.y})) {
            kept.push_back(e);
            low = {std::min(low.x, e.position.x), std::min(low.y, e.position.y)};
        }
    for (LevelEntity& e : kept) e.position = e.position - low;
    level.entities = std::move(kept);
}

// Replays LURD on the board; true when every step is legal, the last one wins, and nothing wins earlier.
bool WinsExactly(const Level& level, const std::string& lurd) {
    LurdParseResult parsed = ParseLurd(lurd);
    if (!parsed.ok() || parsed.steps.empty()) return false;
    BoardState board = BoardState::FromLevel(level);
    for (size_t i = 0; i < parsed.steps.size(); ++i) {
        const LurdStep& s = parsed.steps[i];
        MoveOutcome out = board.Apply(s.direction);
        if (out.kind == MoveKind::Refused || (out.kind == MoveKind::Push) != s.push) return false;
        if (board.IsWon()) return i + 1 == parsed.steps.size();
    }
    return false;
}

std::string DailyTitle(const CalendarDate& date) { return "Daily " + FormatDate(date); }

}  // namespace

const DailyDifficulty& DailyDifficultyOf(int32_t weekday) {
    return kDifficulties[size_t(std::clamp(weekday, 1, 7) - 1)];
}

uint64_t DailySeed(const CalendarDate& date) {
    // The day number through SplitMix64's finaliser, offset so that nearby days share no bits.
    uint64_t z = uint64_t(DayNumber(date)) * 0x9e3779b97f4a7c15ULL + 0x53515549534844ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

DailyPuzzle GenerateDailyPuzzle(const CalendarDate& date, const DailyBudget& budget) {
    DailyPuzzle out;
    out.date = date;
    out.weekday = Weekday(date);
    out.difficulty = DailyDifficultyOf(out.weekday);
    GeneratorRandom rng(DailySeed(date));
    const DailyDifficulty& d = out.difficulty;
    constexpr int32_t kChoices = 3;
    int32_t inBand = 0, bestMoves = 0;
    Level best;
    std::string bestSolution;
    while (out.attempts < budget.attempts && out.expansions < budget.expansions) {
        ++out.attempts;
        Level level = DailyCandidate(rng, d);
        if (level.entities.empty()) continue;
        SolverOptions options;
        options.mode = SolveMode::OptimalMoves;
        options.timeLimitSeconds = 0;  // counted, not timed
        options.stateLimit = std::min<uint64_t>(budget.perCandidate, budget.expansions - out.expansions);
        SolveResult r = Solve(level, options);
        out.expansions += r.statesExpanded;
        if (r.status != SolveStatus::Solved) continue;
        if (r.moves < d.minPar || r.moves > d.maxPar || r.pushes < 2 * d.obstacles) continue;
        // The longest of the first few boards in the band, so a day's board leans to the hard end of it.
        if (r.moves > bestMoves) {
            bestMoves = r.moves;
            best = std::move(level);
            bestSolution = r.lurd;
        }
        if (++inBand == kChoices) break;
    }
    if (bestMoves > 0) {
        TrimAndPlace(best, bestSolution);
        best.title = DailyTitle(date);
        best.author = "Squish daily";
        best.solution = bestSolution;
        best.par = bestMoves;
        out.level = std::move(best);
        return out;
    }
    out.fallback = true;
    return out;
}

std::string CheckDailyFallback(const Level& level) {
    if (std::string layout = CheckLayout(level.entities); !layout.empty()) return layout;
    if (level.solution.empty() || level.par <= 0) return "no stored solution and par";
    LurdParseResult parsed = ParseLurd(level.solution);
    if (!parsed.ok()) return "its solution does not parse: " + parsed.error;
    if (int32_t(parsed.steps.size()) != level.par)
        return "its solution has " + std::to_string(parsed.steps.size()) + " moves, its par " +
               std::to_string(level.par);
    if (!WinsExactly(level, level.solution)) return "its solution does not win the board";
    return {};
}

DailyPuzzle MakeDailyPuzzle(const CalendarDate& date, const LevelSet* fallbacks, const DailyBudget& budget) {
    DailyPuzzle out = GenerateDailyPuzzle(date, budget);
    if (!out.fallback) return out;
    const size_t weeks = fallbacks ? fallbacks->levels.size() / 7 : 0;
    if (weeks == 0) {
        out.error = "no fallback board for " + std::string(WeekdayName(out.weekday));
        return out;
    }
    const size_t index = size_t(DailySeed(date) % weeks) * 7 + size_t(out.weekday - 1);
    Level level = fallbacks->levels[index];
    if (std::string why = CheckDailyFallback(level); !why.empty()) {
        out.error = std::string(WeekdayName(out.weekday)) + "'s fallback board: " + why;
        return out;
    }
    level.title = DailyTitle(date);
    out.level = std::move(level);
    return out;
}

}  // namespace sq
