// Building UI trees in code, the way a designer lays them out: canvases, rectangles, images, labels, buttons.
#pragma once
#include <string>

#include "platform/base/math.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_rect.h"

namespace sq {

class Engine;
class SceneObject;

namespace UIBuild {

// Sprite files and their nine-slice frames (see tools/gen/ui_sprites.cpp).
inline constexpr const char* kRounded = "ui/rounded.png";
inline constexpr const char* kButton = "ui/button.png";
inline constexpr const char* kShadow = "ui/shadow.png";
inline constexpr const char* kCircle = "ui/circle.png";
inline constexpr const char* kIconClose = "ui/icon_close.png";
inline constexpr const char* kIconCheck = "ui/icon_check.png";
inline const Vec4 kRoundedBorder{48, 48, 48, 48};
inline const Vec4 kButtonBorder{48, 52, 48, 48};
inline const Vec4 kShadowBorder{88, 88, 88, 88};

// A canvas with its full-screen rectangle, at the root of the active scene (or under parent).
UICanvas* Canvas(Engine& engine, const std::string& name, int32_t sortOrder = 0, SceneObject* parent = nullptr);
// A child with a rectangle placed at anchor (also its pivot), offset by position, of the given size.
UIRect* Rect(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
// A child rectangle filling its parent, inset by margins (left, bottom, right, top).
UIRect* Fill(SceneObject& parent, const std::string& name, Vec4 margins = Vec4(0));
UIImage* Image(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Rgba color,
               const char* sprite = nullptr, Vec4 border = Vec4(0));
UILabel* Label(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, Rgba color);
// A rounded candy button with a centred label child named "Text" and a soft shadow behind it.
UIButton* Button(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 const std::string& text, Rgba color, Rgba textColor = Rgba{1, 1, 1, 1});
// A nine-sliced rounded panel with a soft shadow.
UIImage* Panel(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Rgba color);

}  // namespace UIBuild
}  // namespace sq
