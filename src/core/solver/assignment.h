// Minimum-cost assignment of obstacles to goals (Hungarian method with potentials), with a cheap update when one
// obstacle's costs change, so each pushed child of a search state costs O(n^2) instead of O(n^3).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sq::solver {

class Assignment {
public:
    // A square n x n problem; Cost(row, col) is written by the caller before Solve.
    void Reset(int32_t n);
    int32_t Size() const { return n_; }
    int64_t& Cost(int32_t row, int32_t col) { return cost_[size_t(row) * size_t(n_) + size_t(col)]; }
    int64_t Cost(int32_t row, int32_t col) const { return cost_[size_t(row) * size_t(n_) + size_t(col)]; }

    // Solves from scratch; returns the minimum total cost.
    int64_t Solve();
    // After a full Solve, the row's costs were rewritten: repairs the optimum with one augmenting path.
    int64_t UpdateRow(int32_t row);
    int64_t Total() const;
    // What UpdateRow would return with the row's costs replaced by costs, leaving this problem as it is. Saves
    // copying the cost matrix for each child of a search state.
    int64_t TotalWithRow(int32_t row, const int64_t* costs) const;

private:
    void Augment(int32_t row);  // 1-based row into an otherwise optimal partial assignment
    // Augment over the given potentials and assignment; row `swapped` (1-based) reads its costs from `costs`.
    void AugmentWith(int32_t row, int64_t* u, int64_t* v, int32_t* p, int32_t swapped, const int64_t* costs) const;

    int32_t n_ = 0;
    int64_t total_ = 0;  // of the last Solve or UpdateRow
    std::vector<int64_t> cost_;
    std::vector<int64_t> u_, v_, minv_;
    std::vector<int32_t> p_, way_;  // p_[col] = row assigned to col (1-based, 0 = none)
    std::vector<uint8_t> used_;
    mutable std::vector<int64_t> su_, sv_, sminv_;
    mutable std::vector<int32_t> sp_, sway_;
    mutable std::vector<uint8_t> sused_;
};

}  // namespace sq::solver
