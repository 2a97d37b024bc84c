// The tutorial overlay's pieces, their looping motions and the pictures drawn for them.
#include "ui/tutorial/tutorial_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"

namespace sq {

// ---- Motions ----

void TutorialMotion::OnActivated() {
    // Each activation restarts the loop from its first moment, so a piece shown again does not
    // resume mid-stroke.
    t_ = 0;
    // The rest position is taken once, on the first activation. A later one may find the rectangle
    // where the motion last left it, and taking that as the base would make the piece drift. To
    // move a piece, move its parent.
    if (UIRect* r = GetBehaviour<UIRect>(); r && !haveBase_) {
        base_ = r->anchoredPosition();
        haveBase_ = true;
    }
}

// Positions and scales are worked out afresh from base_ and t_, never added up, so the frame rate
// does not affect where the loop runs.
void TutorialMotion::EachFrame() {
    t_ += engine().deltaTime();
    UIRect* r = GetBehaviour<UIRect>();
    // A period of zero or less counts as 1, which keeps the divisions and fmod below defined.
    const float p = period > 0 ? period : 1;
    switch (kind) {
        case Kind::Bob:
            // The absolute sine gives one hop per period, always upward: with amplitude 36 and
            // period 0.9 the piece is 36 up at 0.45 s and back at its base at 0.9 s.
            if (r) r->SetAnchoredPosition(base_ + Vec2(0, amplitude * std::abs(std::sin(3.14159265f * t_ / p))));
            break;
        case Kind::Swipe: {
            // A stroke to the screen's right over 70% of the period, then a pause, unseen.
            const float u = std::fmod(t_, p) / p;
            // At u = 0.35, s is 0.5 and the piece crosses its base; from u = 0.7 on, s stays at 1
            // and the piece waits at the right end.
            const float s = std::clamp(u / 0.7f, 0.0f, 1.0f);
            if (r) r->SetAnchoredPosition(base_ + Vec2(-amplitude + 2 * amplitude * Ease::InOutCubic(s), 0));
            // Alpha rises over the first 15% of the stroke and falls over the last 15%, so s =
            // 0.075 gives 0.5. Being 0 through the pause, it hides the jump from the right end
            // back to the left.
            if (UIGroup* g = fade.Get())
                g->alpha = u > 0.7f ? 0.0f : std::clamp(std::min(s / 0.15f, (1 - s) / 0.15f), 0.0f, 1.0f);
            break;
        }
        case Kind::Breathe: {
            // Amplitude is a fraction of baseScale here: 0.015 swings the scale between 0.985 and
            // 1.015 of it.
            const float k = baseScale * (1 + amplitude * std::sin(6.2831853f * t_ / p));
            object().SetLocalScale({k, k, 1});
            break;
        }
    }
}

// ---- The overlay ----

void TutorialOverlay::OnCreated() {
    // The cached handles come from arrow, hint and maskTrs, so those must be set before this runs;
    // Build fills them in before EndBatch.
    if (SceneObject* a = arrow.Get()) {
        _arrowRectTrs = Handle<UIRect>(a->GetBehaviour<UIRect>());
        if (SceneObject* p = a->parent()) _arrowParentRectTrs = Handle<UIRect>(p->GetBehaviour<UIRect>());
    }
    if (SceneObject* h = hint.Get()) {
        UILabel* label = h->GetBehaviour<UILabel>();
        // In the overlay that Build makes, the label is a child of the hint, so this second search
        // is the one that finds it.
        if (!label) label = h->GetBehaviourInChildren<UILabel>(true);
        _textHint = Handle<UILabel>(label);
    }
    if (UIRect* m = maskTrs.Get()) _maskGroup = Handle<UIGroup>(m->GetBehaviour<UIGroup>());
}

// Undoes the parent's canvas-to-screen transform, then measures from the parent's centre, which
// suits pieces anchored at {0.5, 0.5} as Build makes the arrow, hand and mask. On one axis, with
// offset 100 and scale 2, screen 500 becomes local 200; if the rectangle's centre is at 150, the
// result is 50.
Vec2 TutorialOverlay::WorldPointToArrowPoint(Vec3 pos, const UIRect& parent) const {
    if (UISystem* ui = UISystem::Current()) ui->Refresh();
    Vec2 screen = parent.screenRect().center();
    if (worldToScreen) screen = worldToScreen(pos + worldToScreenOffset);
    const Affine2& m = parent.toScreen();
    // A parent scaled to zero on an axis would divide by zero below, so that axis uses 1.
    const Vec2 scale(m.scale.x != 0 ? m.scale.x : 1, m.scale.y != 0 ? m.scale.y : 1);
    const Vec2 local = (screen - m.offset) / scale;
    return local - parent.rect().center();
}

// The text changes even while the card is up, but the pop plays only when the card was hidden, so
// successive hints do not make it jump.
void TutorialOverlay::ShowHint(const std::string& text) {
    if (UILabel* l = _textHint.Get()) l->SetText(text);
    SceneObject* h = hint.Get();
    if (!h) return;
    const bool wasShown = h->activeSelf();
    h->SetActive(true);
    if (!wasShown) {
        // A little pop, like the panels'.
        Handle<SceneObject> ref(h);
        // The tween outlives this call, so it holds a handle and looks the object up at each step
        // instead of keeping a raw pointer. OutBack runs past 1.0 before settling there.
        StartTask(PlayTween({0.85f, 1.0f, 0.3f, Ease::OutBack, 0}, false, [ref](float s) {
            if (SceneObject* o = ref.Get()) o->SetLocalScale({s, s, 1});
        }));
    }
}

void TutorialOverlay::HideHint() {
    if (SceneObject* h = hint.Get()) h->SetActive(false);
}

// The arrow is placed before it is switched on. If either rectangle is missing it still appears,
// at its last position.
void TutorialOverlay::PointArrowAt(Vec3 worldPosition) {
    UIRect* r = _arrowRectTrs.Get();
    UIRect* parent = _arrowParentRectTrs.Get();
    if (r && parent) r->SetAnchoredPosition(WorldPointToArrowPoint(worldPosition, *parent));
    if (SceneObject* a = arrow.Get()) a->SetActive(true);
}

void TutorialOverlay::HideArrow() {
    if (SceneObject* a = arrow.Get()) a->SetActive(false);
}

void TutorialOverlay::SetHandVisible(bool visible) {
    if (SceneObject* h = hand.Get()) h->SetActive(visible);
}

// Only places the hand; SetHandVisible shows it. In the 170 by 210 picture the fingertip's round
// end is centred at (72, 30), 13 left of and 75 above the middle, so with kHandTipOffset it lies
// at (17, -5) from the target midway through the stroke.
void TutorialOverlay::PlaceHandAt(Vec3 worldPosition) {
    SceneObject* h = hand.Get();
    UIRect* r = h ? h->GetBehaviour<UIRect>() : nullptr;
    SceneObject* p = h ? h->parent() : nullptr;
    UIRect* parent = p ? p->GetBehaviour<UIRect>() : nullptr;
    // The fingertip, near the top of the picture, on the jelly; the stroke then runs to the screen's right.
    if (r && parent) r->SetAnchoredPosition(WorldPointToArrowPoint(worldPosition, *parent) + kHandTipOffset);
}

// Build leaves the mask's group at alpha 0, so switching it on shows nothing until SetMaskOpacity
// raises it.
void TutorialOverlay::SetMaskActive(bool active) {
    if (UIRect* m = maskTrs.Get()) m->object().SetActive(active);
}

// Moves the mask's root, and the hole and the four cover pieces go with it as its children.
void TutorialOverlay::PlaceMask(Vec3 worldPosition) {
    UIRect* m = maskTrs.Get();
    if (!m) return;
    SceneObject* p = m->object().parent();
    UIRect* parent = p ? p->GetBehaviour<UIRect>() : nullptr;
    if (parent) m->SetAnchoredPosition(WorldPointToArrowPoint(worldPosition, *parent));
}

void TutorialOverlay::SetMaskOpacity(float opacity) {
    if (UIGroup* g = _maskGroup.Get()) g->alpha = opacity;
}

// ---- Pictures ----

namespace {

const Rgba kInk = Rgba::FromHex(0x5b3a6b);
const Rgba kMaskColor = Rgba::FromHex(0x2b1b45, 0.7f);

// Signed distance to a thick line with round ends, negative inside. The clamp on h measures points
// beyond an end from that end: for (72, 10) against the finger from (72, 30) to (72, 118) with
// radius 17, h is 0 and the result is 20 - 17 = 3. The ends a and b must differ, or the division
// is 0 / 0.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Signed distance to a rounded box whose half size already includes the corner radius. At the
// centre of the arrow's shaft, q is (-10, -25), the first term is 0, and -10 - 9 gives -19, the
// distance to the nearer side.
float RoundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    const Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A convex polygon, corners in order; close enough to a true distance for a few pixels of outline.
float Convex(Vec2 p, std::initializer_list<Vec2> corners) {
    const Vec2* c = corners.begin();
    const size_t n = corners.size();
    // Starts far below any real distance so that the first edge replaces it. The largest edge
    // distance wins, so a point is inside only if it is inside every edge: (60, 80) in the arrow's
    // head gives -8, from the top edge at y = 72.
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = c[i], b = c[(i + 1) % n];
        // Neighbouring corners must differ, since a zero-length edge cannot be normalized.
        const Vec2 e = glm::normalize(b - a);
        const Vec2 normal(e.y, -e.x);  // outward for clockwise corners in picture space (y down)
        d = std::max(d, glm::dot(p - a, normal));
    }
    return d;
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128.
uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); }

// A filled shape with an outline, from its distance function.
template <class F>
Image DrawShape(int w, int h, Rgba fill, Rgba outline, float outlineWidth, F distance) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampled at the pixel's centre, with distances in pixels, which is what makes the
            // ramps below one pixel wide.
            const float d = distance(Vec2(x + 0.5f, y + 0.5f));
            const float inner = std::clamp(0.5f - d, 0.0f, 1.0f);  // 1 inside the fill
            // The same soft edge moved out by the outline's width, so the outline lies outside the
            // shape: with width 7, cover is full up to d = 6.5 and gone at 7.5.
            const float cover = std::clamp(outlineWidth + 0.5f - d, 0.0f, 1.0f);
            // Alpha comes from cover alone; the alpha of fill and outline is not used, and the
            // colour is not multiplied by it.
            Rgba c = {outline.r + (fill.r - outline.r) * inner, outline.g + (fill.g - outline.g) * inner,
                      outline.b + (fill.b - outline.b) * inner, cover};
            uint8_t* p = img.At(x, y);
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    return img;
}

// The name is the key: a picture already in the atlas is returned as it is and draw is ignored, so
// each drawing needs a name of its own. Returns null when there is no UI system.
const Sprite* Picture(const char* name, const std::function<Image()>& draw) {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    if (const Sprite* s = ui->atlas().FindSprite(name)) return s;
    return ui->atlas().AddSprite(name, draw);
}

// Points down, its tip at the bottom centre.
const Sprite* ArrowSprite() {
    return Picture("tutorial/arrow", [] {
        return DrawShape(120, 150, Rgba::FromHex(0xff9f43), {1, 1, 1, 1}, 7, [](Vec2 p) {
            // The shaft ends at y = 76 and the head starts at 72, so the two overlap and their
            // union has no gap.
            const float shaft = RoundBox(p, {60, 42}, {19, 34}, 9);
            const float head = Convex(p, {{12, 72}, {108, 72}, {60, 140}});
            return std::min(shaft, head);
        });
    });
}

// A pointing hand, the index finger's tip near the top.
const Sprite* HandSprite() {
    return Picture("tutorial/hand", [] {
        return DrawShape(170, 210, Rgba::FromHex(0xffe4d0), kInk, 6, [](Vec2 p) {
            // Taking the smallest distance merges the parts into one silhouette, so the outline
            // runs around the whole hand and not between fingers.
            float d = Capsule(p, {72, 30}, {72, 118}, 17);
            d = std::min(d, RoundBox(p, {96, 152}, {50, 42}, 28));
            d = std::min(d, Capsule(p, {102, 104}, {102, 126}, 16));
            d = std::min(d, Capsule(p, {129, 110}, {129, 130}, 15));
            d = std::min(d, Capsule(p, {152, 120}, {152, 136}, 12));
            d = std::min(d, Capsule(p, {46, 148}, {28, 116}, 15));
            return d;
        });
    });
}

// White with a clear round hole in the middle, fading out to full cover at the edges.
const Sprite* HoleSprite() {
    return Picture("tutorial/hole", [] {
        const int n = 256;
        Image img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float r = glm::length(Vec2(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f));
                // Clear up to radius 92 and full from 126, with 128 as the alpha at 109. The
                // outermost pixels are at least 127.5 from the middle, so the picture's whole
                // border is at full cover and joins the solid pieces around it.
                const float u = std::clamp((r - 92) / 34, 0.0f, 1.0f);
                uint8_t* p = img.At(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = Byte(u * u * (3 - 2 * u));
            }
        return img;
    });
}

UIImage* Art(SceneObject& parent, const char* name, Vec2 position, Vec2 size, const Sprite* sprite) {
    UIImage* img = UIBuild::Image(parent, name, {0.5f, 0.5f}, position, size, {1, 1, 1, 1});
    img->SetSprite(sprite);
    img->raycastTarget = false;
    return img;
}

// Uses the same colour as the hole, so that the joins between cover and hole do not show.
void MaskPiece(SceneObject& mask, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    UIImage* img = UIBuild::Image(mask, name, anchor, position, size, kMaskColor);
    img->raycastTarget = false;
}

}  // namespace

// Builds every piece inactive under one canvas. worldToScreen stays empty, so the caller must set
// it before placing anything over a board position.
TutorialOverlay* TutorialOverlay::Build(Engine& engine, int32_t sortOrder) {
    engine.BeginBatch();
    UICanvas* canvas = UIBuild::Canvas(engine, "Tutorial Canvas", sortOrder);
    SceneObject& root = canvas->object();
    // The overlay never takes a tap: the swipe layer beneath must get every finger.
    root.AddBehaviour<UIGroup>()->blocksRaycasts = false;

    // The spotlight: a hole over the target, solid cover around it out past every screen edge.
    UIRect* mask = UIBuild::Rect(root, "Mask", {0.5f, 0.5f}, {0, 0}, {480, 480});
    mask->object().AddBehaviour<UIGroup>()->alpha = 0;
    UIImage* hole = UIBuild::Image(mask->object(), "Hole", {0.5f, 0.5f}, {0, 0}, {480, 480}, kMaskColor);
    hole->SetSprite(HoleSprite());
    hole->raycastTarget = false;
    // Each piece is shifted outward by its own size: Top is 6000 tall and moved up 6000, which
    // brings its lower edge to the mask's top. Left and Right are 480 high, the mask's own height,
    // and must change with it, or gaps or doubly dark bands appear.
    MaskPiece(mask->object(), "Top", {0.5f, 1}, {0, 6000}, {8000, 6000});
    MaskPiece(mask->object(), "Bottom", {0.5f, 0}, {0, -6000}, {8000, 6000});
    MaskPiece(mask->object(), "Left", {0, 0.5f}, {-4000, 0}, {4000, 480});
    MaskPiece(mask->object(), "Right", {1, 0.5f}, {4000, 0}, {4000, 480});
    mask->object().SetActive(false);

    // The arrow: its object sits on the target; the art bobs above it, tip down.
    UIRect* arrow = UIBuild::Rect(root, "Arrow", {0.5f, 0.5f}, {0, 0}, {120, 150});
    // The shadow belongs to the arrow, not to the art, so it stays still while the art bobs.
    UIImage* arrowShadow = UIBuild::Image(arrow->object(), "Shadow", {0.5f, 0.5f}, {0, 110}, {150, 180},
                                          {0.1f, 0.05f, 0.2f, 0.25f}, UIBuild::kShadow, UIBuild::kShadowBorder);
    arrowShadow->raycastTarget = false;
    // Centred 120 up and 150 tall, the art's lower edge rests 45 above the target, and the bob
    // only lifts it from there.
    UIImage* arrowArt = Art(arrow->object(), "Art", {0, 120}, {120, 150}, ArrowSprite());
    // The motion sits on the art because PointArrowAt writes the arrow's own position; on one
    // rectangle the two would overwrite each other.
    auto* bob = arrowArt->object().AddBehaviour<TutorialMotion>();
    bob->kind = TutorialMotion::Kind::Bob;
    bob->amplitude = 36;
    bob->period = 0.9f;
    arrow->object().SetActive(false);

    // The hint card, low on the screen, clear of the board and the HUD.
    UIRect* hint = UIBuild::Rect(root, "Hint", {0.5f, 0}, {0, 330}, {940, 250});
    UIImage* card = UIBuild::Panel(hint->object(), "Card", {0.5f, 0.5f}, {0, 0}, {940, 250}, Rgba::FromHex(0xfff8f4));
    // The card's parent carries an image of its own, which must ignore pointers too.
    card->object().parent()->GetBehaviour<UIImage>()->raycastTarget = false;
    card->raycastTarget = false;
    UIImage* buddy = UIBuild::Image(hint->object(), "Buddy", {0, 0.5f}, {40, 10}, {150, 134}, Rgba::FromHex(0xff9a4d),
                                    UIBuild::kCircle);
    buddy->raycastTarget = false;
    for (float x : {-26.0f, 26.0f})
        UIBuild::Image(buddy->object(), "Eye", {0.5f, 0.5f}, {x, 12}, {22, 30}, kInk, UIBuild::kCircle)
            ->raycastTarget = false;
    UIBuild::Image(buddy->object(), "Gloss", {0.5f, 0.5f}, {-34, 40}, {34, 24}, {1, 1, 1, 0.7f}, UIBuild::kCircle)
        ->raycastTarget = false;
    UILabel* text = UIBuild::Label(hint->object(), "Text", {0.5f, 0.5f}, {80, 0}, {700, 200}, "", 58, kInk);
    text->SetBestFit(true, 24, 60);
    auto* breathe = hint->object().AddBehaviour<TutorialMotion>();
    breathe->kind = TutorialMotion::Kind::Breathe;
    breathe->amplitude = 0.015f;
    breathe->period = 2.2f;
    hint->object().SetActive(false);

    // The hand mimes a swipe to the screen's right, on the board from the player jelly (placed when shown).
    UIRect* hand = UIBuild::Rect(root, "Hand", {0.5f, 0.5f}, {0, -520}, {170, 210});
    UIImage* handArt = Art(hand->object(), "Art", {0, 0}, {170, 210}, HandSprite());
    auto* stroke = handArt->object().AddBehaviour<TutorialMotion>();
    stroke->kind = TutorialMotion::Kind::Swipe;
    // The stroke covers twice this, 340 units, in the first 1.05 s of each 1.5 s loop.
    stroke->amplitude = 170;
    stroke->period = 1.5f;
    stroke->fade = Handle<UIGroup>(handArt->object().AddBehaviour<UIGroup>());
    hand->object().SetActive(false);

    auto* overlay = root.AddBehaviour<TutorialOverlay>();
    overlay->canvas = Handle<UICanvas>(canvas);
    overlay->arrow = Handle<SceneObject>(&arrow->object());
    overlay->hand = Handle<SceneObject>(&hand->object());
    overlay->hint = Handle<SceneObject>(&hint->object());
    overlay->maskTrs = Handle<UIRect>(mask);
    engine.EndBatch();
    return overlay;
}

}  // namespace sq
