// LURD move notation: l u r d walk, L U R D push, optional run-length digits ("3r2U"). Moves are data.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace sq {

// One completed step: the grid direction and whether it pushed a jelly.
struct LurdStep {
    Int2 direction;
    bool push = false;
    bool operator==(const LurdStep&) const = default;
};

struct LurdParseResult {
    std::vector<LurdStep> steps;
    std::string error;  // empty when the text parsed; else what is wrong and its 1-based character position
    bool ok() const { return error.empty(); }
};

// Parses LURD text; whitespace is ignored anywhere. Letters map to screen directions: r is x + 1, u is y - 1.
LurdParseResult ParseLurd(std::string_view text);

// The letter for a unit direction, lowercase for a walk and uppercase for a push; '?' for anything else.
char LurdLetter(Int2 direction, bool push);

// Formats steps as LURD; with runLength, repeats of three or more become "3r".
std::string FormatLurd(std::span<const LurdStep> steps, bool runLength = false);

}  // namespace sq
