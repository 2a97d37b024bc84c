// The tutorial's overlay: the hint card, the bouncing arrow, the miming hand and the spotlight mask, drawn on
// their own canvas over the board. Board positions reach the screen through the worldToScreen hook (the scene's
// main camera).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/tutorial/tutorial_view.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_rect.h"

namespace sq {

// The looping motions of the overlay's pieces, on scaled time.
class TutorialMotion : public Behaviour {
public:
    enum class Kind : int32_t { Bob = 0, Swipe = 1, Breathe = 2 };
    Kind kind = Kind::Bob;
    float amplitude = 30;  // canvas units (Bob, Swipe) or scale (Breathe)
    float period = 1;      // seconds
    Handle<UIGroup> fade;  // Swipe fades in and out along the stroke
    float baseScale = 1;   // Breathe breathes about this size (a layout may enlarge what breathes)

    void OnActivated() override;
    void EachFrame() override;

private:
    Vec2 base_{0, 0};
    bool haveBase_ = false;
    float t_ = 0;
};

class TutorialOverlay : public TutorialView {
public:
    // Designer-set.
    Handle<UICanvas> canvas;
    Handle<SceneObject> arrow;
    Handle<SceneObject> hand;
    Handle<SceneObject> hint;
    Handle<UIRect> maskTrs;
    Vec3 worldToScreenOffset{0, 0, 0};
    static constexpr Vec2 kHandTipOffset{30, -80};  // canvas units from the point the fingertip touches
    // World position to screen pixels (origin bottom-left); empty: every point maps to the screen's centre.
    std::function<Vec2(Vec3)> worldToScreen;

    // Set when created.
    Handle<UILabel> _textHint;
    Handle<UIRect> _arrowRectTrs;
    Handle<UIRect> _arrowParentRectTrs;
    Handle<UIGroup> _maskGroup;

    // The point in parent's rectangle, from its centre in canvas units, that lies over pos on screen.
    Vec2 WorldPointToArrowPoint(Vec3 pos, const UIRect& parent) const;

    void ShowHint(const std::string& text) override;
    void HideHint() override;
    void PointArrowAt(Vec3 worldPosition) override;
    void HideArrow() override;
    void SetHandVisible(bool visible) override;
    void PlaceHandAt(Vec3 worldPosition) override;
    void SetMaskActive(bool active) override;
    void PlaceMask(Vec3 worldPosition) override;
    void SetMaskOpacity(float opacity) override;

    void OnCreated() override;

    // The overlay canvas with every piece hidden, at the root of the active scene.
    static TutorialOverlay* Build(Engine& engine, int32_t sortOrder = 15);
};

}  // namespace sq
