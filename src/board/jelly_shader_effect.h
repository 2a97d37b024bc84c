// JellyShaderEffect: feeds the jelly shader each frame (colours, wobble timing, squash) and starts
// directional wobbles and squashes for the behaviours that animate jellies.
#pragma once
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

class JellyShaderEffect : public Behaviour {
public:
    float amplitude = 1;
    float frequency = 2;
    float duration = 1;
    Rgba color{1, 1, 1, 1};
    Rgba fresnelColor{1, 1, 1, 1};
    float fresnelPower = 4;
    float squashDuration = 1;
    Curve squashCurve;

    void OnActivated() override;
    void OnDeactivated() override;
    void BeforeFirstFrame() override;
    void EachFrame() override;

    // The active effects (the rest check asks whether any still wobbles or squashes).
    static const std::vector<JellyShaderEffect*>& Active();

    // 0 draws nothing: the level's end fades the leaping jellies out. Takes effect in the frame it is set, also
    // when set after the frame's own update.
    void SetOpacity(float opacity);
    float opacity() const { return _opacity; }

    void Squash() { _squashTimeLeft = squashDuration; }
    void Squash(float time) { _squashTimeLeft = time; }
    // Restarts the wobble along a world grid direction (x, 0, y), turned into the jelly's local frame.
    void StartWithDirectionWS(Int2 directionInWorldSpace);

    const ShaderParameterSet& parameterSet() const { return _parameterSet; }
    MeshRenderer* renderer() const { return _renderer; }
    float elapsed() const { return _time; }
    float squashTimeLeft() const { return _squashTimeLeft; }

private:
    void Apply();
    ShaderParameterSet _parameterSet;
    float _time = 1000;
    MeshRenderer* _renderer = nullptr;
    float _squashTimeLeft = 1000;
    float _opacity = 1;
    int32_t _activeIndex = -1;
};

}  // namespace sq
