// Trail marks: at the start of each step a jelly leaves a mark on the cell it leaves, in its current colour;
// the mark fades out over its lifetime and is then switched off (kept, not destroyed, until the scene ends).
// A jelly reuses its own switched-off marks, so a long level holds only as many as fade at once.
#pragma once
#include <vector>

#include "board/jelly_shader_effect.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/object_template.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

// On the jelly templates; OnStartedMoving is meant for the jelly's onStarted list.
class TrailEffect : public Behaviour {
public:
    static constexpr float MARK_HEIGHT = 0.75489f;  // the dip's rest height plus 0.2

    ObjectTemplate trailTemplate;

    void OnCreated() override;
    void OnStartedMoving(Int2 gridPos);

    size_t markCount() const { return _marks.size(); }

private:
    JellyShaderEffect* _effect = nullptr;
    std::vector<Handle<SceneObject>> _marks;
};

// On the trail template: writes "_Threshold" from 0 to 1 over its lifetime, with "_Color" and "_RotationSpeed".
class TrailObject : public Behaviour {
public:
    float lifetime = 1;
    Rgba color{1, 1, 1, 1};

    void OnCreated() override;
    void BeforeFirstFrame() override;
    // Switches a spent mark back on and fades it out again, as a new one would.
    void Replay();

    const ShaderParameterSet& parameterSet() const { return _parameterSet; }

private:
    FrameTask Fade();
    void Apply();

    ShaderParameterSet _parameterSet;
    MeshRenderer* _renderer = nullptr;
};

}  // namespace sq
