// LURD move notation: l u r d walk, L U R D push, optional run-length digits ("3r2U"). Moves are data.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rules/direction.h"
#include "platform/base/math.h"

namespace sq {

// One completed step: its direction and whether it pushed a jelly.
struct LurdStep {
    Direction direction = Direction::Right;
    bool push = false;
    Int2 step() const { return GridStep(direction); }
    bool operator==(const LurdStep&) const = default;
};

struct LurdParseResult {
    std::vector<LurdStep> steps;
    std::string error;  // empty when the text parsed; else what is wrong and its 1-based character position
    bool ok() const { return error.empty(); }
};

// Parses LURD text; whitespace is ignored anywhere. Letters name screen directions (direction.h).
LurdParseResult ParseLurd(std::string_view text);

// Formats steps as LURD; with runLength, repeats of three or more become "3r".
std::string FormatLurd(std::span<const LurdStep> steps, bool runLength = false);

}  // namespace sq
