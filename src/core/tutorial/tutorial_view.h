// What the first-level tutorial shows: a hint text, an arrow and a spotlight mask over board positions, and a
// hand that mimes the swipe. The rules live in TutorialController; the UI draws these however it likes.
#pragma once
#include <string>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"

namespace sq {

class TutorialView : public Behaviour {
public:
    // Sets the hint's text and shows the hint.
    virtual void ShowHint(const std::string& text) = 0;
    virtual void HideHint() = 0;
    // Places the arrow over a world position (as the player sees it on screen) and shows it.
    virtual void PointArrowAt(Vec3 worldPosition) = 0;
    virtual void HideArrow() = 0;
    virtual void SetHandVisible(bool visible) = 0;
    // Puts the hand on the board where the swipe starts, over a world position. A view may keep it where it is.
    virtual void PlaceHandAt(Vec3 worldPosition) { (void)worldPosition; }
    // The mask's scene object on or off; placing and fading it does not switch it on.
    virtual void SetMaskActive(bool active) = 0;
    virtual void PlaceMask(Vec3 worldPosition) = 0;
    virtual void SetMaskOpacity(float opacity) = 0;
};

}  // namespace sq
