// Base of the drawn UI elements (images, text labels): colour, pointer catching and quad output.
#pragma once
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_rect.h"

namespace sq {

class UIAtlas;

// What a graphic needs to draw itself this frame.
struct UIDrawContext {
    UIDrawList* list;
    UIAtlas* atlas;
    Affine2 toScreen;  // canvas units to screen pixels, with every visual scale above applied
    Rect2 rect;        // the element's rectangle in canvas units
    float alpha;       // the product of every opacity group above
};

class UIGraphic : public Behaviour {
public:
    Rgba color{1, 1, 1, 1};
    bool raycastTarget = true;  // takes pointers (even when fully transparent)
    // Multiplied into color; buttons use it for their pressed and disabled looks.
    Rgba stateTint{1, 1, 1, 1};

    Rgba EffectiveColor(float alpha) const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a * alpha};
    }
    virtual void Emit(const UIDrawContext& ctx) = 0;

    void OnActivated() override { MarkUILayoutDirty(); }
    void OnDeactivated() override { MarkUILayoutDirty(); }
};

}  // namespace sq
