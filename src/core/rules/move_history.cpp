// Move history.
#include "core/rules/move_history.h"

#include <cassert>

namespace sq {

// Takes the newest step off the record, copying it out on request, and keeps pushes_ equal to the
// pushes still recorded.
bool MoveHistory::PopLast(LurdStep* step) {
    if (steps_.empty()) return false;
    if (step) *step = steps_.back();
    if (steps_.back().push) {
        assert(pushes_ > 0 && "the push count covers every recorded push");
        --pushes_;
    }
    steps_.pop_back();
    return true;
}

}  // namespace sq
