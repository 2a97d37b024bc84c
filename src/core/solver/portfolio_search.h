// What the default mode's portfolio asks of each of its searches: turns counted in expansions, and positions shared
// between them so that two halves of a solution can meet.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/solver/solver.h"

namespace sq::solver {

class PatternDeadlocks;

class PortfolioSearch {
public:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    virtual ~PortfolioSearch() = default;
    // Adds the roots; false when the answer is known already (the result filled in).
    virtual bool Start() = 0;
    // Expands up to budget positions in this turn; true when finished (the result filled in). Allow(n) pauses it
    // after n more expansions (Paused()); the next call with the same budget goes on with that turn where it stopped.
    virtual bool Step(uint64_t budget) = 0;
    virtual void Allow(uint64_t expansions) = 0;
    virtual uint64_t Allowed() const = 0;
    virtual bool Paused() const = 0;
    virtual uint64_t Stored() const = 0;
    virtual size_t Memory() const = 0;
    // The node of a position (obstacle bit words, player's area named by its smallest cell) held with a known way
    // to it, or kNoNode; Pushes gives that way in play order (from the start, or on to the solved position).
    virtual uint32_t Known(const uint64_t* words, uint32_t player) = 0;
    virtual std::vector<uint32_t> Pushes(uint32_t node) const = 0;
    // A search whose known positions this one looks for among its own.
    virtual void SetPartner(PortfolioSearch* partner) = 0;
    virtual void UsePatterns(const PatternDeadlocks*) {}
};

// Whether a search must stop before its next expansion (cancelled, or its time, state or memory limit reached); if
// so, the result says why, with what the search stores at that point.
bool LimitReached(const SolverOptions& options, std::chrono::steady_clock::time_point start, uint64_t stored,
                  size_t memory, size_t memoryLimit, SolveResult* result);

}  // namespace sq::solver
