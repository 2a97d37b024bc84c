// Canvas scaling and registration with the UI system.
#include "platform/ui/ui_canvas.h"

#include <algorithm>

#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace sq {

// Turns a screen size into a scale and a canvas rectangle in reference units, and keeps the canvas
// registered with the UI system while active. Changes here mark the layout dirty.
void UICanvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    MarkUILayoutDirty();
}

// With Shrink, a 1000 x 2000 reference on a 500 x 1500 screen gives min(0.5, 0.75) = 0.5. The
// floor keeps RectFor from dividing by zero.
float UICanvas::ScaleFor(Vec2 screen) const {
    float sw = screen.x / std::max(1.0f, referenceResolution.x);
    float sh = screen.y / std::max(1.0f, referenceResolution.y);
    switch (match) {
        case Match::Width: return std::max(1e-4f, sw);
        case Match::Height: return std::max(1e-4f, sh);
        case Match::Shrink: break;
    }
    return std::max(1e-4f, std::min(sw, sh));
}

Rect2 UICanvas::RectFor(Vec2 screen) const {
    float s = ScaleFor(screen);
    return {{0, 0}, screen / s};
}

void UICanvas::OnActivated() {
    if (UISystem* ui = UISystem::Current()) ui->RegisterCanvas(this);
    MarkUILayoutDirty();
}

void UICanvas::OnDeactivated() {
    if (UISystem* ui = UISystem::Current()) ui->UnregisterCanvas(this);
    MarkUILayoutDirty();
}

}  // namespace sq
