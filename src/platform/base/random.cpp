// Random number helpers.
#include "platform/base/random.h"

namespace sq {

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int64_t> d(minInclusive, int64_t(maxExclusive) - 1);
    return int32_t(d(engine_));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(engine_);
}

Vec3 Random::InsideUnitSphere() {
    // Points drawn in the cube are rejected until one falls in the ball, which keeps them uniform.
    // About 52% pass, so the number of draws varies per call.
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace sq
