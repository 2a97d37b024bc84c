// The push-level search: best-first over (obstacle set, player region) states stored in a flat arena.
//
// Index
//   Special boards ...... no goal, fewer obstacles than goals, already solved
//   Search .............. state arena, open-addressing table, open list, limits
//   Goal macro .......... default mode, forward: an obstacle on a goal goes on to the deepest empty goal
//   Deadlocks ........... dead cells (board), stranded and frozen obstacles, PI-corrals, the assignment bound
//   Expansion ........... pushes forward; pulls backward from the solved position (default mode only)
//   Path ................ push list back to a full LURD string
//   Solve ............... the default mode's portfolio: a forward and a two-list backward search taking turns
#include "core/solver/solver.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <memory>
#include <queue>
#include <unordered_map>

#include "core/solver/assignment.h"
#include "core/solver/corral_deadlock.h"
#include "core/solver/feature_search.h"
#include "core/solver/freeze.h"
#include "core/solver/packing_order.h"
#include "core/solver/pattern_deadlock.h"
#include "core/solver/pi_corral.h"
#include "core/solver/portfolio_search.h"
#include "core/solver/position_table.h"
#include "core/solver/solver_board.h"
#include "core/solver/walker.h"

namespace sq {

const char* ToString(SolveStatus s) {
    switch (s) {
        case SolveStatus::Solved: return "solved";
        case SolveStatus::Unsolvable: return "unsolvable";
        case SolveStatus::TimedOut: return "timed out";
        case SolveStatus::OutOfMemory: return "out of memory";
        case SolveStatus::Cancelled: return "cancelled";
        case SolveStatus::Invalid: return "invalid";
    }
    return "?";
}

const char* ToString(SolveMode m) {
    switch (m) {
        case SolveMode::Any: return "any";
        case SolveMode::OptimalMoves: return "optimal moves";
        case SolveMode::OptimalPushes: return "optimal pushes";
    }
    return "?";
}

namespace solver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kUnreachable = 1 << 20;  // assignment cost of an obstacle that cannot reach a goal
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kDeadH = 0xFFFFFFFFu;  // h of a position proven lost
constexpr uint8_t kDeferred = 2;         // closed_ of a position kept aside until nothing else is left

std::string SecondsText(double s) {
    std::string t = std::to_string(s);
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}


// ---- Special boards ------------------------------------------------------------------------------------------

// No goal: the first completed push wins, so the answer is the nearest push.
SolveResult SolveWithoutGoals(const Board& b) {
    SolveResult r;
    std::vector<uint8_t> occ(b.cells.size(), 0);
    for (int32_t c : b.boxes) occ[size_t(c)] = 1;
    Walker w(b.cells.size());
    w.Walk(b, occ.data(), b.player);
    r.statesExpanded = 1;
    r.statesStored = 1;
    for (int32_t c : w.Order()) {
        for (int d = 0; d < 4; ++d) {
            int32_t box = b.next[size_t(c)][size_t(d)];
            if (box < 0 || !occ[size_t(box)]) continue;
            int32_t beyond = b.next[size_t(box)][size_t(d)];
            if (beyond < 0 || occ[size_t(beyond)]) continue;
            r.status = SolveStatus::Solved;
            r.lurd = w.PathTo(b, c) + kPushLetters[d];
            r.moves = int32_t(r.lurd.size());
            r.pushes = 1;
            return r;
        }
    }
    r.status = SolveStatus::Unsolvable;
    r.reason = "the board has no goal and no obstacle can be pushed";
    return r;
}

// ---- Search --------------------------------------------------------------------------------------------------

class Search final : public PortfolioSearch {
public:
    // reverse: search by pulls from the solved position back to the start (default mode, no surplus obstacles).
    // memoryShare: the part of the memory limit this search may use.
    // weight: of the bound against pushes so far in the default mode's order.
    // featureCells: a second open list over the same table that sorts positions into cells by goals still empty
    // and by the number of separate player areas, and takes from each cell in turn: positions with rare features
    // get expanded as often as crowded ones, which finds the rearrangements a bound-driven order keeps putting
    // off. The two lists take turns, so a state either expands counts once.
    // packing: the order is by goals still empty first, then by pushes since the last goal was filled plus the
    // distance of the nearest loose obstacle to an empty goal. Each goal filled is a stage; within one the search
    // is a short A* toward any next goal, so clearing a path costs a push a time, where the full bound also charges
    // every obstacle moved out of the way for its distance. Same expansions otherwise, so just as complete.
    Search(const Board& board, const SolverOptions& options, SolveResult* result, bool reverse = false,
           double memoryShare = 1.0, uint64_t weight = 4, bool featureCells = false, bool packing = false)
        : b_(board), opt_(options), r_(*result), walker_(board.cells.size()), childWalker_(board.cells.size()),
          macroWalker_(board.cells.size()),
          reverse_(reverse), memoryLimit_(size_t(double(options.memoryLimitBytes) * memoryShare)), weight_(weight),
          table_(board.FloorCount(), int32_t(board.boxes.size())), featureCells_(featureCells),
          packing_(packing && !reverse) {
        n_ = board.FloorCount();
        words_ = size_t(n_ + 63) / 64;
        exactPlayer_ = options.mode == SolveMode::OptimalMoves;
        surplus_ = int32_t(board.boxes.size()) - int32_t(board.goals.size());
        occ_.assign(size_t(n_), 0);
        scratch_.assign(words_, 0);
        nodeWords_.assign(words_, 0);
        boxCount_ = int32_t(board.boxes.size());
        usePiCorrals_ = greedy_ && surplus_ == 0 && !reverse_;
        if (usePiCorrals_) corrals_ = std::make_unique<CorralDeadlocks>(board);
        if (reverse_) {
            sides_ = false;
            // Pull distances to each start cell are push distances from it.
            for (int32_t start : board.boxes) {
                std::vector<uint16_t> dist(size_t(n_), kNoDistance);
                std::vector<int32_t> queue{start};
                dist[size_t(start)] = 0;
                for (size_t head = 0; head < queue.size(); ++head) {
                    int32_t c = queue[head];
                    for (int d = 0; d < 4; ++d) {
                        int32_t to = board.next[size_t(c)][size_t(d)];
                        if (to < 0 || dist[size_t(to)] != kNoDistance || board.next[size_t(c)][size_t(Opposite(d))] < 0)
                            continue;
                        dist[size_t(to)] = uint16_t(dist[size_t(c)] + 1);
                        queue.push_back(to);
                    }
                }
                reverseDistance_.push_back(std::move(dist));
            }
            reverseDead_.assign(size_t(n_), 1);
            for (const auto& dist : reverseDistance_)
                for (int32_t c = 0; c < n_; ++c)
                    if (dist[size_t(c)] != kNoDistance) reverseDead_[size_t(c)] = 0;
            // One cell's costs side by side: a row of the assignment is one read.
            reverseCost_.assign(size_t(n_) * size_t(boxCount_), kUnreachable);
            for (int32_t t = 0; t < boxCount_; ++t)
                for (int32_t c = 0; c < n_; ++c)
                    if (uint16_t d = reverseDistance_[size_t(t)][size_t(c)]; d != kNoDistance)
                        reverseCost_[size_t(c) * size_t(boxCount_) + size_t(t)] = d;
            startWords_.assign(words_, 0);
            for (int32_t c : board.boxes) SetBit(startWords_.data(), c);
        }
        if (greedy_ && !reverse_ && surplus_ == 0) {
            std::vector<int32_t> ranks = PackingRanks(board);
            rankOfCell_.assign(size_t(n_), -1);
            for (size_t i = 0; i < ranks.size(); ++i) {
                rankOfCell_[size_t(board.goals[i])] = ranks[i];
                if (ranks[i] > 0) goalMacros_ = true;
            }
            macroSeen_.assign(size_t(n_) * 4, 0);
            if (goalMacros_) FindGoalRooms();
        }
        if (packing_) BuildNearestGoals();
        if (packing_ && surplus_ == 0 && options.roomExits) {
            rooms_ = std::make_unique<RoomExits>(board);
            if (!rooms_->Active()) rooms_.reset();
        }
        // Columns past the goals are free slots for surplus obstacles.
        base_.Reset(boxCount_);
        spareBase_.Reset(boxCount_);
    }

    // A table of lost obstacle patterns, shared by the forward searches of one solve; null for none.
    void UsePatterns(const PatternDeadlocks* patterns) override { patterns_ = patterns; }
    void Allow(uint64_t expansions) override { slice_ = expansions; }
    uint64_t Allowed() const override { return slice_; }
    bool Paused() const override { return paused_; }
    uint64_t Stored() const override { return table_.Size(); }

    // The default mode's searches meet: a position one of them adds that the other holds with a known way (from the
    // start, or on to the solved position) joins the two halves into a solution.
    void SetPartner(PortfolioSearch* partner) override { partner_ = partner; }

    // The node of a position held with a known way to it, or kNone.
    uint32_t Known(const uint64_t* w, uint32_t player) override {
        uint32_t node = table_.Find(w, int32_t(player));
        if (node == PositionTable::kMissing || (parent_[node] == kNone && node >= rootCount_)) return kNone;
        return node;
    }

    // The pushes from the start to node (forward), or from node to the solved position (backward), in play order.
    std::vector<uint32_t> Pushes(uint32_t node) const override {
        std::vector<uint32_t> pushes;
        for (uint32_t n = node; parent_[n] != kNone; n = parent_[n]) {
            if (push_[n] & kMacro) {
                const std::vector<uint32_t>& m = macros_[push_[n] & ~kMacro];
                pushes.insert(pushes.end(), m.rbegin(), m.rend());
            } else {
                pushes.push_back(push_[n]);
            }
        }
        if (!reverse_) std::reverse(pushes.begin(), pushes.end());  // a pull chain reads forward already
        return pushes;
    }
    size_t Memory() const override { return MemoryUsed(); }

    void Run() {
        if (!Start()) return;
        while (!Step(uint64_t(1) << 40)) {
        }
    }

    // Adds the roots; false when the answer is known already (result filled in).
    bool Start() override {
        start_ = Clock::now();
        std::fill(scratch_.begin(), scratch_.end(), 0);
        const std::vector<int32_t>& from = reverse_ ? b_.goals : b_.boxes;
        for (int32_t c : from) SetBit(scratch_.data(), c);
        int64_t h = RootBound();
        if (h >= kUnreachable) {
            Finish(SolveStatus::Unsolvable, "an obstacle can never reach a goal");
            return false;
        }
        for (int32_t c : from) occ_[size_t(c)] = 1;
        std::vector<uint32_t> players;
        if (!reverse_) {
            int32_t smallest = walker_.Walk(b_, occ_.data(), b_.player);
            players.push_back(uint32_t(exactPlayer_ ? b_.player : smallest));
        } else {
            // The solved position with the player in each area it can end in.
            std::vector<uint8_t> seen(size_t(n_), 0);
            for (int32_t c = 0; c < n_; ++c) {
                if (occ_[size_t(c)] || seen[size_t(c)]) continue;
                players.push_back(uint32_t(walker_.Walk(b_, occ_.data(), c)));
                for (int32_t r : walker_.Order()) seen[size_t(r)] = 1;
            }
        }
        uint16_t rootFeature = featureCells_ ? Features(int32_t(std::count_if(from.begin(), from.end(), [&](int32_t c) {
                                                   return b_.isGoal[size_t(c)] != 0;
                                               })))
                                           : 0;
        for (int32_t c : from) occ_[size_t(c)] = 0;
        for (uint32_t player : players) {
            bool isNew = false;
            uint32_t root = FindOrAdd(scratch_.data(), player, &isNew);
            if (featureCells_) features_[root] = rootFeature;
            parent_[root] = kNone;
            push_[root] = 0;
            g_[root] = 0;
            h_[root] = uint32_t(h);
            if (packing_) {
                for (int32_t c : from) occ_[size_t(c)] = 1;
                boxList_ = from;
                stage_[root] = 0;
                packKey_[root] = PackingKey(0, -1, -1, [&](int32_t c) { return walker_.Reached(c); }, uint32_t(h));
                boxList_.clear();
                for (int32_t c : from) occ_[size_t(c)] = 0;
            }
            Open(root);
        }
        rootCount_ = table_.Size();
        return true;
    }

    // Expands up to budget states; true when finished (result filled in). Allow(n) pauses it after n more
    // expansions (Paused()); the next call with the same budget goes on with that turn where it stopped.
    bool Step(uint64_t budget) override {
        paused_ = false;
        for (; turnDone_ < budget && !(open_.empty() && inCells_ == 0);) {
            if (slice_ == 0) return paused_ = true, false;
            bool second = open_.empty() || (inCells_ > 0 && (++pops_ & 1));
            Entry e;
            if (!second) {
                e = open_.top();
                open_.pop();
            } else {
                do cellTurn_ = (cellTurn_ + 1) % cells_.size();
                while (cells_[cellTurn_].empty());
                e = cells_[cellTurn_].top();
                cells_[cellTurn_].pop();
                --inCells_;
            }
            if (second != baseList_) {
                // Each list keeps its own assignment: its pops follow one another closely, the other list's do not.
                std::swap(base_, spareBase_);
                std::swap(rowBox_, spareRowBox_);
                std::swap(rowOfCell_, spareRowOfCell_);
                std::swap(baseSolved_, spareBaseSolved_);
                baseList_ = second;
            }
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
            if (!greedy_ && h_[node] == 0 && AllGoalsCovered(node)) {
                Solution(node);
                return true;
            }
            if (++sinceCheck_ >= 256) {
                sinceCheck_ = 0;
                if (LimitReached(opt_, start_, table_.Size(), MemoryUsed(), memoryLimit_, &r_)) return true;
            }
            if (uint32_t goal = reverse_ ? ExpandReverse(node) : Expand(node); goal != kNone) {
                Solution(goal);
                return true;
            }
        }
        turnDone_ = 0;
        if (!open_.empty() || inCells_ > 0) return false;
        bool reopened = false;
        for (uint32_t n : deferred_)
            if (closed_[n] == kDeferred) closed_[n] = 0, Open(n), reopened = true;
        deferred_.clear();
        if (reopened) return false;
        Finish(SolveStatus::Unsolvable, "every reachable position was searched");
        return true;
    }

private:
    // An open-list entry is stale once its node is closed: a node opened again has a smaller key than before, so it
    // is always taken from the list before its older entries.
    struct Entry {
        uint32_t key;
        uint32_t node;
        // Newest first among equals: depth on plateaus of the estimate.
        bool operator>(const Entry& o) const { return key != o.key ? key > o.key : node < o.node; }
    };

    static void SetBit(uint64_t* w, int32_t c) { w[c >> 6] |= uint64_t(1) << (c & 63); }
    static void ClearBit(uint64_t* w, int32_t c) { w[c >> 6] &= ~(uint64_t(1) << (c & 63)); }
    // The node of the position, with its per-node fields added when new.
    uint32_t FindOrAdd(const uint64_t* w, uint32_t player, bool* isNew) {
        uint32_t node = table_.FindOrAdd(w, int32_t(player), isNew);
        if (*isNew) {
            parent_.push_back(kNone);
            push_.push_back(0);
            g_.push_back(0);
            if (featureCells_) features_.push_back(0);
            if (packing_) stage_.push_back(0), packKey_.push_back(0);
            h_.push_back(0);
            closed_.push_back(0);
        }
        return node;
    }

    // The node's obstacles into nodeWords_; returns its player cell.
    int32_t Load(uint32_t node) { return table_.Unpack(node, nodeWords_.data()); }

    void Open(uint32_t node) {
        uint64_t g = g_[node], h = h_[node], key;
        if (packing_) {
            key = packKey_[node];
        } else if (greedy_) {
            key = std::min<uint64_t>(h * weight_ + g, 0xFFFFFFFFu);  // weighted toward the bound
        } else {
            // Deeper first among equal estimates; a move count past 2^22 is beyond any board that fits in memory.
            key = std::min<uint64_t>(g + h, (1u << 22) - 1) << 10 | (1023 - std::min<uint64_t>(g, 1023));
        }
        open_.push(Entry{uint32_t(key), node});
        // A position with a room that can no longer be emptied waits in the main list behind every other one.
        if (featureCells_ && !(packing_ && (key & kRoomStuck))) {
            auto [it, added] = cellOf_.try_emplace(features_[node], uint32_t(cells_.size()));
            if (added) cells_.emplace_back();
            uint32_t cellKey = packing_ ? packKey_[node] : uint32_t(std::min<uint64_t>(h * 4 + g, 0xFFFFFFFFu));
            cells_[it->second].push(Entry{cellKey, node});
            ++inCells_;
        }
    }

    size_t MemoryUsed() const {
        return table_.MemoryBytes() + parent_.MemoryBytes() + push_.MemoryBytes() + g_.MemoryBytes() +
               h_.MemoryBytes() + closed_.MemoryBytes() + features_.MemoryBytes() + stage_.MemoryBytes() +
               packKey_.MemoryBytes() + deferred_.capacity() * 4 +
               (open_.size() + inCells_) * sizeof(Entry) +
               (corrals_ ? corrals_->MemoryBytes() : 0) + (rooms_ ? rooms_->MemoryBytes() : 0) + nearestStart_.capacity() * 4 +
               nearestGoals_.capacity() * sizeof(GoalAt);
    }

    void Finish(SolveStatus status, std::string reason) {
        r_.status = status;
        r_.reason = std::move(reason);
        r_.statesStored = table_.Size();
        r_.memoryBytes = MemoryUsed();
    }

    bool AllGoalsCovered(uint32_t node) {
        Load(node);
        const uint64_t* w = nodeWords_.data();
        for (int32_t g : b_.goals)
            if (!((w[g >> 6] >> (g & 63)) & 1)) return false;
        return true;
    }

    // ---- Feature cells -------------------------------------------------------------------------------------------

    // occ_ holds the position: empty goals and separate player areas, packed into one cell key. known: the count of
    // areas when known already, else -1 to count them; child: the position is the child ChildArea looked at, whose
    // player area then counts as one without being walked again.
    uint16_t Features(int32_t covered, int32_t known = -1, bool child = false) {
        uint32_t areas = 0;
        if (known >= 0) {
            areas = uint32_t(known);
        } else {
            if (areaStamp_.size() != size_t(n_)) areaStamp_.assign(size_t(n_), 0);
            ++areaMark_;
            areas = child ? 1 : 0;
            // Free cells outside the player's area; the scan stops once all are counted.
            size_t left = size_t(n_ - boxCount_) - (child ? ChildAreaSize() : 0);
            for (int32_t c = 0; c < n_ && left > 0; ++c) {
                if (occ_[size_t(c)] || areaStamp_[size_t(c)] == areaMark_ || (child && ChildReached(c))) continue;
                ++areas;
                areaStack_.assign(1, c);
                areaStamp_[size_t(c)] = areaMark_;
                while (!areaStack_.empty()) {
                    int32_t x = areaStack_.back();
                    areaStack_.pop_back();
                    --left;
                    for (int32_t nb : b_.next[size_t(x)])
                        if (nb >= 0 && !occ_[size_t(nb)] && areaStamp_[size_t(nb)] != areaMark_) {
                            areaStamp_[size_t(nb)] = areaMark_;
                            areaStack_.push_back(nb);
                        }
                }
            }
        }
        const uint16_t features =
            uint16_t(std::min(int32_t(b_.goals.size()) - covered, 255) << 8 | std::min<uint32_t>(areas, 255));
        assert(((known < 0 && !child) || Features(covered) == features) && "areas counted from the parent's walk");
        return features;
    }

    // ---- Packing order -------------------------------------------------------------------------------------

    // occ_ holds the position, boxList_ its obstacles but with the one on `moved` now on `at`, reach the player's
    // walk over it, h its bound: goals still empty, then pushes this stage plus the pushes that bring the nearest
    // loose obstacle to an empty goal. An obstacle the player cannot get beside now counts as kBlocked pushes
    // further. A quarter of the bound breaks ties toward positions that leave the other obstacles near goals too.
    template <class Reached>
    uint32_t PackingKey(uint32_t stage, int32_t moved, int32_t at, const Reached& reached, uint32_t h) {
        uint32_t empty = 0, nearest = kNoDistance;
        emptyGoals_.clear();
        for (size_t g = 0; g < b_.goals.size(); ++g)
            if (!occ_[size_t(b_.goals[g])]) emptyGoals_.push_back(int32_t(g));
        empty = uint32_t(emptyGoals_.size());
        for (int32_t c : boxList_) {
            if (c == moved) c = at;
            if (b_.isGoal[size_t(c)]) continue;
            uint32_t best = kNoDistance;
            if (sides_) {
                for (int e = 0; e < 4; ++e) {
                    int32_t nb = b_.next[size_t(c)][size_t(e)];
                    if (nb < 0 || occ_[size_t(nb)] || !reached(nb)) continue;
                    uint8_t side = b_.SideOf(c, nb);
                    if (side != kNoSide) best = std::min(best, NearestEmpty(size_t(c) * 4 + side));
                }
            }
            if (best == kNoDistance) {
                best = NearestEmpty(size_t(n_) * 4 + size_t(c));
                if (best != kNoDistance && sides_) best += kBlocked;
            }
            nearest = std::min(nearest, best);
        }
        return empty << kStageBits | std::min<uint32_t>(stage + nearest + h / 4, (1u << kStageBits) - 1);
    }
    static constexpr int kStageBits = 20;
    static constexpr uint32_t kRoomStuck = 0x80000000u;
    std::unique_ptr<RoomExits> rooms_;
    static constexpr uint32_t kBlocked = 8;
    std::vector<int32_t> emptyGoals_;

    // Per slot, the goals an obstacle can reach, nearest first: slot cell * 4 + side for the player on that side,
    // then FloorCount() * 4 + cell for any side. Built where it stays small (a few MB at most); PackingKey scans
    // every goal without it.
    struct GoalAt {
        uint16_t distance, goal;
    };
    std::vector<uint32_t> nearestStart_;
    std::vector<GoalAt> nearestGoals_;

    void BuildNearestGoals() {
        size_t goals = b_.goals.size(), slots = size_t(n_) * 5;
        if (goals * slots > (size_t(1) << 20) || b_.goalDistance.size() != goals) return;
        nearestStart_.assign(slots + 1, 0);
        for (size_t slot = 0; slot < slots; ++slot) {
            size_t first = nearestGoals_.size();
            for (size_t g = 0; g < goals; ++g) {
                uint16_t d = kNoDistance;
                if (slot < size_t(n_) * 4) {
                    if (sides_) d = b_.sideDistance[g][slot];
                } else {
                    d = b_.goalDistance[g][slot - size_t(n_) * 4];
                }
                if (d != kNoDistance) nearestGoals_.push_back({d, uint16_t(g)});
            }
            std::sort(nearestGoals_.begin() + ptrdiff_t(first), nearestGoals_.end(),
                      [](GoalAt a, GoalAt b) { return a.distance != b.distance ? a.distance < b.distance : a.goal < b.goal; });
            nearestStart_[slot + 1] = uint32_t(nearestGoals_.size());
        }
    }

    // occ_ (and emptyGoals_) hold the position: the distance to the nearest empty goal from the slot, or kNoDistance.
    uint32_t NearestEmpty(size_t slot) const {
        if (nearestStart_.empty()) {  // not built for this board: scan the empty goals
            const size_t sideSlots = size_t(n_) * 4;
            uint32_t best = kNoDistance;
            for (int32_t g : emptyGoals_)
                best = std::min<uint32_t>(best, slot < sideSlots ? b_.sideDistance[size_t(g)][slot]
                                                                 : b_.goalDistance[size_t(g)][slot - sideSlots]);
            return best;
        }
        for (uint32_t i = nearestStart_[slot]; i < nearestStart_[slot + 1]; ++i)
            if (!occ_[size_t(b_.goals[nearestGoals_[i].goal])]) return nearestGoals_[i].distance;
        return kNoDistance;
    }

    // ---- Goal macro ------------------------------------------------------------------------------------------

    // An obstacle just pushed in direction d onto `at`, a goal or a goal room's cell (occ_ holds the child), goes on
    // over goals and its room to the empty goal of the earliest packing rank it can reach, when that ranks before
    // `at`: goal rooms fill from the inside out in one step instead of the search trying every order. Returns the
    // goal, or -1, with the pushes in macroPath_.
    int32_t GoalMacro(int32_t at, int d) {
        macroPath_.clear();
        if (rankOfCell_[size_t(at)] == 0) return -1;  // nothing ranks before it
        ++macroMark_;
        macroStates_.clear();
        macroStates_.push_back({at, d, -1});
        macroSeen_[size_t(at) * 4 + size_t(d)] = macroMark_;
        occ_[size_t(at)] = 0;
        int32_t best = -1, bestRank = b_.isGoal[size_t(at)] ? rankOfCell_[size_t(at)] : INT32_MAX;
        for (size_t head = 0; head < macroStates_.size(); ++head) {
            MacroState st = macroStates_[head];
            if (st.parent >= 0 && b_.isGoal[size_t(st.box)] && rankOfCell_[size_t(st.box)] < bestRank)
                best = int32_t(head), bestRank = rankOfCell_[size_t(st.box)];
            int32_t from[4], dirs[4];
            int count = 0;
            for (int e = 0; e < 4; ++e) {
                int32_t to = b_.next[size_t(st.box)][size_t(e)];
                int32_t f = b_.next[size_t(st.box)][size_t(Opposite(e))];
                if (to < 0 || occ_[size_t(to)] || !roomCell_[size_t(to)] || f < 0 || occ_[size_t(f)] ||
                    macroSeen_[size_t(to) * 4 + size_t(e)] == macroMark_)
                    continue;
                from[count] = f;
                dirs[count++] = e;
            }
            if (count == 0) continue;
            occ_[size_t(st.box)] = 1;
            int32_t stand = b_.next[size_t(st.box)][size_t(Opposite(st.dir))];
            uint32_t reached = macroWalker_.ReachTargets(b_, occ_.data(), stand, from, count);
            occ_[size_t(st.box)] = 0;
            for (int i = 0; i < count; ++i) {
                if (!((reached >> i) & 1)) continue;
                int32_t to = b_.next[size_t(st.box)][size_t(dirs[i])];
                macroSeen_[size_t(to) * 4 + size_t(dirs[i])] = macroMark_;
                macroStates_.push_back({to, dirs[i], int32_t(head)});
            }
        }
        occ_[size_t(at)] = 1;
        if (best < 0) return -1;
        for (int32_t i = best; macroStates_[size_t(i)].parent >= 0; i = macroStates_[size_t(i)].parent) {
            const MacroState& st = macroStates_[size_t(i)];
            macroPath_.push_back(uint32_t(b_.next[size_t(st.box)][size_t(Opposite(st.dir))]) << 2 | uint32_t(st.dir));
        }
        std::reverse(macroPath_.begin(), macroPath_.end());
        return macroStates_[size_t(best)].box;
    }

    // Goal rooms: the board cut at its one-wide cells, where a part holds goals and little else. An obstacle in one
    // may travel over the room's cells in a goal macro; elsewhere only over goals.
    void FindGoalRooms() {
        roomCell_.assign(size_t(n_), 0);
        for (int32_t g : b_.goals) roomCell_[size_t(g)] = 1;
        std::vector<int32_t> part(size_t(n_), -1), cells, stack;
        for (int32_t c = 0; c < n_; ++c) {
            if (part[size_t(c)] >= 0 || Walled(c, 0) || Walled(c, 1)) continue;
            cells.assign(1, c);
            stack.assign(1, c);
            part[size_t(c)] = c;
            int32_t goals = 0;
            while (!stack.empty()) {
                int32_t x = stack.back();
                stack.pop_back();
                goals += b_.isGoal[size_t(x)];
                for (int32_t nb : b_.next[size_t(x)])
                    if (nb >= 0 && part[size_t(nb)] < 0 && !Walled(nb, 0) && !Walled(nb, 1)) {
                        part[size_t(nb)] = c;
                        stack.push_back(nb);
                        cells.push_back(nb);
                    }
            }
            if (goals > 1 && cells.size() <= size_t(goals) * 2)
                for (int32_t x : cells) roomCell_[size_t(x)] = 1;
        }
    }

    // ---- Tunnel macro ----------------------------------------------------------------------------------------

    // Whether cell c is walled on both sides across direction d.
    bool Walled(int32_t c, int d) const {
        return b_.next[size_t(c)][size_t((d + 1) & 3)] < 0 && b_.next[size_t(c)][size_t((d + 3) & 3)] < 0;
    }

    // An obstacle just pushed from `box` to `to` in direction d (occ_ holds the child) with the player and the
    // obstacle both between walls: in such a tunnel the player can only push on or walk back, so the obstacle goes
    // on until it leaves the tunnel, reaches a goal or meets something. Returns the end cell, or -1 when it cannot
    // go on at all, with the pushes after the first in macroPath_.
    int32_t TunnelMacro(int32_t box, int32_t to, int d) {
        macroPath_.clear();
        int32_t stand = box, at = to;
        while (Walled(stand, d) && Walled(at, d) && !b_.isGoal[size_t(at)]) {
            int32_t beyond = b_.next[size_t(at)][size_t(d)];
            if (beyond < 0 || occ_[size_t(beyond)] || (surplus_ == 0 && b_.dead[size_t(beyond)])) break;
            if (StrandedAfterPush(beyond, at)) break;
            macroPath_.push_back(uint32_t(at) << 2 | uint32_t(d));
            stand = at;
            at = beyond;
        }
        return macroPath_.empty() ? -1 : at;
    }

    // ---- Deadlocks -------------------------------------------------------------------------------------------

    // Row `row` of the assignment for an obstacle at cell c with the player at cell p. The greedy order uses the
    // distances for the player's side of the obstacle; the optimal modes keep the side-free bound, which stays
    // consistent when the player moves.
    void FillRow(Assignment& a, int32_t row, int32_t c, int32_t p) const { FillCosts(&a.Cost(row, 0), c, p); }

    void FillCosts(int64_t* cost, int32_t c, int32_t p) const {
        if (reverse_) {
            std::copy_n(&reverseCost_[size_t(c) * size_t(boxCount_)], boxCount_, cost);
            return;
        }
        int32_t goals = int32_t(b_.goals.size());
        uint8_t s = sides_ ? b_.SideOf(c, p) : kNoSide;
        for (int32_t g = 0; g < goals; ++g) {
            uint16_t d = sides_ ? (s == kNoSide ? kNoDistance : b_.sideDistance[size_t(g)][size_t(c) * 4 + s])
                                : b_.goalDistance[size_t(g)][size_t(c)];
            cost[g] = d == kNoDistance ? kUnreachable : d;
        }
        if (int32_t g = b_.goalIndex[size_t(c)]; g >= 0) cost[g] = 0;  // on its goal, whatever side the player is
        for (int32_t g = goals; g < boxCount_; ++g) cost[g] = 0;
    }

    // An obstacle just pushed from `from` to c that can reach no goal from the side the player now stands on.
    bool StrandedAfterPush(int32_t c, int32_t from) const { return surplus_ == 0 && b_.Stranded(c, from); }

    int64_t RootBound() {
        const std::vector<int32_t>& from = reverse_ ? b_.goals : b_.boxes;
        Assignment root;
        root.Reset(boxCount_);
        for (int32_t i = 0; i < boxCount_; ++i) FillRow(root, i, from[size_t(i)], b_.player);
        return root.Solve();
    }

    // Brings base_ to the assignment for the obstacles in boxList_ (and occ_) with the player at p. Consecutive
    // states mostly differ in one obstacle, so rows that kept their obstacle and costs keep their solution and
    // only the others are repaired, one at a time, instead of solving from scratch.
    void PrepareBase(int32_t p) {
        if (rowBox_.empty()) {
            rowBox_.assign(size_t(boxCount_), -1);
            rowOfCell_.assign(size_t(n_), -1);
            rowCosts_.Reset(boxCount_);
        }
        freeRows_.clear();
        changedRows_.clear();
        for (int32_t r = 0; r < boxCount_; ++r) {
            int32_t c = rowBox_[size_t(r)];
            if (c >= 0 && occ_[size_t(c)]) continue;
            if (c >= 0) rowOfCell_[size_t(c)] = -1;
            rowBox_[size_t(r)] = -1;
            freeRows_.push_back(r);
        }
        for (int32_t c : boxList_) {
            if (rowOfCell_[size_t(c)] >= 0) continue;
            int32_t r = freeRows_.back();
            freeRows_.pop_back();
            rowBox_[size_t(r)] = c;
            rowOfCell_[size_t(c)] = r;
            changedRows_.push_back(r);
        }
        if (sides_ && baseSolved_) {
            // Costs follow the player's side of each obstacle, which the last push may have changed.
            for (int32_t r = 0; r < boxCount_; ++r) {
                if (std::find(changedRows_.begin(), changedRows_.end(), r) != changedRows_.end()) continue;
                FillRow(rowCosts_, 0, rowBox_[size_t(r)], p);
                if (!std::equal(&rowCosts_.Cost(0, 0), &rowCosts_.Cost(0, 0) + boxCount_, &base_.Cost(r, 0)))
                    changedRows_.push_back(r);
            }
        }
        if (!baseSolved_ || changedRows_.size() * 3 > size_t(boxCount_)) {
            for (int32_t r = 0; r < boxCount_; ++r) FillRow(base_, r, rowBox_[size_t(r)], p);
            base_.Solve();
            baseSolved_ = true;
            return;
        }
        for (int32_t r : changedRows_) {
            FillRow(base_, r, rowBox_[size_t(r)], p);
            base_.UpdateRow(r);
        }
    }

    // occ_ holds the child's obstacles; c was just pushed there.
    bool FreezeDeadlock(int32_t c) { return surplus_ == 0 && freeze_.Dead(occ_.data(), c); }

    // ---- Expansion -------------------------------------------------------------------------------------------

    // Lists the position's obstacles in boxList_ (ascending) and marks them in occ_.
    void Occupy(const uint64_t* w) {
        boxList_.clear();
        for (size_t i = 0; i < words_; ++i)
            for (uint64_t bits = w[i]; bits; bits &= bits - 1)
                boxList_.push_back(int32_t(i * 64 + size_t(std::countr_zero(bits))));
        for (int32_t c : boxList_) occ_[size_t(c)] = 1;
    }

    // The smallest cell of a child's player area; occ_ holds the child, in which one obstacle moved from `freed` to
    // `filled` and the player stands on `stand`. The parent's walk (walker_, named parentArea_) serves, with `freed`
    // added and `filled` taken out, when `freed` opens onto no cell the parent did not reach and filling `filled`
    // cannot cut the area in two; the child is walked afresh only otherwise. ChildReached answers for either.
    int32_t ChildArea(int32_t freed, int32_t filled, int32_t stand) {
        reused_ = false;
        bool joins = false;
        for (int32_t nb : b_.next[size_t(freed)]) {
            if (nb < 0 || occ_[size_t(nb)]) continue;
            if (!walker_.Reached(nb)) return childWalker_.Reach(b_, occ_.data(), stand);
            joins = true;
        }
        filledReached_ = walker_.Reached(filled);
        if ((filledReached_ && (filled == parentArea_ || !JoinedAround(b_, occ_.data(), filled))) ||
            !(stand == freed ? joins : walker_.Reached(stand)))
            return childWalker_.Reach(b_, occ_.data(), stand);
        reused_ = true;
        freed_ = freed, filled_ = filled, freedJoins_ = joins;
        const int32_t name = joins ? std::min(freed, parentArea_) : parentArea_;
        assert(childWalker_.Reach(b_, occ_.data(), stand) == name && "the parent's walk names the child's area");
        return name;
    }
    size_t ChildAreaSize() const {
        if (!reused_) return childWalker_.ReachedCount();
        return walker_.ReachedCount() - (filledReached_ ? 1 : 0) + (freedJoins_ ? 1 : 0);
    }
    bool ChildReached(int32_t c) const {
        if (!reused_) return childWalker_.Reached(c);
        return c == freed_ ? freedJoins_ : c != filled_ && walker_.Reached(c);
    }
    // After ChildArea of a plain push from `box` in direction d to `at`: the child's count of separate areas from
    // the parent's, where that is sure, else -1. The push joins the player's area to the one beyond `at` when the
    // player did not reach `at`, and filling `at` cuts nothing when its neighbours stay joined around it.
    int32_t ChildAreaCount(uint32_t node, int32_t box, int d, int32_t at) const {
        int32_t parentAreas = features_[node] & 0xFF;
        if (!reused_ || at != b_.next[size_t(box)][size_t(d)] || parentAreas == 255) return -1;
        if (filledReached_) return parentAreas;  // JoinedAround held already
        return JoinedAround(b_, occ_.data(), at) ? parentAreas - 1 : -1;
    }

    // The child of pushing the obstacle on `box` in direction d, which ends on `at` with the player on `stand`
    // (further than one push when macroPath_ holds a goal macro's pushes). scratch_ and occ_ hold the child. Returns
    // the child when it wins in the default mode, else kNone.
    // defer: kept aside and only opened when nothing else is left, or when a plain push reaches it too.
    uint32_t AddChild(uint32_t node, int32_t box, int d, int32_t at, int32_t stand, int32_t childCovered,
                      uint32_t walk, bool defer) {
        bool macro = at != b_.next[size_t(box)][size_t(d)];
        uint32_t macroPushes = macro ? uint32_t(macroPath_.size()) : 0;
        uint32_t player = uint32_t(stand);
        reused_ = false;
        if (!exactPlayer_) player = uint32_t(ChildArea(box, at, stand));
        uint32_t g = g_[node] + (exactPlayer_ ? walk + 1 : 1) + macroPushes;
        uint32_t edge = uint32_t(box) << 2 | uint32_t(d);
        if (macro) {
            macroPath_.insert(macroPath_.begin(), edge);
            edge = kMacro | uint32_t(macros_.size());
        }
        bool isNew = false;
        uint32_t child = FindOrAdd(scratch_.data(), player, &isNew);
        if (isNew) {
            int64_t h = kUnreachable;
            if (!FreezeDeadlock(at) && !(patterns_ && patterns_->Dead(occ_.data(), at))) {
                int32_t row = rowOfCell_[size_t(box)];
                childCosts_.resize(size_t(boxCount_));
                FillCosts(childCosts_.data(), at, stand);
                h = base_.TotalWithRow(row, childCosts_.data());
            }
            if (h >= kUnreachable) {
                closed_[child] = 1;  // remembered so it is never examined again
                h_[child] = kDeadH;
                return kNone;
            }
            parent_[child] = node;
            push_[child] = edge;
            if (macro) macros_.push_back(macroPath_);
            g_[child] = g;
            h_[child] = uint32_t(h);
            if (greedy_ && childCovered == int32_t(b_.goals.size())) return child;
            if (Meets(player)) return child;
            if (featureCells_) features_[child] = Features(childCovered, ChildAreaCount(node, box, d, at), !exactPlayer_);
            if (packing_) {
                uint32_t stage = childCovered > covered_ ? 0 : std::min<uint32_t>(stage_[node] + 1 + macroPushes, 0xFFFF);
                stage_[child] = uint16_t(stage);
                packKey_[child] = PackingKey(stage, box, at, [&](int32_t c) { return ChildReached(c); }, h_[child]);
                if (rooms_ && rooms_->Blocks(boxList_, box, at)) packKey_[child] |= kRoomStuck;
            }
            if (defer) {
                closed_[child] = kDeferred;
                deferred_.push_back(child);
            } else {
                Open(child);
            }
        } else if (closed_[child] == kDeferred && !defer) {
            closed_[child] = 0;
            if (g < g_[child]) parent_[child] = node, push_[child] = edge, g_[child] = g;
            if (macro && push_[child] == edge) macros_.push_back(macroPath_);
            Open(child);
        } else if (closed_[child] == kDeferred) {
            if (g < g_[child]) parent_[child] = node, push_[child] = edge, g_[child] = g;
            if (macro && push_[child] == edge) macros_.push_back(macroPath_);
        } else if (h_[child] != kDeadH && g < g_[child]) {
            // A shorter way to a position seen before; with a bound that may drop by more than one push at a
            // time, an expanded position has to be opened again for the optimal modes to stay optimal.
            if (closed_[child] && greedy_) return kNone;
            closed_[child] = 0;
            parent_[child] = node;
            push_[child] = edge;
            if (macro) macros_.push_back(macroPath_);
            g_[child] = g;
            Open(child);
        }
        return kNone;
    }

    // Expands one state; returns a goal state when greedy search reaches one, else kNone.
    uint32_t Expand(uint32_t node) {
        int32_t player = Load(node);
        const uint64_t* w = nodeWords_.data();
        Occupy(w);
        // Distances only where they count as moves.
        parentArea_ = exactPlayer_ ? walker_.Walk(b_, occ_.data(), player) : walker_.Walk<false>(b_, occ_.data(), player);
        int32_t corral = usePiCorrals_ ? piCorrals_.Find(occ_.data(), boxList_, walker_) : -1;
        if (corral == PiCorrals::kDead || (corrals_ && corrals_->AnyDead(occ_.data(), boxList_, walker_.Order()))) {
            for (int32_t c : boxList_) occ_[size_t(c)] = 0;
            return kNone;
        }
        PrepareBase(player);

        uint32_t found = kNone;
        int32_t covered = 0;
        for (int32_t c : boxList_) covered += b_.isGoal[size_t(c)];
        covered_ = covered;
        for (int32_t i = 0; i < boxCount_ && found == kNone; ++i) {
            int32_t box = boxList_[size_t(i)];
            if (corral >= 0 && !piCorrals_.InCorral(box, corral)) continue;
            for (int d = 0; d < 4; ++d) {
                int32_t to = b_.next[size_t(box)][size_t(d)];
                if (to < 0 || occ_[size_t(to)]) continue;
                int32_t from = b_.next[size_t(box)][size_t(Opposite(d))];
                if (from < 0 || !walker_.Reached(from)) continue;
                if (surplus_ == 0 && b_.dead[size_t(to)]) continue;
                if (StrandedAfterPush(to, box)) continue;

                std::copy(w, w + words_, scratch_.begin());
                ClearBit(scratch_.data(), box);
                SetBit(scratch_.data(), to);
                occ_[size_t(box)] = 0;
                occ_[size_t(to)] = 1;
                int32_t childCovered = covered - b_.isGoal[size_t(box)] + b_.isGoal[size_t(to)];
                // Where a goal macro applies, the plain push is kept aside rather than dropped: the packing
                // order is a guess, and a room with two doors may need the obstacle left where it stands.
                // A tunnel macro likewise: the obstacle carried on to the tunnel's end.
                int32_t end = goalMacros_ && roomCell_[size_t(to)] ? GoalMacro(to, d) : -1;
                if (end < 0 && tunnelMacros_) end = TunnelMacro(box, to, d);
                found = AddChild(node, box, d, to, box, childCovered, exactPlayer_ ? walker_.Distance(from) : 0, end >= 0);
                if (found == kNone && end >= 0) {
                    int32_t stand = b_.next[size_t(end)][size_t(Opposite(int(macroPath_.back() & 3)))];
                    ClearBit(scratch_.data(), to);
                    SetBit(scratch_.data(), end);
                    occ_[size_t(to)] = 0;
                    occ_[size_t(end)] = 1;
                    int32_t endCovered = childCovered - b_.isGoal[size_t(to)] + b_.isGoal[size_t(end)];
                    found = AddChild(node, box, d, end, stand, endCovered, exactPlayer_ ? walker_.Distance(from) : 0, false);
                    occ_[size_t(end)] = 0;
                    occ_[size_t(to)] = 1;
                }
                occ_[size_t(to)] = 0;
                occ_[size_t(box)] = 1;
                if (found != kNone) break;
            }
        }
        for (int32_t c : boxList_) occ_[size_t(c)] = 0;
        return found;
    }

    // Pulls: the player steps back from an obstacle and drags it along. Returns the start position when reached.
    uint32_t ExpandReverse(uint32_t node) {
        int32_t player = Load(node);
        const uint64_t* w = nodeWords_.data();
        Occupy(w);
        parentArea_ = walker_.Reach(b_, occ_.data(), player);
        PrepareBase(0);
        uint32_t found = kNone;
        for (int32_t i = 0; i < boxCount_ && found == kNone; ++i) {
            int32_t box = boxList_[size_t(i)];
            for (int d = 0; d < 4 && found == kNone; ++d) {
                int32_t to = b_.next[size_t(box)][size_t(d)];  // the player stands here and the obstacle follows
                if (to < 0 || occ_[size_t(to)] || !walker_.Reached(to) || reverseDead_[size_t(to)]) continue;
                int32_t back = b_.next[size_t(to)][size_t(d)];
                if (back < 0 || occ_[size_t(back)]) continue;
                std::copy(w, w + words_, scratch_.begin());
                ClearBit(scratch_.data(), box);
                SetBit(scratch_.data(), to);
                occ_[size_t(box)] = 0;
                occ_[size_t(to)] = 1;
                uint32_t childPlayer = uint32_t(ChildArea(box, to, back));
                bool atStart = std::equal(scratch_.begin(), scratch_.end(), startWords_.begin()) &&
                               ChildReached(b_.player);
                bool isNew = false;
                uint32_t child = FindOrAdd(scratch_.data(), childPlayer, &isNew);
                if (isNew) {
                    int32_t row = rowOfCell_[size_t(box)];
                    childCosts_.resize(size_t(boxCount_));
                    FillCosts(childCosts_.data(), to, 0);
                    int64_t h = base_.TotalWithRow(row, childCosts_.data());
                    if (h >= kUnreachable) {
                        closed_[child] = 1;
                    } else {
                        parent_[child] = node;
                        push_[child] = uint32_t(to) << 2 | uint32_t(Opposite(d));  // as the forward push
                        g_[child] = g_[node] + 1;
                        h_[child] = uint32_t(h);
                        if (atStart || Meets(childPlayer)) {
                            found = child;
                        } else {
                            Open(child);
                        }
                    }
                }
                occ_[size_t(to)] = 0;
                occ_[size_t(box)] = 1;
            }
        }
        for (int32_t c : boxList_) occ_[size_t(c)] = 0;
        return found;
    }

    // ---- Path ------------------------------------------------------------------------------------------------

    // The partner's node when goal is where the two searches met.
    bool Meets(uint32_t player) {
        if (!partner_) return false;
        met_ = partner_->Known(scratch_.data(), player);
        return met_ != kNone;
    }

    void Solution(uint32_t goal) {
        std::vector<uint32_t> pushes = Pushes(goal);
        if (met_ != kNone) {
            std::vector<uint32_t> other = partner_->Pushes(met_);
            pushes.insert(reverse_ ? pushes.begin() : pushes.end(), other.begin(), other.end());
        }
        r_.status = SolveStatus::Solved;
        r_.lurd = MovesOfPushes(b_, walker_, pushes);
        r_.moves = int32_t(r_.lurd.size());
        r_.pushes = int32_t(pushes.size());
        r_.statesStored = table_.Size();
        r_.memoryBytes = MemoryUsed();
    }

    const Board& b_;
    const SolverOptions& opt_;
    SolveResult& r_;
    Walker walker_, childWalker_, macroWalker_;
    int32_t n_ = 0, boxCount_ = 0, surplus_ = 0;
    size_t words_ = 1;
    bool exactPlayer_ = false;
    bool reverse_ = false;
    size_t memoryLimit_ = 0;
    uint64_t weight_ = 4, pops_ = 0;
    uint64_t sinceCheck_ = 0;
    uint64_t turnDone_ = 0, slice_ = ~uint64_t(0);
    bool paused_ = false;
    std::vector<std::vector<uint16_t>> reverseDistance_;  // [start obstacle][cell]
    std::vector<int64_t> reverseCost_;                    // [cell * obstacles + start obstacle]
    std::vector<uint8_t> reverseDead_;
    std::vector<uint64_t> startWords_;
    bool greedy_ = opt_.mode == SolveMode::Any;
    bool usePiCorrals_ = false;
    // Goal macros: packing rank of each goal cell (-1 elsewhere) and the macro pushes of edges marked kMacro.
    static constexpr uint32_t kMacro = 0x80000000u;
    bool goalMacros_ = false;
    bool tunnelMacros_ = greedy_ && !reverse_;
    PortfolioSearch* partner_ = nullptr;
    uint32_t met_ = kNone, rootCount_ = 0;
    std::vector<int32_t> rankOfCell_;
    std::vector<uint8_t> roomCell_;  // goals, and the cells of goal rooms
    struct MacroState {
        int32_t box, dir, parent;
    };
    std::vector<MacroState> macroStates_;
    std::vector<uint32_t> macroSeen_, macroPath_;
    uint32_t macroMark_ = 0;
    std::vector<std::vector<uint32_t>> macros_;
    bool sides_ = greedy_ && b_.HasSides();
    Clock::time_point start_;

    // Per state, indexed by node.
    PositionTable table_;
    ChunkedColumn<uint32_t> parent_, push_, g_, h_;
    ChunkedColumn<uint8_t> closed_;  // 1: expanded or lost, kDeferred: kept aside
    std::vector<uint32_t> deferred_;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open_;
    // Feature cells: the second list when featureCells_, taken from in turn.
    bool featureCells_ = false;
    ChunkedColumn<uint16_t> features_;  // per node
    // Packing order: per node the pushes since a goal was last filled, and the open key.
    bool packing_ = false;
    int32_t covered_ = 0;  // goals covered in the position being expanded
    ChunkedColumn<uint16_t> stage_;
    ChunkedColumn<uint32_t> packKey_;
    std::vector<std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>> cells_;
    std::unordered_map<uint32_t, uint32_t> cellOf_;
    size_t cellTurn_ = 0, inCells_ = 0;
    // The expanded position's area name, and how ChildArea found the last child's area.
    int32_t parentArea_ = 0, freed_ = -1, filled_ = -1;
    bool reused_ = false, freedJoins_ = false, filledReached_ = false;
    std::vector<uint32_t> areaStamp_;
    std::vector<int32_t> areaStack_;
    uint32_t areaMark_ = 0;

    std::vector<uint8_t> occ_;
    FreezeCheck freeze_{b_};
    PiCorrals piCorrals_{b_};
    std::vector<uint64_t> scratch_, nodeWords_;
    std::vector<int32_t> boxList_;
    std::unique_ptr<CorralDeadlocks> corrals_;  // the default mode's forward search
    const PatternDeadlocks* patterns_ = nullptr;
    Assignment base_, rowCosts_, spareBase_;
    std::vector<int64_t> childCosts_;
    bool baseSolved_ = false, spareBaseSolved_ = false, baseList_ = false;
    std::vector<int32_t> spareRowBox_, spareRowOfCell_;  // the other open list's assignment
    std::vector<int32_t> rowBox_, rowOfCell_, freeRows_, changedRows_;  // base_'s row of each obstacle
};

}  // namespace

bool LimitReached(const SolverOptions& options, std::chrono::steady_clock::time_point start, uint64_t stored,
                  size_t memory, size_t memoryLimit, SolveResult* result) {
    if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
        result->status = SolveStatus::Cancelled;
        result->reason = "cancelled";
    } else if (options.timeLimitSeconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                                         .count() >= options.timeLimitSeconds) {
        result->status = SolveStatus::TimedOut;
        result->reason = "time limit of " + SecondsText(options.timeLimitSeconds) + " s reached";
    } else if (options.stateLimit > 0 && stored >= options.stateLimit) {
        result->status = SolveStatus::TimedOut;
        result->reason = "state limit of " + std::to_string(options.stateLimit) + " reached";
    } else if (memoryLimit > 0 && memory >= memoryLimit) {
        result->status = SolveStatus::OutOfMemory;
        result->reason = "memory limit of " + std::to_string(options.memoryLimitBytes >> 20) + " MB reached";
    } else {
        return false;
    }
    result->statesStored = stored;
    result->memoryBytes = memory;
    return true;
}

}  // namespace solver

// The searches of one solve and whose turn it is. Each search keeps references to the board, the options and its
// result, so they all live here, on the heap, for as long as the job.
struct SolveJob::State {
    SolverOptions options;  // as given, but the time limit is the job's (it counts only time inside Advance)
    double timeLimit = 0;
    solver::Board board;
    std::unique_ptr<solver::PatternDeadlocks> patterns;  // shared by the forward searches
    SolveResult result;
    std::vector<SolveResult> results;
    std::vector<std::unique_ptr<solver::PortfolioSearch>> searches;
    std::vector<uint64_t> turn;  // expansions per turn, for a portfolio that takes turns
    size_t current = 0;
    bool finished = false;
    double seconds = 0;

    void Done(size_t winner) {
        result = results[winner];
        if (searches.size() > 1) {
            result.statesExpanded = 0;
            result.statesStored = 0;
            result.memoryBytes = 0;
            for (size_t i = 0; i < searches.size(); ++i) {
                result.statesExpanded += results[i].statesExpanded;
                result.statesStored += searches[i]->Stored();
                result.memoryBytes += searches[i]->Memory();
            }
        }
        finished = true;
    }
};

SolveJob::SolveJob(const Level& level, const SolverOptions& options) : s_(std::make_unique<State>()) {
    const auto start = std::chrono::steady_clock::now();
    State& s = *s_;
    s.options = options;
    s.timeLimit = options.timeLimitSeconds;
    s.options.timeLimitSeconds = 0;
    SolveResult& r = s.result;
    solver::Board& b = s.board;
    if (std::string error = solver::BuildBoard(level, &b); !error.empty()) {
        r.status = SolveStatus::Invalid;
        r.reason = std::move(error);
        s.finished = true;
    } else if (b.boxes.size() > 2000 || (!b.goals.empty() && b.goalDistance.empty())) {
        r.status = SolveStatus::OutOfMemory;  // the assignment and distance tables alone would not fit
        r.reason = "too large to search: " + std::to_string(b.boxes.size()) + " obstacles, " +
                   std::to_string(b.goals.size()) + " goals, " + std::to_string(b.cells.size()) + " tiles";
        s.finished = true;
    } else if (b.goals.empty()) {
        r = solver::SolveWithoutGoals(b);
        s.finished = true;
    } else if (b.boxes.size() < b.goals.size()) {
        r.status = SolveStatus::Unsolvable;
        r.reason = std::to_string(b.boxes.size()) + " obstacles cannot cover " + std::to_string(b.goals.size()) + " goals";
        s.finished = true;
    } else if (std::all_of(b.goals.begin(), b.goals.end(), [&](int32_t g) {
                   return std::binary_search(b.boxes.begin(), b.boxes.end(), g);
               })) {
        r.status = SolveStatus::Solved;
        r.statesExpanded = 0;
        r.statesStored = 1;
        s.finished = true;
    } else if (options.mode == SolveMode::Any && b.boxes.size() == b.goals.size()) {
        // A small portfolio takes turns and the first answer wins: forward search, with its goal macros and
        // feature cells, copes with crowded starts and rearrangements; backward search (pulls from the solved
        // position) with goal rooms that must be filled in order; the packing search, forward goal by goal with
        // its cells of equal empty goals and player areas taken in turn, with crowded rooms that must be emptied
        // into one goal room, and is the strongest of the three on the larger sample levels, so it gets as many
        // expansions a turn as the backward search. Turns count expansions, not time, so the answer is the same
        // on every machine.
        constexpr int kSearches = 3;
        const bool reverse[kSearches] = {false, true, false};
        const uint64_t weight[kSearches] = {2, 4, 1};
        const bool featureCells[kSearches] = {true, false, true};
        const bool packing[kSearches] = {false, false, true};
        const uint64_t turn[kSearches] = {96, 1024, 1024};
        constexpr uint64_t kFeatureTurn = 4096;  // its turns start shorter and double up to this
        const double share[kSearches] = {0.2, 0.4, 0.4};
        // onlySearch: that one alone, with all the memory (tests check each on its own).
        s.results.reserve(kSearches + 1);  // each search keeps a reference to its result
        for (int i = 0; i < kSearches; ++i) {
            if (options.onlySearch >= 0 && options.onlySearch != i) continue;
            if (packing[i] && !options.packingSearch && options.onlySearch < 0) continue;
            s.results.emplace_back();
            s.searches.push_back(std::make_unique<solver::Search>(b, s.options, &s.results.back(), reverse[i],
                                                                  options.onlySearch >= 0  ? 1.0
                                                                  : (options.packingSearch ? share[i]
                                                                                           : share[i] * 5 / 3) *
                                                                        (options.featureSearch ? 0.8 : 1.0),
                                                                  weight[i],
                                                                  featureCells[i], packing[i]));
            s.turn.push_back(turn[i]);
        }
        if (options.patternTable) {
            s.patterns = std::make_unique<solver::PatternDeadlocks>(b);
            for (size_t i = 0, k = 0; i < size_t(kSearches); ++i) {
                if ((options.onlySearch >= 0 && options.onlySearch != int32_t(i)) ||
                    (packing[i] && !options.packingSearch && options.onlySearch < 0))
                    continue;
                if (!reverse[i]) s.searches[k]->UsePatterns(s.patterns.get());
                ++k;
            }
        }
        // The feature-space search, with a fifth of the memory, takes the first turn: alone it solves most of the
        // sample within the others' first turns.
        if (options.onlySearch == 3 || (options.onlySearch < 0 && options.featureSearch)) {
            s.results.emplace_back();
            s.searches.push_back(solver::MakeFeatureSearch(b, s.options, &s.results.back(),
                                                           options.onlySearch == 3 ? 1.0 : 0.2));
            s.turn.push_back(kFeatureTurn);
            s.current = s.searches.size() - 1;
        }
        if (s.searches.empty()) {
            r.status = SolveStatus::Invalid;
            r.reason = "no search " + std::to_string(options.onlySearch) + " in the default mode";
            s.finished = true;
        }
        for (size_t i = 0; i < s.searches.size() && !s.finished; ++i)
            if (!s.searches[i]->Start()) s.Done(i);
        // Each looks for the other's positions: where they meet, the two halves make the solution.
        // (the packing search looks only at the backward one's).
        if (s.searches.size() >= 2) {
            s.searches[0]->SetPartner(s.searches[1].get());
            s.searches[1]->SetPartner(s.searches[0].get());
        }
        if (s.searches.size() >= 3) s.searches[2]->SetPartner(s.searches[1].get());
        if (s.searches.size() == 4 || (s.searches.size() == 3 && !options.packingSearch))
            s.searches.back()->SetPartner(s.searches[1].get());
    } else {
        s.results.resize(1);
        s.searches.push_back(std::make_unique<solver::Search>(b, s.options, &s.results[0]));
        s.turn.push_back(uint64_t(1) << 40);
        if (!s.searches[0]->Start()) s.Done(0);
    }
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.result.seconds = s.seconds;
}

SolveJob::~SolveJob() = default;
SolveJob::SolveJob(SolveJob&&) noexcept = default;
SolveJob& SolveJob::operator=(SolveJob&&) noexcept = default;

bool SolveJob::finished() const { return s_->finished; }
const SolveResult& SolveJob::result() const { return s_->result; }

bool SolveJob::Advance(uint64_t expansions) {
    State& s = *s_;
    if (s.finished) return true;
    const auto start = std::chrono::steady_clock::now();
    // The time limit is looked at between runs of this many expansions, as often as the searches look at the others.
    constexpr uint64_t kBetweenClockReads = 256;
    uint64_t left = expansions;
    while (left > 0 && !s.finished) {
        uint64_t run = std::min(left, kBetweenClockReads);
        left -= run;
        while (run > 0 && !s.finished) {
            if (s.options.expansionLimit > 0) {
                // Cut the run at the limit itself, so that Solve and a job spread over frames stop at the same
                // expansion.
                uint64_t expanded = 0;
                for (const SolveResult& r : s.results) expanded += r.statesExpanded;
                if (expanded >= s.options.expansionLimit) {
                    SolveResult& r = s.results[s.current];
                    r.status = SolveStatus::TimedOut;
                    r.reason = "expansion limit of " + std::to_string(s.options.expansionLimit) + " reached";
                    r.statesStored = s.searches[s.current]->Stored();
                    r.memoryBytes = s.searches[s.current]->Memory();
                    s.Done(s.current);
                    break;
                }
                run = std::min(run, s.options.expansionLimit - expanded);
            }
            solver::PortfolioSearch& search = *s.searches[s.current];
            search.Allow(run);
            const bool done = search.Step(s.turn[s.current]);
            run = search.Allowed();
            if (done) {
                s.Done(s.current);
            } else if (!search.Paused() && s.searches.size() > 1) {
                s.current = (s.current + 1) % s.searches.size();  // that turn is over
            }
        }
        if (s.finished || s.timeLimit <= 0) continue;
        const double spent = s.seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (spent >= s.timeLimit) {
            SolveResult& r = s.results[s.current];
            r.status = SolveStatus::TimedOut;
            r.reason = "time limit of " + solver::SecondsText(s.timeLimit) + " s reached";
            r.statesStored = s.searches[s.current]->Stored();
            r.memoryBytes = s.searches[s.current]->Memory();
            s.Done(s.current);
        }
    }
    s.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.result.seconds = s.seconds;
    return s.finished;
}

SolveResult Solve(const Level& level, const SolverOptions& options) {
    SolveJob job(level, options);
    while (!job.Advance(~uint64_t(0))) {
    }
    return job.result();
}

}  // namespace sq
