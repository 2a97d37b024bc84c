// The solver against a plain exhaustive search on thousands of small generated boards: every mode's verdict, the
// optimal modes' lengths, every solution replayed through the game's rule, and each deadlock test on its own
// against the exact set of winnable positions. SQUISH_LONG=1 runs a sweep ten times larger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/deadlock/lost_position.h"
#include "core/level/board_text.h"
#include "core/rules/board_state.h"
#include "core/solver/corral_deadlock.h"
#include "core/solver/freeze.h"
#include "core/solver/pattern_deadlock.h"
#include "core/solver/pi_corral.h"
#include "core/solver/solver.h"
#include "core/solver/solver_board.h"
#include "core/solver/walker.h"
#include "exhaustive_support.h"

namespace sq {
namespace {

using test::BoardMaker;
using test::Exhaustive;

size_t BoardCount(size_t normal) { return std::getenv("SQUISH_LONG") ? normal * 10 : normal; }

std::string Show(const Level& level) {
    std::string text = BoardText(level.entities);
    return level.title + ":\n" + (text.empty() ? "(no text)" : text) + "\n";
}

// Replays through the game's rule function: empty when the string wins with its last step and not before.
std::string Replay(const Level& level, const std::string& lurd) {
    BoardState board = BoardState::FromLevel(level);
    if (lurd.empty()) return board.AllGoalsFilled() && board.GoalCount() > 0 ? "" : "empty solution of an open board";
    for (size_t i = 0; i < lurd.size(); ++i) {
        char c = lurd[i], lower = char(std::tolower(static_cast<unsigned char>(c)));
        Direction d = lower == 'l' ? Direction::Left : lower == 'r' ? Direction::Right : lower == 'u' ? Direction::Up
                                                                                                : Direction::Down;
        MoveOutcome m = board.Apply(d);
        if (m.kind == MoveKind::Refused) return "step " + std::to_string(i) + " refused";
        if ((m.kind == MoveKind::Push) != bool(std::isupper(static_cast<unsigned char>(c))))
            return "step " + std::to_string(i) + " has the wrong case";
        if (board.IsWon() && i + 1 < lurd.size()) return "won already at step " + std::to_string(i);
    }
    return board.IsWon() ? "" : "not won at the end";
}

// Every mode's verdict against the plain search, the optimal lengths, and each solution replayed; counts failures.
// The default mode's searches are also run one at a time: whichever finishes first answers, so each must be right.
// patterns: the default mode once more with its lost-pattern table.
void CheckEveryMode(const Level& level, const Exhaustive& truth, size_t* failures, bool patterns = false) {
    struct Run {
        SolveMode mode;
        int32_t only;
        bool patterns = false;
        bool rooms = false;
    };
    std::vector<Run> runs = {Run{SolveMode::Any, -1}, Run{SolveMode::Any, 0},          Run{SolveMode::Any, 1},
                             Run{SolveMode::Any, 2},  Run{SolveMode::Any, 3},           Run{SolveMode::OptimalMoves, -1},
                             Run{SolveMode::OptimalPushes, -1}};
    if (patterns) runs.push_back(Run{SolveMode::Any, -1, true});
    runs.push_back(Run{SolveMode::Any, 2, false, true});  // the packing search with its room test
    for (Run run : runs) {
        SolveMode mode = run.mode;
        SolveResult r = Solve(level, {.mode = mode, .timeLimitSeconds = 0, .onlySearch = run.only,
                                      .patternTable = run.patterns, .roomExits = run.rooms});
        std::string wrong;
        if (truth.Solvable() != (r.status == SolveStatus::Solved) ||
            (!truth.Solvable() && r.status != SolveStatus::Unsolvable)) {
            wrong = std::string("verdict ") + ToString(r.status) + " (" + r.reason + ") but the board is " +
                    (truth.Solvable() ? "solvable" : "unsolvable");
        } else if (r.status == SolveStatus::Solved) {
            if (std::string e = Replay(level, r.lurd); !e.empty()) wrong = "solution " + r.lurd + ": " + e;
            if (r.status == SolveStatus::Solved && mode == SolveMode::OptimalMoves && r.moves != truth.MinMoves())
                wrong = std::to_string(r.moves) + " moves, fewest " + std::to_string(truth.MinMoves());
            if (r.status == SolveStatus::Solved && mode == SolveMode::OptimalPushes && r.pushes != truth.MinPushes())
                wrong = std::to_string(r.pushes) + " pushes, fewest " + std::to_string(truth.MinPushes());
        }
        if (!wrong.empty()) {
            ++*failures;
            const char* alone[] = {" (forward alone)", " (backward alone)", " (packing alone)", " (feature-space alone)"};
            ADD_FAILURE() << ToString(mode) << (run.only < 0 ? "" : alone[run.only])
                          << (run.patterns ? " (with the lost-pattern table)" : "")
                          << (run.rooms ? " (with the room test)" : "")
                          << ": " << wrong << "\n" << Show(level);
        }
    }
}

TEST(SolverExhaustive, EveryModeAgreesWithAPlainSearch) {
    BoardMaker maker(20261225);
    size_t boards = 0, solvable = 0, failures = 0, positions = 0, byBoxes[6] = {};
    const size_t wanted = BoardCount(2500);
    while (boards < wanted && failures < 12) {
        Level level = maker.Next();
        Exhaustive truth(level);
        if (!truth.Complete()) continue;
        ++boards;
        solvable += truth.Solvable();
        positions += truth.Count();
        size_t obstacles = size_t(std::count_if(level.entities.begin(), level.entities.end(),
                                                [](const LevelEntity& e) { return e.type == LevelEntityType::Obstacle; }));
        ++byBoxes[std::min<size_t>(5, obstacles)];
        CheckEveryMode(level, truth, &failures);
    }
    EXPECT_EQ(failures, 0u);
    std::printf("%zu boards, %zu solvable, %zu positions; by obstacles 1-5: %zu %zu %zu %zu %zu\n", boards, solvable,
                positions, byBoxes[1], byBoxes[2], byBoxes[3], byBoxes[4], byBoxes[5]);
    // The sweep must hold both kinds in numbers, or it proves little.
    EXPECT_GT(solvable, boards / 4) << boards << " boards";
    EXPECT_GT(boards - solvable, boards / 10) << boards << " boards";
}


// The goal-room macro carries an obstacle over a room's cells in the packing order, and the tunnel macro through a
// passage; both keep the plain push aside, so on boards built around them the verdicts must still agree.
TEST(SolverExhaustive, GoalRoomBoardsAgreeWithAPlainSearch) {
    BoardMaker maker(4242);
    size_t boards = 0, solvable = 0, failures = 0;
    const size_t wanted = BoardCount(600);
    while (boards < wanted && failures < 12) {
        Level level = maker.GoalRoom();
        Exhaustive truth(level);
        if (!truth.Complete()) continue;
        ++boards;
        solvable += truth.Solvable();
        CheckEveryMode(level, truth, &failures);
    }
    EXPECT_EQ(failures, 0u);
    std::printf("%zu goal-room boards, %zu solvable\n", boards, solvable);
    EXPECT_GT(solvable, boards / 4) << boards << " boards";
    EXPECT_GT(boards - solvable, boards / 10) << boards << " boards";
}

// Each deadlock test on its own, over every position of a board: a position it calls lost must be unwinnable, and a
// PI-corral's pushes must keep a way to win wherever there is one. Counts, per test, how often it fired and how
// often it was wrong, with the first wrong position.
class DeadlockTally {
public:
    enum { kDeadCell, kStranded, kFrozen, kPiDead, kPiRestricted, kCorral, kPattern, kLostNotice, kTests };

    // Whether the board suits the tests (as many obstacles as goals); counts it when it does.
    bool Check(const Level& level, Exhaustive& truth) {
        solver::Board b;
        if (!truth.Complete() || !solver::BuildBoard(level, &b).empty() || b.boxes.size() != b.goals.size() ||
            b.goals.empty())
            return false;
        ++boards_;
        solver::FreezeCheck freeze(b);
        solver::PiCorrals pi(b);
        solver::CorralDeadlocks corrals(b);
        solver::PatternDeadlocks patterns(b);
        solver::Walker walker(b.cells.size());
        LostPositionCheck notice(level);
        std::vector<uint8_t> occ(b.cells.size(), 0);
        auto index = [&](int32_t key) { return b.IndexOf(truth.CellOf(key)); };
        for (size_t i = 0; i < truth.Count(); ++i) {
            if (truth.Won(i)) continue;
            const Exhaustive::Position& p = truth.At(i);
            std::vector<int32_t> boxes;
            for (int32_t k : p.boxes) boxes.push_back(index(k));
            std::sort(boxes.begin(), boxes.end());
            for (int32_t c : boxes) occ[size_t(c)] = 1;
            int32_t player = index(p.player);
            walker.Walk(b, occ.data(), player);
            bool lost[kTests] = {};
            for (int32_t c : boxes) {
                lost[kDeadCell] |= b.dead[size_t(c)] != 0;
                lost[kStranded] |= b.Stranded(c, player);
                lost[kFrozen] |= freeze.Dead(occ.data(), c);
                lost[kPattern] |= patterns.Dead(occ.data(), c);
            }
            int32_t corral = pi.Find(occ.data(), boxes, walker);
            lost[kPiDead] = corral == solver::PiCorrals::kDead;
            if (corral >= 0 && truth.Winnable(i)) {
                // Some push of the corral's obstacles must still lead to a win.
                bool kept = false;
                for (int32_t c : boxes) {
                    if (!pi.InCorral(c, corral)) continue;
                    for (int d = 0; d < 4 && !kept; ++d) {
                        int32_t to = b.next[size_t(c)][size_t(d)], from = b.next[size_t(c)][size_t(solver::Opposite(d))];
                        if (to < 0 || occ[size_t(to)] || from < 0 || !walker.Reached(from)) continue;
                        std::vector<int32_t> child;
                        for (int32_t k : p.boxes) child.push_back(k == truth.Key(b.cells[size_t(c)]) ? truth.Key(b.cells[size_t(to)]) : k);
                        int64_t at = truth.Find(child, truth.Key(b.cells[size_t(c)]));
                        kept = at >= 0 && truth.Winnable(size_t(at));
                    }
                }
                lost[kPiRestricted] = !kept;
            } else if (corral >= 0) {
                lost[kPiRestricted] = true;  // counted as firing; right, since nothing wins from here
            }
            lost[kCorral] = corrals.AnyDead(occ.data(), boxes, walker.Order());
            std::vector<Int2> cells;
            for (int32_t c : boxes) cells.push_back(b.cells[size_t(c)]);
            lost[kLostNotice] = notice.IsLost(b.cells[size_t(player)], cells);
            for (int t = 0; t < kTests; ++t) {
                if (!lost[t]) continue;
                ++fired_[t];
                if (truth.Winnable(i) && wrong_[t]++ == 0) {
                    firstWrong_[t] = Show(level) + "obstacles at";
                    for (int32_t c : boxes)
                        firstWrong_[t] += " (" + std::to_string(b.cells[size_t(c)].x) + "," + std::to_string(b.cells[size_t(c)].y) + ")";
                    firstWrong_[t] += ", player at (" + std::to_string(b.cells[size_t(player)].x) + "," +
                                      std::to_string(b.cells[size_t(player)].y) + ")";
                }
            }
            for (int32_t c : boxes) occ[size_t(c)] = 0;
        }
        return true;
    }
    size_t Boards() const { return boards_; }

    // No test may call a winnable position lost; each must also fire, or it proves nothing.
    void Expect(bool everyTestFires) const {
        const char* names[kTests] = {"dead cell",        "stranded obstacle", "frozen obstacles",  "dead PI-corral",
                                     "PI-corral pushes", "corral deadlock",   "lost pattern",      "lost-position notice"};
        for (int t = 0; t < kTests; ++t) {
            EXPECT_EQ(wrong_[t], 0u) << names[t] << " called " << wrong_[t] << " winnable positions lost; first:\n"
                                     << firstWrong_[t];
            if (everyTestFires) {
                EXPECT_GT(fired_[t], 0u) << names[t] << " never fired on " << boards_ << " boards: the check proves nothing";
            }
        }
    }

private:
    size_t fired_[kTests] = {}, wrong_[kTests] = {}, boards_ = 0;
    std::string firstWrong_[kTests];
};

TEST(SolverExhaustive, DeadlockTestsNeverCallAWinnablePositionLost) {
    BoardMaker maker(7);
    DeadlockTally tally;
    const size_t wanted = BoardCount(1500);
    while (tally.Boards() < wanted) {
        Level level = maker.Next();
        Exhaustive truth(level, 20000);
        tally.Check(level, truth);
    }
    tally.Expect(true);
}

// The search keeps the parent's walk over a push when the cell it fills is joined around (its free neighbours stay
// joined through the eight cells around it), so that must never hold where filling the cell cuts them apart; a
// walk after filling it judges, on every free cell of random fillings of the sweep's boards.
TEST(SolverExhaustive, CellsJoinedAroundNeverCutAnArea) {
    BoardMaker maker(99);
    std::mt19937 rng(5);
    size_t joined = 0, cut = 0, wrong = 0, kept = 0;
    std::string firstWrong;
    for (int board = 0; board < 300; ++board) {
        Level level = maker.Next();
        solver::Board b;
        if (!solver::BuildBoard(level, &b).empty()) continue;
        solver::Walker walker(b.cells.size());
        std::vector<uint8_t> occ(b.cells.size());
        for (int filling = 0; filling < 20; ++filling) {
            for (uint8_t& o : occ) o = std::bernoulli_distribution(0.3)(rng);
            for (int32_t c = 0; c < b.FloorCount(); ++c) {
                if (occ[size_t(c)]) continue;
                const bool around = solver::JoinedAround(b, occ.data(), c);
                occ[size_t(c)] = 1;
                int32_t first = -1;
                bool apart = false;
                for (int32_t nb : b.next[size_t(c)]) {
                    if (nb < 0 || occ[size_t(nb)]) continue;
                    if (first < 0) first = nb, walker.Reach(b, occ.data(), nb);
                    apart = apart || !walker.Reached(nb);
                }
                occ[size_t(c)] = 0;
                (apart ? cut : joined) += 1;
                kept += around;
                if (around && apart && wrong++ == 0)
                    firstWrong = Show(level) + "cell (" + std::to_string(b.cells[size_t(c)].x) + "," +
                                 std::to_string(b.cells[size_t(c)].y) + ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << "first: " << firstWrong;
    EXPECT_GT(cut, joined / 20) << "too few cells that cut an area: the check proves little";
    EXPECT_GT(kept, joined / 2) << "joined around too seldom to save walks";
}

// Boards on which a pruning rule that was nearly right went wrong, kept so that the sweeps need not find them again
// by chance: every mode and each deadlock test alone must agree with the plain search on every position.
TEST(SolverExhaustive, BoardsThatCatchNearlyRightRulesAgreeWithAPlainSearch) {
    struct Case {
        const char* why;
        const char* rows;
    };
    const Case cases[] = {
        // A corral of three whose way out depends on the side of the row the player comes from.
        {"corral searched from two player areas", "--@ --\n----*-\n**----\n- -- -"},
        // Obstacles on goals that must leave them, for the others to get past or in.
        {"covered goals in the way", "--@----\n-$$*---\n .*.*--"},
        {"covered goals in the way", "-@-\n$$*\n.*.\n--*\n---\n---"},
        {"covered goal in a tunnel", "--@\n*$--\n.*-\n*"},
        {"covered goals beside a walled-in one", "---- *\n--*- *\n-*.*\n@$-\n-- -\n----"},
        // The only first push that lets the player round to the top row lands the column's obstacle on a goal,
        // and the goal macro would carry it on to the corner goal above, which only the top row's obstacle may
        // take: the obstacle must stop on the goal it was pushed onto.
        {"goal macro carrying an obstacle past the goal it must stop on", "-$..\n- $.-\n---$-\n-- -@"},
        // The obstacle pushed up into the goal room must wait on the room's spare cell while the one on the right
        // passes over the goal above it; the goal macro would carry it on to that goal at once.
        {"goal room whose spare cell an obstacle must wait on", "*..$-\n *- -\n  $--\n-@- -"},
    };
    size_t failures = 0;
    DeadlockTally tally;
    for (const Case& c : cases) {
        Level level;
        level.title = c.why;
        std::string error;
        ASSERT_TRUE(ParseBoardText(c.rows, &level.entities, &error)) << c.why << ": " << error;
        Exhaustive truth(level);
        ASSERT_TRUE(truth.Complete()) << c.why;
        CheckEveryMode(level, truth, &failures);
        tally.Check(level, truth);
    }
    EXPECT_EQ(failures, 0u);
    tally.Expect(false);
}

// Many obstacles in little room: corrals fenced by several obstacles, frozen groups beside goals, obstacles on
// goals that must make way and the player shut into one area of several, where a pruning rule that is nearly
// right goes wrong. Every mode (the default one also with the lost-pattern table), and each deadlock test alone.
TEST(SolverExhaustive, CrowdedBoardsAgreeWithAPlainSearch) {
    BoardMaker maker(31337);
    DeadlockTally tally;
    size_t boards = 0, solvable = 0, failures = 0;
    const size_t wanted = BoardCount(1500);
    while (boards < wanted && failures < 12) {
        Level level = maker.Crowded();
        Exhaustive truth(level, 20000);
        if (!truth.Complete()) continue;
        ++boards;
        solvable += truth.Solvable();
        CheckEveryMode(level, truth, &failures, /*patterns=*/true);
        tally.Check(level, truth);
    }
    EXPECT_EQ(failures, 0u);
    tally.Expect(true);
    std::printf("%zu crowded boards, %zu solvable\n", boards, solvable);
    EXPECT_GT(solvable, boards / 4) << boards << " boards";
    EXPECT_GT(boards - solvable, boards / 10) << boards << " boards";
}
}  // namespace
}  // namespace sq
