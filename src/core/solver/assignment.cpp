// Hungarian method in its shortest-augmenting-path form; potentials stay feasible, so single-row repairs are exact.
#include "core/solver/assignment.h"

#include <algorithm>
#include <limits>

namespace sq::solver {

namespace {
// Matches each row to its own column at the least total cost. Inside, rows and columns count from
// 1; column 0 is a dummy that holds the row being placed, and 0 in p_ marks a free column. Solve
// places the rows one by one, UpdateRow frees and replaces a single row, and TotalWithRow tries
// the same on scratch copies. The latter two rely on the potentials and matching left by an
// earlier Solve.
constexpr int64_t kInf = std::numeric_limits<int64_t>::max() / 4;
}

void Assignment::Reset(int32_t n) {
    n_ = n;
    cost_.assign(size_t(n) * size_t(n), 0);
    u_.assign(size_t(n) + 1, 0);
    v_.assign(size_t(n) + 1, 0);
    p_.assign(size_t(n) + 1, 0);
    way_.assign(size_t(n) + 1, 0);
    minv_.assign(size_t(n) + 1, 0);
    used_.assign(size_t(n) + 1, 0);
}

void Assignment::Augment(int32_t row) {
    // The scratch arrays of AugmentWith are this problem's own here.
    std::swap(minv_, sminv_), std::swap(way_, sway_), std::swap(used_, sused_);
    // Real rows start at 1, so a swapped row of 0 matches none and the null costs are never read.
    AugmentWith(row, u_.data(), v_.data(), p_.data(), 0, nullptr);
    std::swap(minv_, sminv_), std::swap(way_, sway_), std::swap(used_, sused_);
}

void Assignment::AugmentWith(int32_t row, int64_t* u, int64_t* v, int32_t* p, int32_t swapped,
                             const int64_t* costs) const {
    sminv_.assign(size_t(n_) + 1, kInf);
    sused_.assign(size_t(n_) + 1, 0);
    sway_.resize(size_t(n_) + 1);
    int64_t* minv = sminv_.data();
    uint8_t* used = sused_.data();
    int32_t* way = sway_.data();
    p[0] = row;
    int32_t j0 = 0;
    do {
        used[j0] = 1;
        int32_t i0 = p[j0], j1 = 0;
        int64_t delta = kInf;
        const int64_t* c = i0 == swapped ? costs : &cost_[size_t(i0 - 1) * size_t(n_)];
        for (int32_t j = 1; j <= n_; ++j) {
            if (used[j]) continue;
            // The reduced cost of reaching column j from row i0; way remembers the column the
            // search came from.
            int64_t cur = c[j - 1] - u[i0] - v[j];
            if (cur < minv[j]) minv[j] = cur, way[j] = j0;
            if (minv[j] < delta) delta = minv[j], j1 = j;
        }
        // Shifting visited rows up and their columns down keeps matched pairs tight, and makes the
        // cheapest edge to an unvisited column tight as well, so the search can step there.
        for (int32_t j = 0; j <= n_; ++j) {
            if (used[j]) {
                u[p[j]] += delta;
                v[j] -= delta;
            } else {
                minv[j] -= delta;
            }
        }
        j0 = j1;
    } while (p[j0] != 0);
    // Walks back from the free column, each column taking the row of the one before. For the path
    // 0, 2, 3, column 3 gets column 2's row and column 2 gets the new row.
    do {
        int32_t j1 = way[j0];
        p[j0] = p[j1];
        j0 = j1;
    } while (j0 != 0);
}

int64_t Assignment::Solve() {
    std::fill(u_.begin(), u_.end(), 0);
    std::fill(v_.begin(), v_.end(), 0);
    std::fill(p_.begin(), p_.end(), 0);
    for (int32_t i = 1; i <= n_; ++i) Augment(i);
    return total_ = Total();
}

int64_t Assignment::UpdateRow(int32_t row) {
    int32_t r = row + 1;
    for (int32_t j = 1; j <= n_; ++j)
        if (p_[size_t(j)] == r) p_[size_t(j)] = 0;
    // Lower the row's potential until every reduced cost of the row is non-negative again.
    int64_t best = kInf;
    const int64_t* c = &cost_[size_t(row) * size_t(n_)];
    for (int32_t j = 1; j <= n_; ++j) best = std::min(best, c[j - 1] - v_[size_t(j)]);
    u_[size_t(r)] = best;
    Augment(r);
    return total_ = Total();
}

// Works in mutable scratch vectors despite being const, so calls on one object must not overlap.
int64_t Assignment::TotalWithRow(int32_t row, const int64_t* costs) const {
    int32_t r = row + 1;
    // Usually the row can keep its column: every reduced cost stays non-negative with that edge tight, so the
    // assignment is still optimal and only its total changes.
    int32_t kept = 0;
    int64_t best = kInf;
    for (int32_t j = 1; j <= n_; ++j) {
        if (p_[size_t(j)] == r) kept = j;
        best = std::min(best, costs[j - 1] - v_[size_t(j)]);
    }
    // With a total of 20, an old cost of 5 and a new one of 7 in the kept column, the answer is 22
    // without a search.
    if (kept != 0 && costs[kept - 1] - v_[size_t(kept)] == best)
        return total_ - cost_[size_t(row) * size_t(n_) + size_t(kept - 1)] + costs[kept - 1];
    su_ = u_;
    sv_ = v_;
    sp_ = p_;
    // Frees the row's column; if it had none, this only clears the dummy slot, which AugmentWith
    // sets anyway.
    sp_[size_t(kept)] = 0;
    su_[size_t(r)] = best;
    AugmentWith(r, su_.data(), sv_.data(), sp_.data(), r, costs);
    int64_t sum = 0;
    for (int32_t j = 1; j <= n_; ++j) {
        int32_t i = sp_[size_t(j)];
        // Row r is summed from the trial costs, since cost_ still holds its old ones.
        if (i != 0) sum += i == r ? costs[j - 1] : cost_[size_t(i - 1) * size_t(n_) + size_t(j - 1)];
    }
    return sum;
}

int64_t Assignment::Total() const {
    int64_t sum = 0;
    for (int32_t j = 1; j <= n_; ++j)
        if (p_[size_t(j)] != 0) sum += cost_[size_t(p_[size_t(j)] - 1) * size_t(n_) + size_t(j - 1)];
    return sum;
}

}  // namespace sq::solver
