// Hungarian method in its shortest-augmenting-path form; potentials stay feasible, so single-row repairs are exact.
#include "core/solver/assignment.h"

#include <algorithm>
#include <limits>

namespace sq::solver {

namespace {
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
    p_[0] = row;
    int32_t j0 = 0;
    std::fill(minv_.begin(), minv_.end(), kInf);
    std::fill(used_.begin(), used_.end(), 0);
    do {
        used_[size_t(j0)] = 1;
        int32_t i0 = p_[size_t(j0)], j1 = 0;
        int64_t delta = kInf;
        const int64_t* c = &cost_[size_t(i0 - 1) * size_t(n_)];
        for (int32_t j = 1; j <= n_; ++j) {
            if (used_[size_t(j)]) continue;
            int64_t cur = c[j - 1] - u_[size_t(i0)] - v_[size_t(j)];
            if (cur < minv_[size_t(j)]) minv_[size_t(j)] = cur, way_[size_t(j)] = j0;
            if (minv_[size_t(j)] < delta) delta = minv_[size_t(j)], j1 = j;
        }
        for (int32_t j = 0; j <= n_; ++j) {
            if (used_[size_t(j)]) {
                u_[size_t(p_[size_t(j)])] += delta;
                v_[size_t(j)] -= delta;
            } else {
                minv_[size_t(j)] -= delta;
            }
        }
        j0 = j1;
    } while (p_[size_t(j0)] != 0);
    do {
        int32_t j1 = way_[size_t(j0)];
        p_[size_t(j0)] = p_[size_t(j1)];
        j0 = j1;
    } while (j0 != 0);
}

int64_t Assignment::Solve() {
    std::fill(u_.begin(), u_.end(), 0);
    std::fill(v_.begin(), v_.end(), 0);
    std::fill(p_.begin(), p_.end(), 0);
    for (int32_t i = 1; i <= n_; ++i) Augment(i);
    return Total();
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
    return Total();
}

int64_t Assignment::Total() const {
    int64_t sum = 0;
    for (int32_t j = 1; j <= n_; ++j)
        if (p_[size_t(j)] != 0) sum += cost_[size_t(p_[size_t(j)] - 1) * size_t(n_) + size_t(j - 1)];
    return sum;
}

}  // namespace sq::solver
