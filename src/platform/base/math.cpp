// Curve evaluation.
#include "platform/base/math.h"

namespace sq {

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().t) return keys_.front().value;
    if (t >= keys_.back().t) return keys_.back().value;
    // Keys must be in rising t: the first key at or past t closes the segment. Keys {0, 0} and {1,
    // 10} at t 0.25 give 2.5, or 1.5625 when smooth.
    for (size_t i = 1; i < keys_.size(); ++i) {
        const Key& a = keys_[i - 1];
        const Key& b = keys_[i];
        if (t <= b.t) {
            float span = b.t - a.t;
            float u = span > 0 ? (t - a.t) / span : 1.0f;
            if (smooth_) u = SmoothStep01(u);
            return Lerp(a.value, b.value, u);
        }
    }
    return keys_.back().value;
}

}  // namespace sq
