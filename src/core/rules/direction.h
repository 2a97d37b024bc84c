// One step's direction, named by where it goes on the screen, with its grid step and its LURD letter. The board's
// text is drawn as it reads, so Right is x + 1 and Up (the screen's top) is y - 1.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <optional>

#include "platform/base/math.h"

namespace sq {

enum class Direction : uint8_t { Right = 0, Up = 1, Left = 2, Down = 3 };

// Every direction, in the enum's order.
inline constexpr std::array<Direction, 4> kAllDirections = {Direction::Right, Direction::Up, Direction::Left,
                                                            Direction::Down};

// The grid step: Right (1, 0), Up (0, -1), Left (-1, 0), Down (0, 1).
constexpr Int2 GridStep(Direction d) {
    switch (d) {
        case Direction::Right: return {1, 0};
        case Direction::Up: return {0, -1};
        case Direction::Left: return {-1, 0};
        case Direction::Down: return {0, 1};
    }
    assert(false && "not a Direction");
    return {0, 0};
}

constexpr Direction Opposite(Direction d) { return Direction((uint8_t(d) + 2) & 3); }

// The direction of a unit grid step; nothing for (0, 0), a diagonal or a longer step.
constexpr std::optional<Direction> DirectionOfStep(Int2 step) {
    for (Direction d : kAllDirections)
        if (GridStep(d) == step) return d;
    return std::nullopt;
}

// The LURD letter: lowercase for a walk, uppercase for a push.
constexpr char LurdLetter(Direction d, bool push) {
    constexpr char kLetters[2][4] = {{'r', 'u', 'l', 'd'}, {'R', 'U', 'L', 'D'}};
    return kLetters[push ? 1 : 0][uint8_t(d) & 3];
}

// The direction a LURD letter names, either case.
constexpr std::optional<Direction> DirectionOfLetter(char c) {
    switch (c) {
        case 'r': case 'R': return Direction::Right;
        case 'u': case 'U': return Direction::Up;
        case 'l': case 'L': return Direction::Left;
        case 'd': case 'D': return Direction::Down;
    }
    return std::nullopt;
}

// "right", "up", "left", "down".
constexpr const char* DirectionName(Direction d) {
    constexpr const char* kNames[4] = {"right", "up", "left", "down"};
    return kNames[uint8_t(d) & 3];
}

}  // namespace sq
