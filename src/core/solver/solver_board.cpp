// Builds the solver's board from a level and precomputes lone-obstacle push distances to every goal.
#include "core/solver/solver_board.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace sq::solver {

int32_t Board::IndexOf(Int2 c) const {
    int32_t x = c.x - origin.x, y = c.y - origin.y;
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return cellAt[size_t(y) * size_t(width) + size_t(x)];
}

int32_t Board::DeadCellCount() const {
    int32_t n = 0;
    for (int32_t c = 0; c < FloorCount(); ++c) n += (dead[size_t(c)] && !isGoal[size_t(c)]) ? 1 : 0;
    return n;
}

namespace {

std::string CellText(Int2 c) {
    std::string text = "(";
    text += std::to_string(c.x);
    text += ", ";
    text += std::to_string(c.y);
    text += ")";
    return text;
}

// Reverse search from one goal: an obstacle at c can have come from c - d when the player had room at c - 2d.
std::vector<uint16_t> PullDistances(const Board& b, int32_t goal) {
    std::vector<uint16_t> dist(b.cells.size(), kNoDistance);
    std::vector<int32_t> queue;
    queue.reserve(b.cells.size());
    dist[size_t(goal)] = 0;
    queue.push_back(goal);
    for (size_t head = 0; head < queue.size(); ++head) {
        int32_t c = queue[head];
        for (int d = 0; d < 4; ++d) {
            int32_t from = b.next[size_t(c)][size_t(d)];  // the obstacle came from here, pushed opposite to d
            if (from < 0 || dist[size_t(from)] != kNoDistance) continue;
            if (b.next[size_t(from)][size_t(d)] < 0) continue;  // the pusher stood beyond it
            dist[size_t(from)] = uint16_t(dist[size_t(c)] + 1);
            queue.push_back(from);
        }
    }
    return dist;
}

// For each cell c, the areas of the board with c blocked, named by the first side of c they touch.
std::vector<uint8_t> SideTable(const Board& b) {
    size_t n = b.cells.size();
    std::vector<uint8_t> side(n * n, kNoSide);
    std::vector<int32_t> stack;
    for (size_t c = 0; c < n; ++c) {
        uint8_t* row = &side[c * n];
        for (int d = 0; d < 4; ++d) {
            int32_t start = b.next[c][size_t(d)];
            if (start < 0 || row[start] != kNoSide) continue;
            stack.assign(1, start);
            row[start] = uint8_t(d);
            while (!stack.empty()) {
                int32_t p = stack.back();
                stack.pop_back();
                for (int e = 0; e < 4; ++e) {
                    int32_t q = b.next[size_t(p)][size_t(e)];
                    if (q < 0 || size_t(q) == c || row[q] != kNoSide) continue;
                    row[q] = uint8_t(d);
                    stack.push_back(q);
                }
            }
        }
    }
    return side;
}

// Reverse search from one goal over (obstacle, player area) states: pulling the obstacle from c to its neighbour
// p in direction t needs the player at p, stepping on to p + t.
std::vector<uint16_t> SideDistances(const Board& b, int32_t goal) {
    std::vector<uint16_t> dist(b.cells.size() * 4, kNoDistance);
    std::vector<int32_t> queue;  // c * 4 + s
    for (int s = 0; s < 4; ++s) {
        int32_t p = b.next[size_t(goal)][size_t(s)];
        if (p < 0 || b.SideOf(goal, p) != s) continue;
        dist[size_t(goal) * 4 + size_t(s)] = 0;
        queue.push_back(goal * 4 + s);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        int32_t c = queue[head] >> 2, s = queue[head] & 3;
        for (int t = 0; t < 4; ++t) {
            int32_t p = b.next[size_t(c)][size_t(t)];
            if (p < 0 || b.SideOf(c, p) != s) continue;
            int32_t q = b.next[size_t(p)][size_t(t)];
            if (q < 0) continue;
            uint8_t ns = b.SideOf(p, q);
            size_t key = size_t(p) * 4 + ns;
            if (dist[key] != kNoDistance) continue;
            dist[key] = uint16_t(dist[size_t(c) * 4 + size_t(s)] + 1);
            queue.push_back(int32_t(key));
        }
    }
    return dist;
}

}  // namespace

std::string BuildBoard(const Level& level, Board* out) {
    Board& b = *out;
    b = Board{};
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const LevelEntity& e : level.entities) {
        if (e.type != LevelEntityType::Tile && e.type != LevelEntityType::Goal && e.type != LevelEntityType::Player &&
            e.type != LevelEntityType::Obstacle)
            return "entity at " + CellText(e.position) + " has unknown type " + std::to_string(int32_t(e.type));
        if (std::abs(e.position.x) > kLevelCellLimit || std::abs(e.position.y) > kLevelCellLimit)
            return "cell " + CellText(e.position) + " lies outside -1000..1000";
        if (!IsFloor(e.type)) continue;
        minX = std::min(minX, e.position.x), maxX = std::max(maxX, e.position.x);
        minY = std::min(minY, e.position.y), maxY = std::max(maxY, e.position.y);
    }
    if (minX == INT32_MAX) return "the board has no tile";
    b.origin = {minX, minY};
    b.width = maxX - minX + 1;
    b.height = maxY - minY + 1;
    b.cellAt.assign(size_t(b.width) * size_t(b.height), -1);
    // The first floor entry of a cell decides whether it is a goal, as the grid does.
    for (const LevelEntity& e : level.entities) {
        if (!IsFloor(e.type)) continue;
        int32_t& slot = b.cellAt[size_t(e.position.y - minY) * size_t(b.width) + size_t(e.position.x - minX)];
        if (slot >= 0) continue;
        slot = int32_t(b.cells.size());
        b.cells.push_back(e.position);
        b.isGoal.push_back(e.type == LevelEntityType::Goal ? 1 : 0);
    }
    // Renumber in reading order so results do not depend on the order of the entity list.
    {
        std::vector<int32_t> order(b.cells.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
        std::sort(order.begin(), order.end(), [&](int32_t l, int32_t r) {
            Int2 a = b.cells[size_t(l)], c = b.cells[size_t(r)];
            return a.y != c.y ? a.y < c.y : a.x < c.x;
        });
        std::vector<Int2> cells(order.size());
        std::vector<uint8_t> goal(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            cells[i] = b.cells[size_t(order[i])];
            goal[i] = b.isGoal[size_t(order[i])];
            b.cellAt[size_t(cells[i].y - minY) * size_t(b.width) + size_t(cells[i].x - minX)] = int32_t(i);
        }
        b.cells = std::move(cells);
        b.isGoal = std::move(goal);
    }
    b.next.resize(b.cells.size());
    for (size_t i = 0; i < b.cells.size(); ++i)
        for (int d = 0; d < 4; ++d) b.next[i][size_t(d)] = b.IndexOf(b.cells[i] + kDirs[size_t(d)]);
    b.goalIndex.assign(b.cells.size(), -1);
    for (size_t i = 0; i < b.cells.size(); ++i)
        if (b.isGoal[i]) b.goalIndex[i] = int32_t(b.goals.size()), b.goals.push_back(int32_t(i));

    std::vector<uint8_t> jelly(b.cells.size(), 0);
    int32_t players = 0;
    for (const LevelEntity& e : level.entities) {
        if (!IsJelly(e.type)) continue;
        int32_t c = b.IndexOf(e.position);
        const char* what = e.type == LevelEntityType::Player ? "player" : "obstacle";
        if (c < 0) return std::string("the ") + what + " at " + CellText(e.position) + " stands on no tile";
        if (jelly[size_t(c)]) return "two jellies stand at " + CellText(e.position);
        jelly[size_t(c)] = 1;
        if (e.type == LevelEntityType::Player) {
            ++players;
            b.player = c;
        } else {
            b.boxes.push_back(c);
        }
    }
    if (players != 1) return "the board has " + std::to_string(players) + " players instead of one";
    if (b.cells.size() > 0xFFFE) return "the board has too many tiles";
    std::sort(b.boxes.begin(), b.boxes.end());

    b.goalDistance.clear();
    b.sideDistance.clear();
    // The side tables grow with tiles squared and goals times tiles; huge boards make do without them.
    if (b.cells.size() <= 4096 && b.goals.size() * b.cells.size() <= (size_t(1) << 22)) {
        b.side = SideTable(b);
        for (int32_t g : b.goals) {
            b.sideDistance.push_back(SideDistances(b, g));
            const std::vector<uint16_t>& sd = b.sideDistance.back();
            std::vector<uint16_t> dist(b.cells.size(), kNoDistance);
            for (size_t c = 0; c < b.cells.size(); ++c)
                for (size_t s = 0; s < 4; ++s) dist[c] = std::min(dist[c], sd[c * 4 + s]);
            b.goalDistance.push_back(std::move(dist));
        }
    } else if (b.goals.size() * b.cells.size() <= (size_t(1) << 26)) {
        for (int32_t g : b.goals) b.goalDistance.push_back(PullDistances(b, g));
    }  // else: too large to search; goalDistance stays empty
    // An obstacle on a goal is there, even where no player can ever stand beside it (a goal walled in with it).
    for (size_t g = 0; g < b.goalDistance.size(); ++g) b.goalDistance[g][size_t(b.goals[g])] = 0;
    b.dead.assign(b.cells.size(), b.goalDistance.empty() ? 0 : 1);
    for (const auto& dist : b.goalDistance)
        for (size_t c = 0; c < dist.size(); ++c)
            if (dist[c] != kNoDistance) b.dead[c] = 0;
    return {};
}

}  // namespace sq::solver
