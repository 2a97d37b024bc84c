// Quads of simple and nine-sliced images.
#include "platform/ui/ui_image.h"

#include <algorithm>

#include "platform/ui/ui_system.h"

namespace sq {

// Picks a sprite through the current UI system's atlas and turns it into quads in the draw list.
// With no sprite set, Emit sends one plain quad; otherwise it sends one stretched quad or up to
// nine slices. A failed load, or a call while no UI system is current, sets missing_, which tells
// "draw nothing" apart from "draw a plain colour".
void UIImage::SetSprite(const std::string& relativePath, Vec4 border) {
    UISystem* ui = UISystem::Current();
    sprite_ = ui ? ui->atlas().LoadSprite(relativePath, border) : nullptr;
    missing_ = sprite_ == nullptr;
}

void UIImage::Emit(const UIDrawContext& ctx) {
    if (missing_) return;
    Rgba c = EffectiveColor(ctx.alpha);
    if (c.a <= 0.002f) return;
    ctx.list->BeginElement();
    if (!sprite_) {
        Vec2 w = ctx.atlas->whiteUv();
        ctx.list->AddQuad(ctx.toScreen.Apply(ctx.rect), w, w, c, UIQuadMode::Sprite);
        return;
    }
    const Sprite& s = *sprite_;
    Rect2 r = ctx.rect;
    if (preserveAspect && s.size.x > 0 && s.size.y > 0) {
        // The smaller ratio wins, so a 100x50 sprite in a 200x200 rectangle gets k = 2 and becomes
        // 200x100, centred.
        float k = std::min(r.width() / s.size.x, r.height() / s.size.y);
        Vec2 size = s.size * k;
        Vec2 c0 = r.center() - size * 0.5f;
        r = {c0, c0 + size};
    }
    if (type == Type::Simple || !s.hasBorder()) {
        ctx.list->AddQuad(ctx.toScreen.Apply(r), s.uvMin, s.uvMax, c, UIQuadMode::Sprite);
        return;
    }
    // Nine slices. Frame sizes in canvas units, shrunk together when the rectangle is smaller than the frame.
    float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    float l = s.border.x / ppu, b = s.border.y / ppu, rt = s.border.z / ppu, t = s.border.w / ppu;
    // With l = rt = 30 and a width of 40, k is 2/3 and both become 20, leaving a middle column of
    // zero width that the loop skips.
    if (l + rt > r.width() && l + rt > 0) {
        float k = r.width() / (l + rt);
        l *= k;
        rt *= k;
    }
    if (b + t > r.height() && b + t > 0) {
        float k = r.height() / (b + t);
        b *= k;
        t *= k;
    }
    float atlasSize = float(ctx.atlas->size());
    const float xs[4] = {r.min.x, r.min.x + l, r.max.x - rt, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + b, r.max.y - t, r.max.y};
    const float us[4] = {s.uvMin.x, s.uvMin.x + s.border.x / atlasSize, s.uvMax.x - s.border.z / atlasSize, s.uvMax.x};
    // Runs from uvMax.y to uvMin.y because v grows downward while ys grows upward. The atlas cuts
    // use the border in sprite pixels, untouched by ppu or shrinking.
    const float vs[4] = {s.uvMax.y, s.uvMax.y - s.border.y / atlasSize, s.uvMin.y + s.border.w / atlasSize, s.uvMin.y};
    for (int j = 0; j < 3; ++j) {
        if (ys[j + 1] - ys[j] <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0) continue;
            Rect2 q{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}};
            ctx.list->AddQuad(ctx.toScreen.Apply(q), {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, c, UIQuadMode::Sprite);
        }
    }
}

}  // namespace sq
