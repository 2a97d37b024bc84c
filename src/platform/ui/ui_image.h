// The UI image: a sprite (or a plain colour) stretched over its rectangle, or nine-sliced so that rounded
// corners keep their size however large the panel is.
#pragma once
#include <string>

#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_graphic.h"

namespace sq {

class UIImage : public UIGraphic {
public:
    enum class Type : int32_t { Simple = 0, Sliced = 1 };

    Type type = Type::Simple;
    // Sprite pixels per canvas unit of the nine-slice frame: 2 draws the corners at half size.
    float pixelsPerUnitMultiplier = 1;
    bool preserveAspect = false;

    const Sprite* sprite() const { return sprite_; }
    // Null: a plain rectangle of `color`.
    void SetSprite(const Sprite* sprite) {
        sprite_ = sprite;
        missing_ = false;
    }
    // Loads a sprite from the assets folder through the UI system's atlas. A missing file leaves the image
    // drawing nothing (its rectangle still lays out and still takes pointers), after one error naming the file.
    void SetSprite(const std::string& relativePath, Vec4 border = Vec4(0));
    bool spriteMissing() const { return missing_; }

    void Emit(const UIDrawContext& ctx) override;

private:
    const Sprite* sprite_ = nullptr;
    bool missing_ = false;
};

}  // namespace sq
