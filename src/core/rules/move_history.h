// The record of completed steps of one board: direction and whether it pushed. Counts, replays, export and undo
// are built on it; it knows nothing of the rules.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/rules/lurd.h"

namespace sq {

class MoveHistory {
public:
    // Room for this many steps is kept from the start, so recording a step does not allocate in a normal level.
    static constexpr size_t kReserved = 4096;

    MoveHistory() { steps_.reserve(kReserved); }

    void Record(Direction direction, bool pushed) {
        steps_.push_back({direction, pushed});
        if (pushed) ++pushes_;
    }
    // Removes and returns the last step; false when there is none.
    bool PopLast(LurdStep* step = nullptr);
    void Clear() {
        steps_.clear();
        pushes_ = 0;
    }

    size_t Moves() const { return steps_.size(); }
    size_t Pushes() const { return pushes_; }
    bool Empty() const { return steps_.empty(); }
    std::span<const LurdStep> Steps() const { return steps_; }
    std::string ToLurd(bool runLength = false) const { return FormatLurd(steps_, runLength); }

private:
    std::vector<LurdStep> steps_;
    size_t pushes_ = 0;
};

}  // namespace sq
