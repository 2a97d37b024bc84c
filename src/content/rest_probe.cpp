// The rest probe.
#include "content/rest_probe.h"

#include <cstring>

#include "board/jelly_shader_effect.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_system.h"

namespace sq {
namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

bool RestProbe::JelliesStill() {
    effects_.clear();
    engine_.FindAll(effects_);
    for (const JellyShaderEffect* fx : effects_) {
        // The wobble fades out over its duration; a squash runs while its time left counts down to 0.
        if (fx->elapsed() < fx->duration) return false;
        if (fx->squashTimeLeft() > 0 && fx->squashTimeLeft() <= fx->squashDuration) return false;
    }
    return true;
}

uint64_t RestProbe::Signature() {
    Fnv f;
    scene_.CollectDrawList(list_);
    for (const DrawList::Item& item : list_.items()) {
        f.Value(item.mesh);
        f.Value(item.material);
        f.Bytes(&item.model[0][0], sizeof(float) * 16);
    }
    for (const Camera* c : Camera::Active()) {
        const CameraView v = c->View();
        f.Value(v.position);
        f.Value(v.rotation);
        f.Value(v.background);
        f.Value(v.fieldOfView);
    }
    const UIDrawList& ui = ui_.BuildDrawList();
    if (!ui.vertices().empty()) f.Bytes(ui.vertices().data(), ui.vertices().size() * sizeof(UIVertex));
    return f.h;
}

bool RestProbe::AtRest() {
    const uint64_t now = Signature();
    const bool same = now == last_;
    last_ = now;
    const Input& in = engine_.input();
    if (!in.pointerEvents().empty() || !in.keyEvents().empty() || !in.textEvents().empty()) return false;
    if (in.GetAxis("Horizontal") != 0 || in.GetAxis("Vertical") != 0) return false;
    if (engine_.tasks().RunningCount() > 0 || engine_.isLoadingScene()) return false;
    return same && JelliesStill();
}

}  // namespace sq
