// Moments worth timing from outside the game. The browser page keeps the time after its start of the first mark
// of each name (window.squish.marks, which the browser benchmark reads); natively a mark does nothing.
#pragma once
#include <string_view>

namespace sq::HostMarks {

void Mark(std::string_view name);

}  // namespace sq::HostMarks
