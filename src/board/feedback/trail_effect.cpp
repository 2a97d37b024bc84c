// Trail marks and their fade.
#include "board/feedback/trail_effect.h"

#include "platform/base/random.h"
#include "platform/engine/engine.h"

namespace sq {

void TrailEffect::OnCreated() { _effect = GetBehaviour<JellyShaderEffect>(); }

void TrailEffect::OnStartedMoving(Int2) {
    if (!trailTemplate) return;
    // Raised before the step moves the jelly, so this is still the cell being left.
    const Vec3 at = object().position();
    SceneObject* parent = object().parent();
    SceneObject* mark = nullptr;
    for (size_t i = 0; i < _marks.size();) {
        SceneObject* m = _marks[i].Get();
        if (!m) {  // destroyed with its scene or by hand
            _marks[i] = std::move(_marks.back());
            _marks.pop_back();
            continue;
        }
        if (!m->activeSelf() && m->parent() == parent) {
            mark = m;
            break;
        }
        ++i;
    }
    const bool reused = mark != nullptr;
    if (!mark) {
        mark = engine().Instantiate(trailTemplate, parent);
        if (!mark) return;
        _marks.emplace_back(mark);
    }
    mark->SetPosition({at.x, MARK_HEIGHT, at.z});
    mark->SetRotation(Quat(1, 0, 0, 0));
    TrailObject* trail = mark->GetBehaviour<TrailObject>();
    if (_effect && trail) trail->color = _effect->color;
    if (!reused) return;
    if (trail) trail->Replay();
    else mark->SetActive(true);
}

void TrailObject::OnCreated() { _renderer = object().GetBehaviourInChildren<MeshRenderer>(true); }

void TrailObject::BeforeFirstFrame() { StartTask(Fade()); }

void TrailObject::Replay() {
    object().SetActive(true);
    StartTask(Fade());
}

void TrailObject::Apply() {
    if (_renderer) _renderer->ApplyParameterSet(_parameterSet);
}

FrameTask TrailObject::Fade() {
    // From {-1, 0}: the upper bound is exclusive, so the mark never turns the other way.
    _parameterSet.SetFloat("_RotationSpeed", float(Random::Shared().Range(-1, 1)));
    float f = 0;
    while (f < lifetime) {
        _parameterSet.SetFloat("_Threshold", Clamp01(f / lifetime));
        _parameterSet.SetColor("_Color", color);
        Apply();
        co_await WaitFrame();
        f += engine().deltaTime();
    }
    _parameterSet.SetFloat("_Threshold", 1);
    Apply();
    co_await WaitFrame();
    object().SetActive(false);
}

}  // namespace sq
