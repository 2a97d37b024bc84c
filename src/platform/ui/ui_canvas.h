// The UI canvas: the root of a UI tree, scaled from the portrait reference resolution to the screen.
#pragma once
#include <cstdint>

#include "platform/engine/behaviour.h"
#include "platform/engine/handle.h"
#include "platform/ui/ui_geometry.h"

namespace sq {

class UICanvas : public Behaviour {
public:
    // ScreenOverlay draws over everything; Camera is drawn by a camera on a plane in front of it, so it
    // sorts below every overlay canvas.
    enum class RenderMode : int32_t { ScreenOverlay = 0, Camera = 1 };
    // How the reference resolution is fitted: Shrink keeps the whole reference box on screen (portrait and
    // landscape alike); Width and Height match that side exactly.
    enum class Match : int32_t { Shrink = 0, Width = 1, Height = 2 };

    Vec2 referenceResolution{1080, 1920};
    Match match = Match::Shrink;
    int32_t sortOrder = 0;
    float planeDistance = 100;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    SceneObject* camera() const { return camera_.Get(); }
    void SetCamera(SceneObject* camera) { camera_ = Handle<SceneObject>(camera); }

    // Canvas units per screen pixel inverse: screen pixels = canvas units * ScaleFor(screen).
    float ScaleFor(Vec2 screenSize) const;
    // The canvas rectangle in canvas units for the given screen (origin bottom-left).
    Rect2 RectFor(Vec2 screenSize) const;

    void OnActivated() override;
    void OnDeactivated() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenOverlay;
    Handle<SceneObject> camera_;
};

}  // namespace sq
