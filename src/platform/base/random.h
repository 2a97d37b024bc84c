// Seedable random numbers: uniform ints and floats in a range, points inside the unit sphere.
#pragma once
#include <cstdint>
#include <random>

#include "platform/base/math.h"

namespace sq {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed5eedULL) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);  // max <= min gives min
    float Range(float minInclusive, float maxInclusive);
    float Value() { return Range(0.0f, 1.0f); }
    Vec3 InsideUnitSphere();

    // The game's shared generator, seeded by --seed.
    static Random& Shared();

private:
    std::mt19937_64 engine_;
};

}  // namespace sq
