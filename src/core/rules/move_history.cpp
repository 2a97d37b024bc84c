// Move history.
#include "core/rules/move_history.h"

namespace sq {

bool MoveHistory::PopLast(LurdStep* step) {
    if (steps_.empty()) return false;
    if (step) *step = steps_.back();
    if (steps_.back().push) --pushes_;
    steps_.pop_back();
    return true;
}

}  // namespace sq
