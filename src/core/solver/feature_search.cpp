// The feature-space search.
//
// Index
//   Features ............ filled goals, free areas, blocked doors, out-of-plan obstacles; rooms and doors found once
//   Search .............. cells of equal features taken in turn, least weight first within a cell
//   Expansion ........... every push, deadlock tests, the advisors' weights
//   Packing macro ....... one obstacle pushed along to the next goal of the packing order
//   Path ................ pushes back to a full LURD string
#include "core/solver/feature_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <queue>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "core/solver/assignment.h"
#include "core/solver/blocks.h"
#include "core/solver/corral_deadlock.h"
#include "core/solver/freeze.h"
#include "core/solver/packing_order.h"
#include "core/solver/pi_corral.h"
#include "core/solver/position_table.h"
#include "core/solver/walker.h"

namespace sq::solver {
namespace {

constexpr int64_t kUnreachable = 1 << 20;
constexpr uint32_t kNone = PortfolioSearch::kNoNode;
constexpr uint32_t kMacro = 0x80000000u;

bool Walled(const Board& b, int32_t c, int d) {
    return b.next[size_t(c)][size_t((d + 1) & 3)] < 0 && b.next[size_t(c)][size_t((d + 3) & 3)] < 0;
}

// ---- Features ------------------------------------------------------------------------------------------------

class FeatureMeter {
public:
    explicit FeatureMeter(const Board& b) : b_(b), n_(b.FloorCount()), stamp_(size_t(n_), 0) {
        // The packing order: goals that empty last when the solved position is taken apart are filled first.
        std::vector<int32_t> ranks = PackingRanks(b);
        plan_.resize(b.goals.size());
        for (size_t i = 0; i < plan_.size(); ++i) plan_[i] = int32_t(i);
        std::stable_sort(plan_.begin(), plan_.end(), [&](int32_t x, int32_t y) { return ranks[size_t(x)] < ranks[size_t(y)]; });
        // Doors: runs of one-wide cells that join two or more rooms (parts of the board between such runs).
        std::vector<int32_t> room(size_t(n_), -1), run(size_t(n_), -1), stack;
        auto narrow = [&](int32_t c) { return Walled(b, c, 0) || Walled(b, c, 1); };
        int32_t rooms = 0, runs = 0;
        for (int32_t c = 0; c < n_; ++c) {
            bool isNarrow = narrow(c);
            std::vector<int32_t>& part = isNarrow ? run : room;
            if (part[size_t(c)] >= 0) continue;
            int32_t id = isNarrow ? runs++ : rooms++;
            part[size_t(c)] = id;
            stack.assign(1, c);
            while (!stack.empty()) {
                int32_t x = stack.back();
                stack.pop_back();
                for (int32_t nb : b.next[size_t(x)])
                    if (nb >= 0 && narrow(nb) == isNarrow && part[size_t(nb)] < 0) part[size_t(nb)] = id, stack.push_back(nb);
            }
        }
        std::vector<std::vector<int32_t>> joins(static_cast<size_t>(runs));
        for (int32_t c = 0; c < n_; ++c) {
            if (run[size_t(c)] < 0) continue;
            for (int32_t nb : b.next[size_t(c)])
                if (nb >= 0 && room[size_t(nb)] >= 0) joins[size_t(run[size_t(c)])].push_back(room[size_t(nb)]);
        }
        door_.assign(size_t(n_), -1);
        std::vector<int32_t> doorOfRun(size_t(runs), -1);
        for (int32_t r = 0; r < runs; ++r) {
            std::vector<int32_t>& j = joins[size_t(r)];
            std::sort(j.begin(), j.end());
            if (std::unique(j.begin(), j.end()) - j.begin() >= 2) doorOfRun[size_t(r)] = doors_++;
        }
        for (int32_t c = 0; c < n_; ++c)
            if (run[size_t(c)] >= 0) door_[size_t(c)] = doorOfRun[size_t(run[size_t(c)])];
        doorCount_.assign(size_t(doors_), 0);
        area_.assign(size_t(n_), -1);
    }

    // The first empty goal of the packing order (an index into goals), or -1.
    int32_t NextGoal(const uint8_t* occ) const {
        for (int32_t g : plan_)
            if (!occ[b_.goals[size_t(g)]]) return g;
        return -1;
    }
    const std::vector<int32_t>& Plan() const { return plan_; }

    // Also keeps what MeasurePush needs of this position: its free areas and the obstacles in each door.
    PositionFeatures Measure(const uint8_t* occ, const std::vector<int32_t>& boxes) {
        PositionFeatures f;
        for (int32_t c : boxes) f.filled += b_.isGoal[size_t(c)];
        // Separate free areas.
        ++mark_;
        for (int32_t c = 0; c < n_; ++c) {
            if (occ[c] || stamp_[size_t(c)] == mark_) continue;
            int32_t id = f.areas++;
            Flood(c, occ, [&](int32_t x) { area_[size_t(x)] = id; });
        }
        // Doors with an obstacle in them.
        std::fill(doorCount_.begin(), doorCount_.end(), 0);
        for (int32_t c : boxes)
            if (int32_t d = door_[size_t(c)]; d >= 0) f.doors += doorCount_[size_t(d)]++ == 0;
        f.outOfPlan = OutOfPlan(occ, boxes);
        return f;
    }

    // The features of a child of the position last measured: its obstacle on `box` pushed on to the next cell `to`.
    // occ holds the child, reached(c) tells the player's area in it (which holds box), boxes() lists its obstacles.
    // Only the areas around the two cells are walked again; the out-of-plan parts stay as they were unless a goal
    // is filled or emptied.
    template <typename Reached, typename Boxes>
    PositionFeatures MeasurePush(const PositionFeatures& parent, const uint8_t* occ, int32_t box, int32_t to,
                                 Reached reached, Boxes boxes) {
        PositionFeatures f = parent;
        const bool goals = b_.isGoal[size_t(box)] || b_.isGoal[size_t(to)];
        f.filled += b_.isGoal[size_t(to)] - b_.isGoal[size_t(box)];
        // The areas that touched box lose it, and to, their own: they become those that hold box or touch to now.
        int32_t touched[4], count = 0;
        for (int32_t nb : b_.next[size_t(box)]) {
            if (nb < 0 || (nb != to && occ[nb])) continue;
            int32_t id = area_[size_t(nb)];
            if (std::find(touched, touched + count, id) == touched + count) touched[count++] = id;
        }
        int32_t made = 1;  // the player's
        ++mark_;
        for (int32_t nb : b_.next[size_t(to)]) {
            if (nb < 0 || occ[nb] || reached(nb) || stamp_[size_t(nb)] == mark_) continue;
            ++made;
            Flood(nb, occ, nullptr);
        }
        f.areas += made - count;
        if (int32_t d = door_[size_t(box)], e = door_[size_t(to)]; d != e) {
            f.doors -= d >= 0 && doorCount_[size_t(d)] == 1;
            f.doors += e >= 0 && doorCount_[size_t(e)] == 0;
        }
        if (goals) f.outOfPlan = OutOfPlan(occ, boxes());
        return f;
    }

private:
    // Out of plan: with the filled goals and the next one as walls, each part's loose obstacles beyond its empty
    // goals, which would have nowhere to go once the plan goes on; one of them beside the next goal is the one that
    // fills it. Neither a push between two cells without a goal (they share a part) changes it.
    int32_t OutOfPlan(const uint8_t* occ, const std::vector<int32_t>& boxes) {
        int32_t next = NextGoal(occ);
        int32_t nextCell = next >= 0 ? b_.goals[size_t(next)] : -1;
        ++mark_;
        if (nextCell >= 0) stamp_[size_t(nextCell)] = mark_;
        for (int32_t c : boxes)
            if (b_.isGoal[size_t(c)]) stamp_[size_t(c)] = mark_;
        bool fillsNext = false;
        int32_t out = 0;
        for (int32_t c = 0; c < n_; ++c) {
            if (stamp_[size_t(c)] == mark_) continue;
            int32_t loose = 0, empty = 0;
            bool besideNext = false;
            Flood(c, nullptr, [&](int32_t x) {
                if (occ[x]) ++loose;
                else if (b_.isGoal[size_t(x)]) ++empty;
                if (nextCell >= 0)
                    for (int32_t nb : b_.next[size_t(x)]) besideNext = besideNext || nb == nextCell;
            });
            out += std::max(0, loose - empty);
            fillsNext = fillsNext || (besideNext && loose > empty);
        }
        return out - fillsNext;
    }

    // Marks the part of c: over free cells when occ is given, else over every cell not marked yet.
    template <typename Visit = std::nullptr_t>
    void Flood(int32_t c, const uint8_t* occ, Visit visit) {
        stack_.assign(1, c);
        stamp_[size_t(c)] = mark_;
        while (!stack_.empty()) {
            int32_t x = stack_.back();
            stack_.pop_back();
            if constexpr (!std::is_same_v<Visit, std::nullptr_t>) visit(x);
            for (int32_t nb : b_.next[size_t(x)])
                if (nb >= 0 && stamp_[size_t(nb)] != mark_ && !(occ && occ[nb])) stamp_[size_t(nb)] = mark_, stack_.push_back(nb);
        }
    }

    const Board& b_;
    int32_t n_ = 0, doors_ = 0;
    std::vector<int32_t> plan_, door_, stack_;
    std::vector<int32_t> area_, doorCount_;  // of the position last measured: the free area of each cell; per door
    std::vector<uint32_t> stamp_;
    uint32_t mark_ = 0;
};

uint32_t CellKey(const PositionFeatures& f) {
    auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return byte(f.filled) << 24 | byte(f.areas) << 16 | byte(f.doors) << 8 | byte(f.outOfPlan);
}

// ---- Search --------------------------------------------------------------------------------------------------

class FeatureSearch final : public PortfolioSearch {
public:
    FeatureSearch(const Board& board, const SolverOptions& options, SolveResult* result, double memoryShare)
        : b_(board), opt_(options), r_(*result), memoryLimit_(size_t(double(options.memoryLimitBytes) * memoryShare)),
          n_(board.FloorCount()), boxCount_(int32_t(board.boxes.size())), words_(size_t(n_ + 63) / 64),
          table_(board.FloorCount(), int32_t(board.boxes.size())), walker_(board.cells.size()),
          childWalker_(board.cells.size()), meter_(board) {
        occ_.assign(size_t(n_), 0);
        scratch_.assign(words_, 0);
        nodeWords_.assign(words_, 0);
        macroSeen_.assign(size_t(n_) * 4, 0);
        corrals_ = std::make_unique<CorralDeadlocks>(board);
        sides_ = board.HasSides();
    }

    void Allow(uint64_t expansions) override { slice_ = expansions; }
    uint64_t Allowed() const override { return slice_; }
    bool Paused() const override { return paused_; }
    uint64_t Stored() const override { return table_.Size(); }
    size_t Memory() const override {
        return table_.MemoryBytes() + parent_.MemoryBytes() + move_.MemoryBytes() + weight_.MemoryBytes() +
               h_.MemoryBytes() + closed_.MemoryBytes() + cellOfNode_.MemoryBytes() + inCells_ * sizeof(Entry) +
               macroBytes_ + macros_.capacity() * sizeof(std::vector<uint32_t>) + corrals_->MemoryBytes() + cellOf_.size() * 32;
    }
    void SetPartner(PortfolioSearch* partner) override { partner_ = partner; }

    uint32_t Known(const uint64_t* w, uint32_t player) override {
        uint32_t node = table_.Find(w, int32_t(player));
        if (node == PositionTable::kMissing || (parent_[node] == kNone && node != root_)) return kNone;
        return node;
    }

    std::vector<uint32_t> Pushes(uint32_t node) const override {
        std::vector<uint32_t> pushes;
        for (uint32_t n = node; parent_[n] != kNone; n = parent_[n]) {
            if (move_[n] & kMacro) {
                const std::vector<uint32_t>& m = macros_[move_[n] & ~kMacro];
                pushes.insert(pushes.end(), m.rbegin(), m.rend());
            } else {
                pushes.push_back(move_[n]);
            }
        }
        std::reverse(pushes.begin(), pushes.end());
        return pushes;
    }

    bool Start() override {
        start_ = std::chrono::steady_clock::now();
        for (int32_t c : b_.boxes) SetBit(scratch_.data(), c), occ_[size_t(c)] = 1;
        boxList_ = b_.boxes;
        int32_t player = walker_.Walk(b_, occ_.data(), b_.player);
        PrepareBase(b_.player);
        int64_t h = base_.Total();
        PositionFeatures f = meter_.Measure(occ_.data(), boxList_);
        for (int32_t c : boxList_) occ_[size_t(c)] = 0;
        if (h >= kUnreachable) {
            Finish(SolveStatus::Unsolvable, "an obstacle can never reach a goal");
            return false;
        }
        bool isNew = false;
        root_ = FindOrAdd(scratch_.data(), uint32_t(player), &isNew);
        h_[root_] = uint16_t(std::min<int64_t>(h, 0xFFFF));
        Open(root_, CellFor(f));
        return true;
    }

    // Its turns start short and double up to the budget: small boards that it solves at once cost the others
    // little, and a long search still gets its full share.
    bool Step(uint64_t budget) override {
        paused_ = false;
        const uint64_t turn = std::min(budget, turn_);
        while (turnDone_ < turn && inCells_ > 0) {
            if (slice_ == 0) return paused_ = true, false;
            do cellTurn_ = (cellTurn_ + 1) % cells_.size();
            while (cells_[cellTurn_].empty());
            Entry e = cells_[cellTurn_].top();
            cells_[cellTurn_].pop();
            --inCells_;
            uint32_t node = e.node;
            if (closed_[node]) continue;
            if (table_.Full()) {
                Finish(SolveStatus::OutOfMemory, "position limit of " + std::to_string(table_.Size()) + " reached");
                return true;
            }
            closed_[node] = 1;
            ++turnDone_;
            --slice_;
            ++r_.statesExpanded;
            if (++sinceCheck_ >= 256) {
                sinceCheck_ = 0;
                if (LimitReached(opt_, start_, table_.Size(), Memory(), memoryLimit_, &r_)) return true;
            }
            if (uint32_t goal = Expand(node); goal != kNone) {
                Solution(goal);
                return true;
            }
        }
        turnDone_ = 0;
        turn_ = std::min(turn * 2, budget);
        if (inCells_ > 0) return false;
        Finish(SolveStatus::Unsolvable, "every reachable position was searched");
        return true;
    }

private:
    struct Entry {
        uint32_t key, node;
        // Newest first among equals: depth on plateaus.
        bool operator>(const Entry& o) const { return key != o.key ? key > o.key : node < o.node; }
    };
    using Queue = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

    static void SetBit(uint64_t* w, int32_t c) { w[c >> 6] |= uint64_t(1) << (c & 63); }
    static void ClearBit(uint64_t* w, int32_t c) { w[c >> 6] &= ~(uint64_t(1) << (c & 63)); }

    uint32_t FindOrAdd(const uint64_t* w, uint32_t player, bool* isNew) {
        uint32_t node = table_.FindOrAdd(w, int32_t(player), isNew);
        if (*isNew) {
            parent_.push_back(kNone);
            move_.push_back(0);
            weight_.push_back(0);
            h_.push_back(0);
            closed_.push_back(0);
            cellOfNode_.push_back(0);
        }
        return node;
    }

    uint32_t CellFor(const PositionFeatures& f) {
        auto [it, added] = cellOf_.try_emplace(CellKey(f), uint32_t(cells_.size()));
        if (added) cells_.emplace_back();
        return it->second;
    }

    void Open(uint32_t node, uint32_t cell) {
        cellOfNode_[node] = cell;
        uint32_t key = uint32_t(std::min<uint32_t>(weight_[node], 0xFFFF)) << 16 | h_[node];
        cells_[cell].push(Entry{key, node});
        ++inCells_;
    }

    void Finish(SolveStatus status, std::string reason) {
        r_.status = status;
        r_.reason = std::move(reason);
        r_.statesStored = table_.Size();
        r_.memoryBytes = Memory();
    }

    // ---- Deadlocks and bound -----------------------------------------------------------------------------------

    // Costs of an obstacle on c toward each goal, for the player at p (whose side of c it reaches).
    void FillCosts(int64_t* cost, int32_t c, int32_t p) const {
        int32_t goals = int32_t(b_.goals.size());
        uint8_t s = sides_ ? b_.SideOf(c, p) : kNoSide;
        for (int32_t g = 0; g < goals; ++g) {
            uint16_t d = sides_ ? (s == kNoSide ? kNoDistance : b_.sideDistance[size_t(g)][size_t(c) * 4 + s])
                                : b_.goalDistance[size_t(g)][size_t(c)];
            cost[g] = d == kNoDistance ? kUnreachable : d;
        }
        if (int32_t g = b_.goalIndex[size_t(c)]; g >= 0) cost[g] = 0;  // on its goal, whatever side the player is
    }

    // The assignment for boxList_ with the player at p; row i is boxList_[i].
    void PrepareBase(int32_t p) {
        base_.Reset(boxCount_);
        for (int32_t i = 0; i < boxCount_; ++i) FillCosts(&base_.Cost(i, 0), boxList_[size_t(i)], p);
        base_.Solve();
    }

    // The bound of the child whose obstacle of row `row` now stands on c with the player at p (occ_ holds the
    // child), or kUnreachable when the child is lost.
    int64_t ChildBound(int32_t row, int32_t c, int32_t p) {
        if (freeze_.Dead(occ_.data(), c)) return kUnreachable;
        costs_.resize(size_t(boxCount_));
        FillCosts(costs_.data(), c, p);
        return base_.TotalWithRow(row, costs_.data());
    }

    // ---- Expansion ---------------------------------------------------------------------------------------------

    struct Child {
        uint32_t node;
        uint32_t edge;  // box << 2 | direction, or kMacro | index into macros_ once added
        bool fresh;
        PositionFeatures f;
        bool advised = false;
    };

    // Adds the child in scratch_ / occ_ (its obstacle of row `row` now on `at`, the player on `stand`). Returns false when it is lost; sets *won when it wins or meets the
    // partner's known positions.
    bool Consider(int32_t row, int32_t at, int32_t stand, int32_t covered, uint32_t edge, bool* won) {
        const bool single = !(edge & kMacro);
        const bool kept = single && KeepsArea(stand, at);
        uint32_t player = kept ? uint32_t(std::min(parentSmallest_, stand)) : uint32_t(childWalker_.Reach(b_, occ_.data(), stand));
        bool isNew = false;
        uint32_t child = FindOrAdd(scratch_.data(), player, &isNew);
        if (isNew) {
            int64_t h = ChildBound(row, at, stand);
            if (h >= kUnreachable) {
                closed_[child] = 1;  // remembered so it is never examined again
                return false;
            }
            h_[child] = uint16_t(std::min<int64_t>(h, 0xFFFF));
            if (covered == int32_t(b_.goals.size()) || (partner_ && (met_ = partner_->Known(scratch_.data(), player)) != kNone)) {
                *won = true;
                won_ = child;
            }
        } else if (closed_[child] || parent_[child] == kNone) {
            return false;  // expanded already, lost, or the root
        }
        auto boxes = [&]() -> const std::vector<int32_t>& {
            boxes_.assign(boxList_.begin(), boxList_.end());
            boxes_[size_t(row)] = at;
            return boxes_;
        };
        auto reached = [&](int32_t c) {
            return kept ? c == stand || (c != at && walker_.Reached(c)) : childWalker_.Reached(c);
        };
        PositionFeatures f = single ? meter_.MeasurePush(here_, occ_.data(), stand, at, reached, boxes)
                                    : meter_.Measure(occ_.data(), boxes());
        children_.push_back(Child{child, edge, isNew, f});
        return true;
    }

    // Whether the push from box to `to` (occ_ holds the child) leaves the player's area that of the parent's walk
    // less `to`, with box: box joins no other area, and `to`'s free sides stay joined around it. Also false when
    // `to` was the area's smallest cell, which names it.
    bool KeepsArea(int32_t box, int32_t to) const {
        for (int32_t nb : b_.next[size_t(box)])
            if (nb >= 0 && !occ_[size_t(nb)] && !walker_.Reached(nb)) return false;
        if (!walker_.Reached(to)) return true;
        return to != parentSmallest_ && JoinedAround(b_, occ_.data(), to);
    }

    // Lists the position's obstacles in boxList_ (ascending) and marks them in occ_.
    void Occupy(const uint64_t* w) {
        boxList_.clear();
        for (size_t i = 0; i < words_; ++i)
            for (uint64_t bits = w[i]; bits; bits &= bits - 1) boxList_.push_back(int32_t(i * 64 + size_t(std::countr_zero(bits))));
        for (int32_t c : boxList_) occ_[size_t(c)] = 1;
    }

    uint32_t Expand(uint32_t node) {
        int32_t player = table_.Unpack(node, nodeWords_.data());
        const uint64_t* w = nodeWords_.data();
        Occupy(w);
        parentSmallest_ = walker_.Walk(b_, occ_.data(), player);
        int32_t corral = piCorrals_.Find(occ_.data(), boxList_, walker_);
        if (corral == PiCorrals::kDead || corrals_->AnyDead(occ_.data(), boxList_, walker_.Order())) {
            for (int32_t c : boxList_) occ_[size_t(c)] = 0;
            return kNone;
        }
        PrepareBase(player);
        const PositionFeatures here = here_ = meter_.Measure(occ_.data(), boxList_);
        int32_t covered = here.filled;
        children_.clear();
        bool won = false;
        for (int32_t i = 0; i < boxCount_ && !won; ++i) {
            int32_t box = boxList_[size_t(i)];
            if (corral >= 0 && !piCorrals_.InCorral(box, corral)) continue;
            for (int d = 0; d < 4 && !won; ++d) {
                int32_t to = b_.next[size_t(box)][size_t(d)];
                if (to < 0 || occ_[size_t(to)] || b_.dead[size_t(to)]) continue;
                int32_t from = b_.next[size_t(box)][size_t(Opposite(d))];
                if (from < 0 || !walker_.Reached(from) || b_.Stranded(to, box)) continue;
                std::copy(w, w + words_, scratch_.begin());
                ClearBit(scratch_.data(), box);
                SetBit(scratch_.data(), to);
                occ_[size_t(box)] = 0;
                occ_[size_t(to)] = 1;
                Consider(i, to, box, covered - b_.isGoal[size_t(box)] + b_.isGoal[size_t(to)], uint32_t(box) << 2 | uint32_t(d), &won);
                occ_[size_t(to)] = 0;
                occ_[size_t(box)] = 1;
            }
        }
        if (!won) PackingMacro(w, covered, &won);
        if (won) {
            for (const Child& c : children_) Link(node, c, 0);
            for (int32_t c : boxList_) occ_[size_t(c)] = 0;
            return won_;
        }
        Advise(here);
        for (const Child& c : children_) Link(node, c, c.advised ? 0 : 1);
        for (int32_t c : boxList_) occ_[size_t(c)] = 0;
        return kNone;
    }

    // The advisors: each picks at most one child that improves its feature, the first of the best.
    void Advise(const PositionFeatures& here) {
        auto pick = [&](auto value, int32_t now) {
            Child* best = nullptr;
            int32_t bestValue = now;
            for (Child& c : children_)
                if (int32_t v = value(c.f); v < bestValue) best = &c, bestValue = v;
            if (best) best->advised = true;
        };
        pick([](const PositionFeatures& f) { return -f.filled; }, -here.filled);
        pick([](const PositionFeatures& f) { return f.areas; }, here.areas);
        pick([](const PositionFeatures& f) { return f.doors; }, here.doors);
        pick([](const PositionFeatures& f) { return f.outOfPlan; }, here.outOfPlan);
        // The packing macro is the packing advisor's own move.
        for (Child& c : children_)
            if (c.edge & kMacro) c.advised = true;
    }

    // Queues the child with the parent's weight plus `add`, or moves it to a lighter way when it was queued heavier.
    void Link(uint32_t node, const Child& c, uint32_t add) {
        uint32_t weight = std::min<uint32_t>(weight_[node] + add, 0xFFFF);
        if (!c.fresh && weight >= weight_[c.node]) return;
        parent_[c.node] = node;
        if (c.edge & kMacro) {
            move_[c.node] = kMacro | uint32_t(macros_.size());
            macros_.push_back(pendingMacro_);
            macroBytes_ += pendingMacro_.size() * sizeof(uint32_t);
        } else {
            move_[c.node] = c.edge;
        }
        weight_[c.node] = uint16_t(weight);
        Open(c.node, c.fresh ? CellFor(c.f) : cellOfNode_[c.node]);
    }

    // ---- Packing macro -------------------------------------------------------------------------------------------

    // The packing advisor's move: a loose obstacle pushed, the others standing still, onto the first empty goal of
    // the packing order, by the fewest pushes, trying the obstacles nearest that goal first. occ_ holds the
    // position and walker_ the player's walk over it.
    void PackingMacro(const uint64_t* w, int32_t covered, bool* won) {
        int32_t goal = meter_.NextGoal(occ_.data());
        if (goal < 0) return;
        int32_t target = b_.goals[size_t(goal)];
        candidates_.clear();
        for (int32_t i = 0; i < boxCount_; ++i) {
            int32_t c = boxList_[size_t(i)];
            if (b_.isGoal[size_t(c)]) continue;
            uint32_t best = kNoDistance;
            for (int e = 0; e < 4; ++e) {
                int32_t nb = b_.next[size_t(c)][size_t(e)];
                if (nb < 0 || occ_[size_t(nb)] || !walker_.Reached(nb)) continue;
                uint8_t s = sides_ ? b_.SideOf(c, nb) : kNoSide;
                uint16_t d = s != kNoSide ? b_.sideDistance[size_t(goal)][size_t(c) * 4 + s] : b_.goalDistance[size_t(goal)][size_t(c)];
                best = std::min<uint32_t>(best, d);
            }
            if (best != kNoDistance) candidates_.push_back({best, i});
        }
        std::sort(candidates_.begin(), candidates_.end());
        constexpr size_t kTries = 3;
        for (size_t k = 0; k < candidates_.size() && k < kTries; ++k) {
            int32_t row = candidates_[k].second, box = boxList_[size_t(row)];
            if (!PushAlong(box, target)) continue;
            if (pendingMacro_.size() < 2) return;  // one push: the plain child already
            int32_t last = int32_t(pendingMacro_.back());
            int32_t stand = last >> 2;  // the player ends where the obstacle stood before the last push
            std::copy(w, w + words_, scratch_.begin());
            ClearBit(scratch_.data(), box);
            SetBit(scratch_.data(), target);
            occ_[size_t(box)] = 0;
            occ_[size_t(target)] = 1;
            Consider(row, target, stand, covered + 1, kMacro, won);
            occ_[size_t(target)] = 0;
            occ_[size_t(box)] = 1;
            return;
        }
    }

    // A breadth-first search over (obstacle cell, last push) for the obstacle on `box` alone; the pushes into
    // pendingMacro_ when it reaches target. occ_ holds the position, walker_ the player's walk over it.
    bool PushAlong(int32_t box, int32_t target) {
        ++macroMark_;
        macroStates_.clear();
        pendingMacro_.clear();
        occ_[size_t(box)] = 0;
        auto add = [&](int32_t from, int d, int32_t parent) {
            int32_t to = b_.next[size_t(from)][size_t(d)];
            if (to < 0 || occ_[size_t(to)] || b_.dead[size_t(to)] || b_.Stranded(to, from)) return false;
            uint32_t& seen = macroSeen_[size_t(to) * 4 + size_t(d)];
            if (seen == macroMark_) return false;
            seen = macroMark_;
            macroStates_.push_back({to, d, parent});
            return to == target;
        };
        bool found = false;
        for (int d = 0; d < 4 && !found; ++d) {
            int32_t from = b_.next[size_t(box)][size_t(Opposite(d))];
            if (from >= 0 && walker_.Reached(from)) found = add(box, d, -1);
        }
        // The obstacle stays in the free part around box: one walk of its blocks tells, wherever it stands, which
        // of its sides the player gets to.
        if (!found && !macroStates_.empty()) blocks_.Find(b_, occ_.data(), box);
        for (size_t head = 0; head < macroStates_.size() && !found; ++head) {
            MacroState st = macroStates_[head];
            for (int e = 0; e < 4 && !found; ++e) {
                int32_t f = b_.next[size_t(st.box)][size_t(Opposite(e))];
                int32_t to = b_.next[size_t(st.box)][size_t(e)];
                if (f < 0 || occ_[size_t(f)] || to < 0 || occ_[size_t(to)]) continue;
                if (blocks_.Joined(st.box, Opposite(st.dir), Opposite(e))) found = add(st.box, e, int32_t(head));
            }
        }
        occ_[size_t(box)] = 1;
        if (!found) return false;
        for (int32_t i = int32_t(macroStates_.size()) - 1; i >= 0; i = macroStates_[size_t(i)].parent) {
            const MacroState& st = macroStates_[size_t(i)];
            pendingMacro_.push_back(uint32_t(b_.next[size_t(st.box)][size_t(Opposite(st.dir))]) << 2 | uint32_t(st.dir));
        }
        std::reverse(pendingMacro_.begin(), pendingMacro_.end());
        return true;
    }

    // ---- Path --------------------------------------------------------------------------------------------------

    void Solution(uint32_t goal) {
        std::vector<uint32_t> pushes = Pushes(goal);
        if (met_ != kNone) {
            std::vector<uint32_t> rest = partner_->Pushes(met_);
            pushes.insert(pushes.end(), rest.begin(), rest.end());
        }
        r_.status = SolveStatus::Solved;
        r_.lurd = MovesOfPushes(b_, walker_, pushes);
        r_.moves = int32_t(r_.lurd.size());
        r_.pushes = int32_t(pushes.size());
        r_.statesStored = table_.Size();
        r_.memoryBytes = Memory();
    }

    const Board& b_;
    const SolverOptions& opt_;
    SolveResult& r_;
    size_t memoryLimit_ = 0;
    int32_t n_ = 0, boxCount_ = 0;
    size_t words_ = 1;
    bool sides_ = false;
    PositionTable table_;
    Walker walker_, childWalker_;
    Blocks blocks_{b_.FloorCount()};
    FeatureMeter meter_;
    FreezeCheck freeze_{b_};
    PiCorrals piCorrals_{b_};
    std::unique_ptr<CorralDeadlocks> corrals_;
    Assignment base_;
    std::vector<int64_t> costs_;
    PortfolioSearch* partner_ = nullptr;
    uint32_t met_ = kNone, won_ = kNone, root_ = kNone;
    std::chrono::steady_clock::time_point start_;
    uint64_t turnDone_ = 0, slice_ = ~uint64_t(0), sinceCheck_ = 0;
    uint64_t turn_ = kFirstTurn;
    static constexpr uint64_t kFirstTurn = 256;
    bool paused_ = false;

    // Per node.
    ChunkedColumn<uint32_t> parent_, move_, cellOfNode_;
    ChunkedColumn<uint16_t> weight_, h_;
    ChunkedColumn<uint8_t> closed_;  // expanded, or lost
    std::vector<std::vector<uint32_t>> macros_;
    size_t macroBytes_ = 0;

    std::vector<Queue> cells_;
    std::unordered_map<uint32_t, uint32_t> cellOf_;
    size_t cellTurn_ = 0, inCells_ = 0;

    std::vector<uint8_t> occ_;
    std::vector<uint64_t> scratch_, nodeWords_;
    std::vector<int32_t> boxList_, boxes_;
    std::vector<Child> children_;
    PositionFeatures here_;      // of the position being expanded
    int32_t parentSmallest_ = 0;  // the smallest cell of its player's area
    std::vector<std::pair<uint32_t, int32_t>> candidates_;
    struct MacroState {
        int32_t box, dir, parent;
    };
    std::vector<MacroState> macroStates_;
    std::vector<uint32_t> macroSeen_, pendingMacro_;
    uint32_t macroMark_ = 0;
};

}  // namespace

std::unique_ptr<PortfolioSearch> MakeFeatureSearch(const Board& board, const SolverOptions& options, SolveResult* result,
                                                   double memoryShare) {
    return std::make_unique<FeatureSearch>(board, options, result, memoryShare);
}

PositionFeatures FeaturesOf(const Board& board, const uint8_t* occupied) {
    std::vector<int32_t> boxes;
    for (int32_t c = 0; c < board.FloorCount(); ++c)
        if (occupied[c]) boxes.push_back(c);
    FeatureMeter meter(board);
    return meter.Measure(occupied, boxes);
}

PositionFeatures FeaturesAfterPush(const Board& board, const uint8_t* occupied, int32_t box, int d) {
    std::vector<uint8_t> occ(occupied, occupied + board.FloorCount());
    std::vector<int32_t> boxes;
    for (int32_t c = 0; c < board.FloorCount(); ++c)
        if (occ[size_t(c)]) boxes.push_back(c);
    FeatureMeter meter(board);
    PositionFeatures parent = meter.Measure(occ.data(), boxes);
    int32_t to = board.next[size_t(box)][size_t(d)];
    occ[size_t(box)] = 0;
    occ[size_t(to)] = 1;
    std::replace(boxes.begin(), boxes.end(), box, to);
    Walker walker(board.cells.size());
    walker.Reach(board, occ.data(), box);
    return meter.MeasurePush(parent, occ.data(), box, to, [&](int32_t c) { return walker.Reached(c); },
                             [&]() -> const std::vector<int32_t>& { return boxes; });
}

}  // namespace sq::solver
