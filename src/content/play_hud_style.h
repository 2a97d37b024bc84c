// The play HUD's colours and the small helpers its pieces share (buttons with their sound, the screen's size, the
// canvas above an object). Private to content/.
#pragma once
#include <functional>

#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
#include "ui/widgets/small_widgets.h"

namespace sq::play_hud {

inline const Rgba kButtonColor = Rgba::FromHex(0xff7aa8);
inline const Rgba kHintColor = Rgba::FromHex(0xffb938);
inline const Rgba kTextColor = Rgba::FromHex(0x5b3a6b);
inline const Rgba kToastColor = Rgba::FromHex(0xfff6f8, 0.94f);

template <class F>
void OnClick(UIButton* button, F action) {
    button->onClick.AddDesigner(std::function<void()>(action), button);
}

inline UIButton* ExtraButton(SceneObject& parent, const char* name, Vec2 anchor, Vec2 position, const char* text,
                             Rgba color) {
    UIButton* b = UIBuild::Button(parent, name, anchor, position, {230, 120}, text, color);
    b->object().AddBehaviour<ButtonSound>();
    return b;
}

inline Vec2 ScreenSize(const Engine& e) {
    const Input& in = const_cast<Engine&>(e).input();
    return {float(in.screenWidth()), float(in.screenHeight())};
}

inline UICanvas* CanvasOf(SceneObject& o) {
    for (SceneObject* p = &o; p; p = p->parent())
        if (auto* c = p->GetBehaviour<UICanvas>()) return c;
    return nullptr;
}

}  // namespace sq::play_hud
