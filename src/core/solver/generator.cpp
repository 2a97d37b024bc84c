// Level generator: caves or rooms and corridors, backward pulls from the solved position, optimal solves for the
// score, and the filters that throw away boards too easy or too dull for their size.
#include "core/solver/generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <set>
#include <tuple>

#include "core/solver/solver.h"
#include "core/solver/solver_board.h"

namespace sq {

namespace {

// Setting bit 0x20 folds a capital to its small letter, so a push such as 'R' gives the same step
// as a walk 'r'. Every character other than l, r and u comes out as a step down (y grows
// downwards), so the string must hold nothing but moves.
Int2 StepOf(char c) {
    char lower = char(c | 0x20);
    return lower == 'l' ? Int2{-1, 0} : lower == 'r' ? Int2{1, 0} : lower == 'u' ? Int2{0, -1} : Int2{0, 1};
}

}  // namespace

// Solves the level twice, for fewest moves and then for fewest pushes, and takes the solution, the
// state count and the obstacle changes from the first solve. Returns false, leaving *score as it
// was, when either solve ends without a solution, which includes running into stateLimit.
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
    // INT32_MIN marks that nothing has been pushed yet, so the first push is not counted as a
    // change.
    std::pair<int32_t, int32_t> last{INT32_MIN, INT32_MIN};
    for (char c : moves.lurd) {
        Int2 d = StepOf(c);
        player = player + d;
        if (c >= 'A' && c <= 'Z') {
            std::pair<int32_t, int32_t> from{player.x, player.y}, to{player.x + d.x, player.y + d.y};
            // A push that starts where the last one ended moves the same obstacle, however far the
            // player walked in between. Pushing obstacle A twice, then B, then A again makes two
            // changes.
            if (last.first != INT32_MIN && from != last) ++s.obstacleChanges;
            obstacles.erase(from);
            obstacles.insert(to);
            last = to;
        }
    }
    // The logarithm keeps a huge search from drowning the other terms: doubling the states adds
    // about 3. With 20 pushes, 60 moves, 3 changes, 1023 states and 4 dead cells the sum is 20 +
    // 12 + 6 + 30 + 2 = 70.
    s.difficulty = s.pushes + 0.2 * s.moves + 2.0 * s.obstacleChanges + 3.0 * std::log2(1.0 + double(s.searchStates)) +
                   0.5 * s.deadCells;
    // Rounded to one decimal, the same precision DescribeScore prints.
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

// A w by h grid stored row by row, 1 for floor and 0 for wall. Cells outside the grid read as wall
// and carving them does nothing, so callers can probe neighbours and draw near the edge without
// checking bounds.
struct Room {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> floor;
    bool Floor(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h && floor[size_t(y * w + x)]; }
    bool Floor(Int2 c) const { return Floor(c.x, c.y); }
    void Carve(Int2 c) {
        if (c.x >= 0 && c.y >= 0 && c.x < w && c.y < h) floor[size_t(c.y * w + c.x)] = 1;
    }
    int32_t Count() const { return int32_t(std::count(floor.begin(), floor.end(), uint8_t(1))); }
};

// A random walk that carves corridors and now and then a 2 x 2 patch, so rooms get both space and pillars.
Room CarveCave(GeneratorRandom& rng, int32_t w, int32_t h) {
    Room r{w, h, std::vector<uint8_t>(size_t(w * h), 0)};
    // Between 50.0% and 71.9% of the area becomes floor: on a 10 x 8 board that is 40 to 57 cells.
    // The carve lambda counts a cell the first time it opens, so crossing old floor brings the
    // target no nearer.
    int32_t target = w * h * (500 + rng.Below(220)) / 1000, carved = 0;
    Int2 at{rng.Below(w), rng.Below(h)};
    int32_t dir = rng.Below(4);
    auto carve = [&](Int2 c) {
        if (c.x < 0 || c.y < 0 || c.x >= w || c.y >= h || r.floor[size_t(c.y * w + c.x)]) return;
        r.floor[size_t(c.y * w + c.x)] = 1;
        ++carved;
    };
    carve(at);
    // The step cap ends a walk that keeps treading on its own floor; the cave is then smaller than
    // the target, and MakeCandidate checks the cell count afterwards.
    for (int32_t step = 0; carved < target && step < w * h * 60; ++step) {
        if (rng.Below(100) < 30) dir = rng.Below(4);
        Int2 next = at + solver::kDirs[size_t(dir)];
        // A step off the board costs a turn of the loop and picks a new direction, while the
        // walker stays where it is.
        if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h) {
            dir = rng.Below(4);
            continue;
        }
        at = next;
        carve(at);
        // The patch hangs on the walker's own cell, and its far corner touches the two cells
        // beside it, so the floor stays in one piece. One step can open up to four cells, so the
        // count may pass the target by three.
        if (rng.Below(100) < 12) carve(at + Int2{1, 0}), carve(at + Int2{0, 1}), carve(at + Int2{1, 1});
    }
    return r;
}

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The comparisons include equality, so rooms that share an edge or just a corner count as
    // near. A room at x 0 with width 3 clashes with one at x 3 in the same rows, but not with one
    // at x 4, which leaves column 3 as wall.
    bool Near(const Rect& o) const {  // overlapping or touching: rooms keep a wall between them
        return x <= o.x + o.w && o.x <= x + w && y <= o.y + o.h && o.y <= y + h;
    }
    // The braces fix the order of the two draws, x before y. Both sides must be at least 1.
    Int2 Cell(GeneratorRandom& rng) const { return {x + rng.Below(w), y + rng.Below(h)}; }
};

// Flood fill from the first floor cell found, then a comparison of cells reached with cells
// present. A room without any floor counts as connected.
bool Connected(const Room& r) {
    std::vector<Int2> stack;
    std::vector<uint8_t> seen(r.floor.size(), 0);
    int32_t total = 0, reached = 0;
    for (int32_t y = 0; y < r.h; ++y)
        for (int32_t x = 0; x < r.w; ++x)
            if (r.Floor(x, y)) {
                ++total;
                // Setting reached to 1 here stops later floor cells from becoming seeds too; a
                // second seed would hide a split floor.
                if (stack.empty() && !reached) stack.push_back({x, y}), seen[size_t(y * r.w + x)] = 1, reached = 1;
            }
    while (!stack.empty()) {
        Int2 c = stack.back();
        stack.pop_back();
        for (Int2 d : solver::kDirs) {
            Int2 n = c + d;
            if (!r.Floor(n) || seen[size_t(n.y * r.w + n.x)]) continue;
            seen[size_t(n.y * r.w + n.x)] = 1;
            ++reached;
            stack.push_back(n);
        }
    }
    return reached == total;
}

// Rectangles of 2 to 5 tiles a side with a wall between any two, joined in a random tree of one-tile corridors
// (bent once), sometimes with one more corridor for a loop, and a pillar in some larger rooms. Rooms are listed
// in the order placed; the caller picks the goal room among them.
Room CarveRooms(GeneratorRandom& rng, int32_t w, int32_t h, int32_t wanted, std::vector<Rect>* rooms) {
    Room r{w, h, std::vector<uint8_t>(size_t(w * h), 0)};
    // One room per 18 cells, held between 2 and 5: an 8 x 8 board asks for 3, a 12 x 10 board
    // works out at 6 and gets 5.
    if (wanted <= 0) wanted = std::clamp(w * h / 18, 2, 5);
    rooms->clear();
    // Random placing may run out of space, so 40 tries per wanted room bound the loop and fewer
    // rooms than wanted may result.
    for (int32_t tries = 0; tries < wanted * 40 && int32_t(rooms->size()) < wanted; ++tries) {
        Rect q;
        // The cap of w - 1 keeps the largest draw within the board: at width 3 the side is 2 or 3,
        // from width 5 up it is 2 to 5.
        q.w = 2 + rng.Below(std::min(4, w - 1));
        q.h = 2 + rng.Below(std::min(4, h - 1));
        if (q.w > w || q.h > h) continue;
        q.x = rng.Below(w - q.w + 1);
        q.y = rng.Below(h - q.h + 1);
        bool clash = false;
        for (const Rect& o : *rooms) clash = clash || q.Near(o);
        if (!clash) rooms->push_back(q);
    }
    // With fewer than two rooms nothing has been carved yet, so the caller gets a board of solid
    // wall and drops it for want of floor cells.
    if (rooms->size() < 2) return r;
    for (const Rect& q : *rooms)
        for (int32_t y = q.y; y < q.y + q.h; ++y)
            for (int32_t x = q.x; x < q.x + q.w; ++x) r.Carve({x, y});
    auto corridor = [&](Int2 a, Int2 b) {
        bool across = rng.Below(2) == 0;
        Int2 c = a;
        r.Carve(c);
        // Each leg runs along one axis until it lines up with b, and the flip of across gives the
        // second leg the other axis. When a and b already share a row or column, one leg is empty
        // and the corridor is straight.
        for (int leg = 0; leg < 2; ++leg, across = !across) {
            if (across)
                while (c.x != b.x) c.x += c.x < b.x ? 1 : -1, r.Carve(c);
            else
                while (c.y != b.y) c.y += c.y < b.y ? 1 : -1, r.Carve(c);
        }
    };
    // Each room is joined to one earlier in the list, so by induction all of them hang together
    // whichever partners are drawn.
    for (size_t i = 1; i < rooms->size(); ++i) {
        const Rect& to = (*rooms)[size_t(rng.Below(int32_t(i)))];
        corridor((*rooms)[i].Cell(rng), to.Cell(rng));
    }
    if (rooms->size() >= 3 && rng.Below(2) == 0) {
        size_t a = size_t(rng.Below(int32_t(rooms->size()))), b = size_t(rng.Below(int32_t(rooms->size())));
        if (a != b) corridor((*rooms)[a].Cell(rng), (*rooms)[b].Cell(rng));
    }
    for (const Rect& q : *rooms) {
        if (q.w < 3 || q.h < 3 || rng.Below(3) != 0) continue;
        Room without = r;
        // The pillar stays off the room's outer ring, so the player can still walk round it; in a
        // 3 x 3 room the centre is the one choice. It is tried on a copy, which replaces the room
        // only if the floor is still connected.
        Int2 p{q.x + 1 + rng.Below(q.w - 2), q.y + 1 + rng.Below(q.h - 2)};
        without.floor[size_t(p.y * w + p.x)] = 0;
        if (Connected(without)) r = std::move(without);
    }
    return r;
}

// boxes[i] is the obstacle that began on goals[i], and the two lists keep that pairing throughout
// the walk. displacement is the sum of the distances in x and y between the pairs, not to the
// nearest goal.
struct Placement {
    std::vector<Int2> goals, boxes;
    Int2 player;
    int32_t displacement = 0;
};

// Starts from every obstacle on its goal and walks the player at random, pulling the obstacle behind it now and
// then: every pull undoes a push, so the result is solvable by construction. Longer walks on larger floors, so
// obstacles travel out of a goal room and along corridors.
Placement PullBack(GeneratorRandom& rng, const Room& room, const std::vector<Int2>& goals, Int2 player,
                   int32_t floorCells) {
    Placement p{goals, goals, player, 0};
    auto boxAt = [&](Int2 c) {
        for (size_t i = 0; i < p.boxes.size(); ++i)
            if (p.boxes[i] == c) return int32_t(i);
        return -1;
    };
    // With 3 goals and 40 floor cells the base is 3 * (40 + 20) = 180, and the walk takes 180 to
    // 360 steps, counting those that bump into a wall or an obstacle.
    int32_t n = int32_t(goals.size());
    int32_t base = n * (40 + floorCells / 2);
    int32_t steps = base + rng.Below(base + 1);
    for (int32_t s = 0; s < steps; ++s) {
        Int2 d = solver::kDirs[size_t(rng.Below(4))];
        Int2 t = p.player + d;
        if (!room.Floor(t) || boxAt(t) >= 0) continue;
        // The obstacle on the side the player is leaving can follow into the player's old cell.
        // Played forwards, that is the player coming back the other way and pushing it, so the
        // cell ahead must be free of obstacles, as checked above.
        int32_t behind = boxAt(p.player - d);
        if (behind >= 0 && rng.Below(100) < 65) p.boxes[size_t(behind)] = p.player;
        p.player = t;
    }
    for (size_t i = 0; i < goals.size(); ++i)
        p.displacement += std::abs(p.boxes[i].x - goals[i].x) + std::abs(p.boxes[i].y - goals[i].y);
    return p;
}

// Longer hauls: the player walks to a random obstacle's side and pulls it a few tiles straight, again and again,
// then walks off anywhere it can reach. Each pull undoes a push and every walk can be walked back, so this too
// is solvable by construction; obstacles travel much farther than under the random walk.
Placement PullHauls(GeneratorRandom& rng, const Room& room, const std::vector<Int2>& goals, Int2 player) {
    Placement p{goals, goals, player, 0};
    auto boxAt = [&](Int2 c) {
        for (size_t i = 0; i < p.boxes.size(); ++i)
            if (p.boxes[i] == c) return int32_t(i);
        return -1;
    };
    // Captures by reference, so it sees the obstacles where they stand at the moment of the call.
    auto free = [&](Int2 c) { return room.Floor(c) && boxAt(c) < 0; };
    std::vector<uint8_t> reach;
    auto walkable = [&]() {  // the cells the player can walk to now
        reach.assign(room.floor.size(), 0);
        std::vector<Int2> stack{p.player};
        reach[size_t(p.player.y * room.w + p.player.x)] = 1;
        while (!stack.empty()) {
            Int2 c = stack.back();
            stack.pop_back();
            for (Int2 d : solver::kDirs) {
                Int2 n = c + d;
                if (!free(n) || reach[size_t(n.y * room.w + n.x)]) continue;
                reach[size_t(n.y * room.w + n.x)] = 1;
                stack.push_back(n);
            }
        }
    };
    // On 50 floor cells each obstacle gets 3 + 2 = 5 hauls on average, so 3 goals give 15 to 30 in
    // all. Many draws fail the tests in the loop, hence the separate limit of eight tries per
    // haul.
    const int32_t n = int32_t(goals.size()), perObstacle = 3 + room.Count() / 25;
    const int32_t hauls = n * perObstacle + rng.Below(n * perObstacle + 1);
    for (int32_t h = 0, tries = 0; h < hauls && tries < hauls * 8; ++tries) {
        // Earlier hauls move both the player and the obstacles, so the reach has to be found
        // afresh before testing a new stand.
        walkable();
        size_t i = size_t(rng.Below(n));
        Int2 d = solver::kDirs[size_t(rng.Below(4))];
        Int2 away = p.boxes[i] - goals[i];
        // The dot product is negative when the pull would lead back towards the obstacle's first
        // goal: with away (2, 1), a step of (-1, 0) gives -2. An obstacle still at home gives 0,
        // so every direction is open to it.
        if (rng.Below(4) != 0 && d.x * away.x + d.y * away.y < 0) continue;  // mostly farther from home
        Int2 stand = p.boxes[i] + d;
        // The player pulls while walking backwards, so it needs a reachable cell beside the
        // obstacle and another free one beyond. The second test also makes sure that a haul
        // counted below moves its obstacle by at least one cell.
        if (!free(stand) || !reach[size_t(stand.y * room.w + stand.x)] || !free(stand + d)) continue;
        p.player = stand;
        // Draws a length of 1 to 5 and stops sooner at a wall or another obstacle. The obstacle
        // takes the player's cell before the player steps on, so the two stay adjacent.
        for (int32_t len = 1 + rng.Below(5); len > 0 && free(p.player + d); --len) {
            p.boxes[i] = p.player;
            p.player = p.player + d;
        }
        ++h;
    }
    // reach still describes the position before the last haul, so it is filled again before the
    // player's final cell is drawn from it.
    walkable();
    std::vector<Int2> spots;
    for (int32_t y = 0; y < room.h; ++y)
        for (int32_t x = 0; x < room.w; ++x)
            if (reach[size_t(y * room.w + x)]) spots.push_back({x, y});
    if (!spots.empty()) p.player = spots[size_t(rng.Below(int32_t(spots.size())))];
    for (size_t k = 0; k < goals.size(); ++k)
        p.displacement += std::abs(p.boxes[k].x - goals[k].x) + std::abs(p.boxes[k].y - goals[k].y);
    return p;
}

// Lists the floor row by row, then the player, then the obstacles, which stand as extra entities
// on top of their floor cells.
Level MakeLevel(const Room& room, const Placement& p) {
    Level level;
    for (int32_t y = 0; y < room.h; ++y)
        for (int32_t x = 0; x < room.w; ++x) {
            if (!room.Floor(x, y)) continue;
            bool goal = std::find(p.goals.begin(), p.goals.end(), Int2{x, y}) != p.goals.end();
            level.entities.push_back({{x, y}, goal ? LevelEntityType::Goal : LevelEntityType::Tile});
        }
    level.entities.push_back({p.player, LevelEntityType::Player});
    std::vector<Int2> boxes = p.boxes;
    // Obstacles are interchangeable, so sorting them makes equal boards give equal lists,
    // whichever goal each obstacle came from. BoardKey depends on this to spot repeats.
    std::sort(boxes.begin(), boxes.end(), [](Int2 a, Int2 b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (Int2 b : boxes) level.entities.push_back({b, LevelEntityType::Obstacle});
    return level;
}

// Two levels share a key exactly when their entities match in position, type and order; title,
// solution and par play no part.
std::string BoardKey(const Level& level) {
    std::string key;
    for (const LevelEntity& e : level.entities)
        key += std::to_string(e.position.x) + "," + std::to_string(e.position.y) + ":" +
               std::to_string(int32_t(e.type)) + ";";
    return key;
}

int32_t FloorCount(const Level& level) {
    int32_t n = 0;
    for (const LevelEntity& e : level.entities) n += IsFloor(e.type) ? 1 : 0;
    return n;
}

int32_t ObstacleCount(const Level& level) {
    int32_t n = 0;
    for (const LevelEntity& e : level.entities) n += e.type == LevelEntityType::Obstacle ? 1 : 0;
    return n;
}

}  // namespace

// Carves a floor, chooses goals and a player cell, and scatters the obstacles by backward walks.
// An empty level means this draw failed, which is routine, and the caller tries again with the
// same generator, whose state has moved on.
Level MakeCandidate(GeneratorRandom& rng, const BoardRecipe& recipe) {
    const int32_t w = recipe.width, h = recipe.height, k = recipe.obstacles;
    // At least four cells per obstacle and two more are required: on a 5 x 5 board 5 obstacles
    // need 22 and pass, 6 need 26 and fail.
    if (w < 3 || h < 3 || w > 64 || h > 64 || k < 1 || k > 64 || k * 4 + 2 > w * h) return {};
    std::vector<Rect> rooms;
    Room room = recipe.layout == BoardLayout::Rooms ? CarveRooms(rng, w, h, recipe.rooms, &rooms)
                                                     : CarveCave(rng, w, h);
    std::vector<Int2> cells;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (room.Floor(x, y)) cells.push_back({x, y});
    // The floor actually carved needs three cells per obstacle and two spare, so 5 obstacles call
    // for 17.
    if (int32_t(cells.size()) < k * 3 + 2) return {};
    std::vector<Int2> goals;
    Int2 player;
    if (recipe.layout == BoardLayout::Rooms && recipe.goalRoom && rooms.size() >= 2) {
        // The largest room but the first holds every goal; the player starts the backward walk beside them.
        size_t pick = 1;
        for (size_t i = 2; i < rooms.size(); ++i)
            if (rooms[i].w * rooms[i].h > rooms[pick].w * rooms[pick].h) pick = i;
        std::vector<Int2> inside;
        for (Int2 c : cells) {
            const Rect& q = rooms[pick];
            if (c.x >= q.x && c.y >= q.y && c.x < q.x + q.w && c.y < q.y + q.h) inside.push_back(c);
        }
        // One cell more than the goals is needed, because the player must start on a cell without
        // an obstacle. A pillar in the room is not among the cells and so lowers the count.
        if (int32_t(inside.size()) < k + 1) return {};
        rng.Shuffle(inside);
        goals.assign(inside.begin(), inside.begin() + k);
        player = inside[size_t(k)];
    } else {
        rng.Shuffle(cells);
        goals.assign(cells.begin(), cells.begin() + k);
        player = cells[size_t(k)];
    }
    // The most scattered of a few backward walks.
    Placement best;
    // Starting below zero lets the first walk be taken even if it moved nothing, so best is filled
    // in whatever happens. Ties keep the earlier walk.
    best.displacement = -1;
    for (int32_t t = 0; t < 6; ++t) {
        Placement p = recipe.hauls ? PullHauls(rng, room, goals, player)
                                   : PullBack(rng, room, goals, player, int32_t(cells.size()));
        if (p.displacement > best.displacement) best = std::move(p);
    }
    int32_t resting = 0;  // obstacles the walk left on a goal add nothing to the puzzle
    for (Int2 b : best.boxes) resting += std::find(goals.begin(), goals.end(), b) != goals.end() ? 1 : 0;
    // This looks at all goals, since an obstacle that wandered to another's goal has displacement
    // and yet is already home. Up to 3 obstacles none may rest on a goal, with 4 to 6 one may,
    // with 7 two.
    if (resting > (k - 1) / 3) return {};
    return MakeLevel(room, best);
}

// Cuts dead-end floor that the solution does not use. Every cell the player enters or an obstacle
// is pushed to is kept, along with goals and starting cells, so the given solution still works on
// the trimmed level.
Level TrimStubs(const Level& level, const std::string& solution) {
    std::set<std::pair<int32_t, int32_t>> floor, keep;
    Int2 player;
    for (const LevelEntity& e : level.entities) {
        if (IsFloor(e.type)) floor.insert({e.position.x, e.position.y});
        if (e.type != LevelEntityType::Tile) keep.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Player) player = e.position;
    }
    for (char c : solution) {
        Int2 d = StepOf(c);
        player = player + d;
        keep.insert({player.x, player.y});
        if (c >= 'A' && c <= 'Z') keep.insert({player.x + d.x, player.y + d.y});
    }
    // Removing the tip of a dead end can turn the cell behind it into the new tip, so passes
    // repeat until one changes nothing. A three-cell stub goes entirely, while cells on a loop
    // keep two neighbours and stay.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = floor.begin(); it != floor.end();) {
            int32_t neighbours = 0;
            for (Int2 d : solver::kDirs) neighbours += floor.count({it->first + d.x, it->second + d.y}) ? 1 : 0;
            if (neighbours <= 1 && !keep.count(*it)) {
                // erase returns the next iterator; the old one is invalid afterwards.
                it = floor.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    Level out = level;
    out.entities.clear();
    for (const LevelEntity& e : level.entities)
        if (!(e.type == LevelEntityType::Tile && !floor.count({e.position.x, e.position.y}))) out.entities.push_back(e);
    return out;
}

// Plays a best-first search that trusts its estimate and returns the pushes of the first win it
// meets, which may be more than the fewest possible. It returns -1 when the board cannot be built,
// an obstacle can reach no goal, or no win turns up within maxExpansions.
int32_t GreedyPushes(const Level& level, int32_t maxExpansions) {
    solver::Board b;
    if (!solver::BuildBoard(level, &b).empty() || b.goalDistance.empty() || b.goals.empty()) return -1;
    const size_t n = size_t(b.FloorCount());
    // Adds each obstacle's distance to its nearest goal, even if several obstacles share that
    // goal; it is cheap and steers well enough for a greedy search. One obstacle without a
    // reachable goal makes the whole position -1.
    auto estimate = [&](const std::vector<int32_t>& boxes) {
        int32_t sum = 0;
        for (int32_t c : boxes) {
            int32_t nearest = solver::kNoDistance;
            for (const auto& g : b.goalDistance) nearest = std::min<int32_t>(nearest, g[size_t(c)]);
            if (nearest == solver::kNoDistance) return -1;
            sum += nearest;
        }
        return sum;
    };
    auto won = [&](const std::vector<uint8_t>& occupied) {
        for (int32_t g : b.goals)
            if (!occupied[size_t(g)]) return false;
        return true;
    };
    struct Node {
        std::vector<int32_t> boxes;
        int32_t player, pushes;
    };
    std::vector<Node> nodes;
    // Best estimate first, then fewest pushes, then the earliest made: a fixed order, so a fixed answer.
    using Entry = std::tuple<int32_t, int32_t, size_t>;
    // std::greater turns the queue round so that the smallest tuple comes out first. The last
    // field is the index into nodes.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    std::set<std::pair<std::vector<int32_t>, int32_t>> seen;
    std::vector<uint8_t> occupied(n, 0), reach(n, 0);
    std::vector<int32_t> stack;
    // The smallest reachable cell stands for the player's whole area: positions that differ just
    // by a walk get the same key in seen. Each call overwrites the shared occupied and reach,
    // which the expansion loop reads.
    auto region = [&](const std::vector<int32_t>& boxes, int32_t from) {  // fills reach, returns its smallest cell
        std::fill(occupied.begin(), occupied.end(), uint8_t(0));
        for (int32_t c : boxes) occupied[size_t(c)] = 1;
        std::fill(reach.begin(), reach.end(), uint8_t(0));
        stack.assign(1, from);
        reach[size_t(from)] = 1;
        int32_t smallest = from;
        while (!stack.empty()) {
            int32_t c = stack.back();
            stack.pop_back();
            smallest = std::min(smallest, c);
            for (int32_t m : b.next[size_t(c)])
                if (m >= 0 && !occupied[size_t(m)] && !reach[size_t(m)]) reach[size_t(m)] = 1, stack.push_back(m);
        }
        return smallest;
    };
    std::vector<int32_t> start = b.boxes;
    int32_t h0 = estimate(start);
    if (h0 < 0) return -1;
    seen.insert({start, region(start, b.player)});
    nodes.push_back({start, b.player, 0});
    open.push({h0, 0, 0});
    for (int32_t expanded = 0; !open.empty() && expanded < maxExpansions; ++expanded) {
        size_t at = std::get<2>(open.top());
        open.pop();
        // A copy, not a reference, because nodes.push_back below may move the vector's storage
        // while this node is still in use.
        Node node = nodes[at];
        region(node.boxes, node.player);
        for (size_t i = 0; i < node.boxes.size(); ++i) {
            int32_t c = node.boxes[i];
            for (int d = 0; d < 4; ++d) {
                int32_t stand = b.next[size_t(c)][size_t(solver::Opposite(d))];
                int32_t to = b.next[size_t(c)][size_t(d)];
                // A push needs the player on the far side of the obstacle and a free cell ahead.
                // Pushes onto dead cells are dropped at once.
                if (stand < 0 || to < 0 || !reach[size_t(stand)] || occupied[size_t(to)] || b.dead[size_t(to)])
                    continue;
                // After the push the player stands on c, the cell the obstacle left.
                Node child{node.boxes, c, node.pushes + 1};
                child.boxes[i] = to;
                std::vector<uint8_t> after = occupied;
                after[size_t(c)] = 0;
                after[size_t(to)] = 1;
                if (won(after)) return child.pushes;
                // Sorting makes the order in which obstacles arrived irrelevant to seen. It must
                // come after child.boxes[i] is set, since it breaks the link between index and
                // obstacle.
                std::sort(child.boxes.begin(), child.boxes.end());
                int32_t h = estimate(child.boxes);
                if (h < 0) continue;
                std::vector<int32_t> boxes = child.boxes;
                int32_t key = region(boxes, c);
                region(node.boxes, node.player);  // restore the parent's reach for its other pushes
                // Positions are marked when made, not when expanded, so a second route to one
                // already queued is dropped here, even if it took fewer pushes.
                if (!seen.insert({std::move(boxes), key}).second) continue;
                nodes.push_back(std::move(child));
                open.push({h, nodes.back().pushes, nodes.size() - 1});
            }
        }
    }
    return -1;
}

// Replays the solution and measures the longest stretch in which the player had exactly one way
// on, besides turning straight back. Walking down a plain corridor adds one per step, and a side
// opening sets the run back to zero.
int32_t LongestForcedRun(const Level& level, const std::string& lurd) {
    std::set<std::pair<int32_t, int32_t>> floor, boxes;
    Int2 player;
    for (const LevelEntity& e : level.entities) {
        if (IsFloor(e.type)) floor.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Obstacle) boxes.insert({e.position.x, e.position.y});
        if (e.type == LevelEntityType::Player) player = e.position;
    }
    auto free = [&](Int2 c) { return floor.count({c.x, c.y}) && !boxes.count({c.x, c.y}); };
    int32_t run = 0, longest = 0;
    Int2 last{0, 0};
    for (char c : lurd) {
        int32_t ways = 0;
        for (Int2 d : solver::kDirs) {
            // The way back is left out, or every corridor cell would seem to offer two choices.
            // Before the first move last is zero and all four directions count.
            if (d.x == -last.x && d.y == -last.y && (last.x || last.y)) continue;
            Int2 t = player + d;
            // A direction counts if the player can walk there or push an obstacle there, whether
            // or not that push would be wise.
            if (free(t) || (boxes.count({t.x, t.y}) && free(t + d))) ++ways;
        }
        // No way on at all, as at the end of a dead end, also resets the run: the player has to
        // turn round.
        run = ways == 1 ? run + 1 : 0;
        longest = std::max(longest, run);
        Int2 d = StepOf(c);
        player = player + d;
        if (boxes.erase({player.x, player.y})) boxes.insert({player.x + d.x, player.y + d.y});
        last = d;
    }
    return longest;
}

// An empty string means the level passes. The tests run from plain comparisons to the greedy
// search, so the costly one is reached just by levels that passed the rest. A zero limit switches
// off the tests on moves, forced runs and greedy play.
std::string RejectReason(const Level& level, const LevelScore& score, const CandidateFilter& filter) {
    int32_t obstacles = ObstacleCount(level);
    if (score.pushes < filter.minPushesPerObstacle * obstacles)
        return "an obstacle barely matters: " + std::to_string(score.pushes) + " pushes for " +
               std::to_string(obstacles) + " obstacles";
    if (filter.minMoves > 0 && score.moves < filter.minMoves)
        return "too short: " + std::to_string(score.moves) + " moves";
    if (filter.maxMoves > 0 && score.moves > filter.maxMoves)
        return "too long: " + std::to_string(score.moves) + " moves";
    if (filter.maxForcedRun > 0) {
        int32_t run = LongestForcedRun(level, score.solution);
        if (run > filter.maxForcedRun) return "dull: " + std::to_string(run) + " forced moves in a row";
    }
    if (filter.greedyExpansions > 0) {
        // Without a set limit, a third of the floor count serves: on 45 floor cells a greedy win
        // in 15 pushes or fewer is too easy.
        int32_t easy = filter.easyPushes > 0 ? filter.easyPushes : FloorCount(level) / 3;
        int32_t greedy = GreedyPushes(level, filter.greedyExpansions);
        // A result of -1 means the greedy search found no win, which speaks for the level, so it
        // passes.
        if (greedy >= 0 && greedy <= easy)
            return "too easy: a greedy search wins in " + std::to_string(greedy) + " pushes";
    }
    return {};
}

std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& o) {
    std::vector<GeneratedLevel> out;
    const BoardRecipe& r = o.recipe;
    if (r.width < 3 || r.height < 3 || r.width > 64 || r.height > 64 || r.obstacles < 1 || o.count < 1) return out;
    if (r.obstacles * 4 + 2 > r.width * r.height) return out;
    GeneratorRandom rng(o.seed);
    std::set<std::string> seen;
    // Each level is the hardest of a few candidates that pass, so the easy boards random rooms tend to give lose.
    const size_t candidates = size_t(std::max(1, o.candidates));
    std::vector<GeneratedLevel> pool;
    // By default there are six attempts for each candidate wanted, plus 20: 5 levels from 4
    // candidates each give 5 * 4 * 6 + 20 = 140. When they run out, the list returned may be
    // shorter than count.
    const int32_t attempts = o.attempts > 0 ? o.attempts : o.count * int32_t(candidates) * 6 + 20;
    for (int32_t attempt = 0; attempt < attempts && int32_t(out.size()) < o.count; ++attempt) {
        Level level = MakeCandidate(rng, r);
        // The key is stored before solving, so a board that turns out unsuitable is not solved
        // again if it is drawn once more.
        if (!level.entities.empty() && seen.insert(BoardKey(level)).second) {
            LevelScore score;
            if (ScoreLevel(level, &score, o.stateLimit)) {
                level = TrimStubs(level, score.solution);
                // The trimmed level is scored again because dead cells and search states can
                // change with the floor, and the fewest-pushes solution may have used a cell that
                // was cut. The filters and the stored score thus describe the level that is handed
                // out.
                if (ScoreLevel(level, &score, o.stateLimit) && RejectReason(level, score, o.filter).empty()) {
                    GeneratedLevel g;
                    g.level = std::move(level);
                    g.score = std::move(score);
                    pool.push_back(std::move(g));
                }
            }
        }
        // Keeps collecting until the pool is full. On the last attempt a part-filled pool is used
        // as it is, so candidates that already passed are not wasted.
        if (pool.empty() || (pool.size() < candidates && attempt + 1 < attempts)) continue;
        size_t pick = 0;
        for (size_t i = 1; i < pool.size(); ++i)
            if (pool[i].score.difficulty > pool[pick].score.difficulty) pick = i;
        GeneratedLevel chosen = std::move(pool[pick]);
        // The losers are dropped, so the next level is chosen from new boards alone.
        pool.clear();
        // Numbers start at 1, since out does not yet hold this level.
        chosen.level.title = "Generated " + std::to_string(o.seed) + "-" + std::to_string(out.size() + 1);
        chosen.level.solution = chosen.score.solution;
        // par is the length of the fewest-moves solution, so it can be matched but not beaten.
        chosen.level.par = chosen.score.moves;
        out.push_back(std::move(chosen));
    }
    return out;
}

// Shorthand for GenerateLevels that leaves every other option at its default.
std::vector<GeneratedLevel> Generate(uint64_t seed, int32_t width, int32_t height, int32_t obstacles,
                                     int32_t count) {
    GeneratorOptions o;
    o.seed = seed;
    o.recipe.width = width;
    o.recipe.height = height;
    o.recipe.obstacles = obstacles;
    o.count = count;
    return GenerateLevels(o);
}

}  // namespace sq
