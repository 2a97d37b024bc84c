// The rest probe.
#include "content/rest_probe.h"

#include <cstring>

#include "board/jelly_shader_effect.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_system.h"

namespace sq {
namespace {

// Word by word: the UI's vertices are whole floats, and a byte-wise hash of them costs more than the frame.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Word(uint64_t w) { h = (h ^ w) * 0x100000001b3ull ^ (h >> 31); }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            Word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, b + i, n - i);
        Word(tail ^ n);
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};

}  // namespace

bool RestProbe::JelliesStill() const {
    for (const JellyShaderEffect* fx : JellyShaderEffect::Active()) {
        // The wobble fades out over its duration; a squash runs while its time left counts down to 0.
        if (fx->elapsed() < fx->duration) return false;
        if (fx->squashTimeLeft() > 0 && fx->squashTimeLeft() <= fx->squashDuration) return false;
    }
    return true;
}

uint64_t RestProbe::Signature() {
    Hash f;
    for (const Camera* c : Camera::Active(engine_)) {
        const CameraView v = c->View();
        f.Value(v.position);
        f.Value(v.rotation);
        f.Value(v.background);
        f.Value(v.fieldOfView);
    }
    // While drawing, the UI built its list in this frame's render: hash that rather than build another.
    const UIDrawList& ui = ui_.listBuilds() != uiBuilds_ ? ui_.drawList() : ui_.BuildDrawList();
    uiBuilds_ = ui_.listBuilds();
    if (!ui.vertices().empty()) f.Bytes(ui.vertices().data(), ui.vertices().size() * sizeof(UIVertex));
    return f.h;
}

bool RestProbe::AtRest() {
    const uint64_t now = Signature();
    const uint64_t changes = SceneObject::ChangeCount();
    const bool same = now == last_ && changes == sceneChanges_;
    last_ = now;
    sceneChanges_ = changes;
    const Input& in = engine_.input();
    if (!in.pointerEvents().empty() || !in.keyEvents().empty() || !in.textEvents().empty()) return false;
    if (in.GetAxis("Horizontal") != 0 || in.GetAxis("Vertical") != 0) return false;
    if (engine_.tasks().RunningCount() > 0 || engine_.isLoadingScene()) return false;
    return same && JelliesStill();
}

}  // namespace sq
