// Per-frame jelly shader parameters.
#include "board/jelly_shader_effect.h"

#include <cstdio>

#include "platform/base/log.h"
#include "platform/engine/engine.h"

namespace sq {
namespace {

// Keeps one parameter set per jelly and pushes it to the renderer, each frame from EachFrame and
// at once when SetOpacity or StartWithDirectionWS changes it. Two clocks drive the motion: _time
// counts up from a wobble's start, _squashTimeLeft counts down to a squash's end. Active effects
// are also listed in the shared g_active, where each remembers its own slot.
struct Ids {
    ShaderParamId elapsed = ShaderParamId::Of("_ElapsedTime");
    ShaderParamId duration = ShaderParamId::Of("_Duration");
    ShaderParamId amplitude = ShaderParamId::Of("_Amplitude");
    ShaderParamId frequency = ShaderParamId::Of("_Frequency");
    ShaderParamId color = ShaderParamId::Of("_Color");
    ShaderParamId fresnelColor = ShaderParamId::Of("_FresnelColor");
    ShaderParamId fresnelPower = ShaderParamId::Of("_FresnelPower");
    ShaderParamId squash = ShaderParamId::Of("_SquashAmount");
    ShaderParamId direction = ShaderParamId::Of("_Direction");
    ShaderParamId opacity = ShaderParamId::Of("_Opacity");
};
// Built on the first call, so the names are turned into ids once rather than every frame.
const Ids& P() {
    static const Ids ids;
    return ids;
}

std::vector<JellyShaderEffect*> g_active;

}  // namespace

void JellyShaderEffect::OnActivated() {
    _activeIndex = int32_t(g_active.size());
    g_active.push_back(this);
}

// Removes in constant time by moving the last entry into the gap: taking A from [A, B, C] leaves
// [C, B] with C's index now 0, so the order isn't kept. The guard makes a repeated call, or one
// without an activation, do nothing.
void JellyShaderEffect::OnDeactivated() {
    if (_activeIndex < 0 || size_t(_activeIndex) >= g_active.size() || g_active[size_t(_activeIndex)] != this) return;
    JellyShaderEffect* last = g_active.back();
    g_active[size_t(_activeIndex)] = last;
    last->_activeIndex = _activeIndex;
    g_active.pop_back();
    // Must come last: if this effect is itself the final entry, the swap has just written its old
    // index back.
    _activeIndex = -1;
}

const std::vector<JellyShaderEffect*>& JellyShaderEffect::Active() { return g_active; }

void JellyShaderEffect::BeforeFirstFrame() {
    _renderer = object().GetBehaviourInChildren<MeshRenderer>(true);
    _parameterSet.Clear();
    _time = 1000;
    _squashTimeLeft = 1000;
}

void JellyShaderEffect::Apply() {
    if (_renderer && _renderer->IsAlive()) _renderer->ApplyParameterSet(_parameterSet);
}

void JellyShaderEffect::EachFrame() {
    const float dt = engine().deltaTime();
    _time += dt;
    _parameterSet.SetFloat(P().elapsed, _time);
    _parameterSet.SetFloat(P().duration, duration);
    _parameterSet.SetFloat(P().amplitude, amplitude);
    _parameterSet.SetFloat(P().frequency, frequency);
    _parameterSet.SetColor(P().color, color);
    _parameterSet.SetColor(P().fresnelColor, fresnelColor);
    _parameterSet.SetFloat(P().fresnelPower, fresnelPower);
    _parameterSet.SetFloat(P().opacity, _opacity);
    // A zero squash length would divide by zero: treat it as a squash that is over at once.
    float u;
    // Runs from 1 down to 0. Squash(0.5) with squashDuration 1 starts at u = 0.5 and so plays only
    // the second half of the countdown.
    if (squashDuration > 0)
        u = Clamp01(_squashTimeLeft / squashDuration);
    else
        u = _squashTimeLeft > 0 ? 1.0f : 0.0f;
    _squashTimeLeft -= dt;
    _parameterSet.SetFloat(P().squash, squashCurve.Evaluate(u));
    Apply();
}

void JellyShaderEffect::SetOpacity(float opacity) {
    if (opacity == _opacity) return;
    _opacity = opacity;
    _parameterSet.SetFloat(P().opacity, _opacity);
    Apply();
}

void JellyShaderEffect::StartWithDirectionWS(Int2 d) {
    const Vec3 local = object().InverseTransformDirection(Vec3(float(d.x), 0, float(d.y)));
    // The local height is dropped and z goes second: on an unrotated jelly a step (0, 1) is sent
    // as (0, 1, 0, 0).
    const Vec4 dir(local.x, local.z, 0, 0);
    char line[96];
    std::snprintf(line, sizeof line, "Jelly squash direction (%.1f, %.1f, %.1f, %.1f)", double(dir.x), double(dir.y),
                  double(dir.z), double(dir.w));
    Log::Debug(line);
    _time = 0;
    _parameterSet.SetVector(P().direction, dir);
    _parameterSet.SetFloat(P().elapsed, 0);
    Apply();
}

}  // namespace sq
