// Sprites of the screens, drawn with supersampled shapes: no files to ship or lose.
#include "content/screens_looks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/made_ahead.h"
#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_canvas.h"
#include "ui/panel_manager.h"
#include "ui/widgets/small_widgets.h"
#include "platform/ui/ui_system.h"

namespace sq::screens {
namespace {

// Signed distance to the edge of a rounded box: negative inside, 0 on the edge, positive outside.
// With half (80, 88) and r 40, the box's own corner gives q = (40, 40), so 56.6 - 40 = 16.6:
// outside, which is what rounds it off.
float RoundedBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - (half - Vec2(r));
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Takes the circle as ten sectors of 36 degrees whose borders alternate between an outer tip and
// an inner notch, with a tip at the top. One edge test against the point's own sector is then
// enough.
bool InStar(Vec2 p, Vec2 c, float outer, float inner) {
    // A point is inside when it lies on the centre's side of the edge of the sector it falls in.
    Vec2 d = p - c;
    float a = std::atan2(d.x, -d.y);  // 0 at the top, clockwise on screen (rows grow downward)
    const float step = glm::pi<float>() / 5;
    float k = std::floor(a / step);
    float a0 = k * step, a1 = a0 + step;
    auto corner = [&](float ang, int idx) {
        float rr = (idx % 2 == 0) ? outer : inner;
        return Vec2(std::sin(ang), -std::cos(ang)) * rr;
    };
    // The low bit, not % 2: left of the top k is negative, and -1 % 2 is -1 while -1 & 1 is 1. For
    // k = -1 the edge rightly runs from a notch at -36 degrees to the tip at 0.
    int i0 = int(std::lround(k)) & 1;
    Vec2 p0 = corner(a0, i0 ? 1 : 0), p1 = corner(a1, i0 ? 0 : 1);
    Vec2 e = p1 - p0, v = d - p0;
    // The cross product is positive on the centre's side because the edge runs clockwise on
    // screen. With radii 60 and 28 the centre itself gives 16.5 * 60, about 988. Swapping p0 and
    // p1 would turn the star inside out.
    return e.x * v.y - e.y * v.x >= 0;
}

// Paints shade(x, y) (straight alpha) over the picture, 4 x 4 samples a pixel. A pixel whose four corner samples
// agree lies inside one flat area and takes that colour: only the edges pay for all sixteen (the menu's sprites
// took a third of its start-up).
using Shade = std::function<Rgba(Vec2)>;
// Layers go bottom first, each over the ones before it. Shades should be flat colours with hard
// edges: one that varies smoothly makes the corner samples differ, and its pixels pay for the full
// sixteen.
Image Paint(int w, int h, const std::vector<Shade>& layers) {
    Image img(w, h);
    auto sample = [&layers](Vec2 p) {
        // Starts as white with no alpha. The white has no weight in the blend, so the first layer
        // that covers the sample replaces it entirely.
        Vec4 c(1, 1, 1, 0);
        for (const Shade& s : layers) {
            Rgba l = s(p);
            if (l.a <= 0) continue;
            // The usual "over" blend on straight alpha. A 0.7 white glint over an opaque rim gives
            // a = 0.7 + 1 * 0.3 = 1 and a colour of 70% white, 30% rim. Layers without alpha were
            // skipped, so a is above 0 and the division below holds.
            float a = l.a + c.w * (1 - l.a);
            Vec3 rgb = (Vec3(l.r, l.g, l.b) * l.a + Vec3(c) * c.w * (1 - l.a)) / a;
            c = Vec4(rgb, a);
        }
        // Averaging needs this form: an empty sample adds nothing to the colour, so it cannot
        // bleach the edge pixels it shares with a shape.
        return Vec4(Vec3(c) * c.w, c.w);  // premultiplied
    };
    // Samples sit at the centres of a 4 x 4 grid inside the pixel, at 0.125, 0.375, 0.625 and
    // 0.875 along each axis.
    auto at = [](int x, int y, int sx, int sy) { return Vec2(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Vec4 sum = sample(at(x, y, 0, 0));
            const Vec4 c0 = sum;
            // Exact comparison works because equal layers run through the same arithmetic. The
            // test stops at the first corner that differs.
            if (sample(at(x, y, 3, 0)) != c0 || sample(at(x, y, 0, 3)) != c0 || sample(at(x, y, 3, 3)) != c0) {
                // Starts over, since the loop visits the first corner again and would otherwise
                // count it twice.
                sum = Vec4(0);
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) sum += sample(at(x, y, sx, sy));
                sum /= 16.0f;
            }
            uint8_t* px = img.At(x, y);
            // Back to straight alpha. A pixel half covered by white sums to 0.5 in all four
            // channels and is stored as white with alpha 128. An empty pixel is stored as
            // transparent white, which also avoids dividing by zero.
            Vec3 rgb = sum.w > 0 ? Vec3(sum) / sum.w : Vec3(1);
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
            px[3] = uint8_t(std::lround(std::clamp(sum.w, 0.0f, 1.0f) * 255));
        }
    return img;
}

// Replaces the colour's own alpha, so a shade's coverage alone decides how opaque its layer is.
Rgba With(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// A candy cell has a face 16 shorter than the lip, which leaves the lip showing along the bottom,
// from y 160 to 176. Otherwise the face covers the lip completely and the lip's colour does not
// show.
Image Cell(Rgba face, Rgba lip, bool candy) {
    const float w = 160, h = 176, r = 40;
    std::vector<Shade> layers;
    layers.push_back([=](Vec2 p) { return With(lip, RoundedBox(p, {w / 2, h / 2}, {w / 2, h / 2}, r) < 0 ? 1.f : 0.f); });
    const float faceH = candy ? h - 16 : h;
    layers.push_back([=](Vec2 p) { return With(face, RoundedBox(p, {w / 2, faceH / 2}, {w / 2, faceH / 2}, r) < 0 ? 1.f : 0.f); });
    if (candy)
        layers.push_back([=](Vec2 p) {
            // A faint gloss near the top, from x 16 to 144 and y 14 to 54. Its radius of 18 must
            // stay within the half height of 20 to keep the shape a rounded box.
            return With(Rgba{1, 1, 1, 1}, RoundedBox(p, {w / 2, 34}, {w / 2 - 16, 20}, 18) < 0 ? 0.28f : 0.f);
        });
    return Paint(int(w), int(h), layers);
}

// The face is centred 3 above the rim, and rows grow downward, so the rim shows 6 thick at the top
// and 12 at the bottom. The star lies 4 above its darker copy for the same raised look.
Image DrawCoin() {
    const Vec2 c(64, 64);
    const Rgba rim = Rgba::FromHex(0xe39419), face = Rgba::FromHex(0xffcf3d), ring = Rgba::FromHex(0xf0ac25);
    const Rgba star = Rgba::FromHex(0xfff0a8), starShade = Rgba::FromHex(0xd98a12);
    return Paint(128, 128, {
        [=](Vec2 p) { return With(rim, glm::length(p - c) < 61 ? 1.f : 0.f); },
        [=](Vec2 p) { return With(face, glm::length(p - c - Vec2(0, -3)) < 52 ? 1.f : 0.f); },
        [=](Vec2 p) { float d = glm::length(p - c - Vec2(0, -3)); return With(ring, d < 43 && d > 38 ? 1.f : 0.f); },
        [=](Vec2 p) { return With(starShade, InStar(p, c + Vec2(0, 0), 27, 12) ? 1.f : 0.f); },
        [=](Vec2 p) { return With(star, InStar(p, c + Vec2(0, -4), 27, 12) ? 1.f : 0.f); },
        [=](Vec2 p) {
            // A glint on the upper left of the rim.
            Vec2 d = p - c;
            // With y growing downward, -1.57 is straight up and -3.14 is left, so the range from
            // -2.7 to -1.7 is an arc on the upper left.
            float a = std::atan2(d.y, d.x), r = glm::length(d);
            return With(Rgba{1, 1, 1, 1}, r > 53 && r < 59 && a > -2.7f && a < -1.7f ? 0.7f : 0.f);
        },
    });
}

// The shadow is the same star 6 lower in faint black, drawn first so that the white star hides all
// but its lower rim.
Image DrawStar() {
    return Paint(128, 128, {
        [](Vec2 p) { return With(Rgba{0, 0, 0, 1}, InStar(p, {64, 70}, 60, 28) ? 0.18f : 0.f); },
        [](Vec2 p) { return With(Rgba{1, 1, 1, 1}, InStar(p, {64, 64}, 60, 28) ? 1.f : 0.f); },
    });
}

// The shackle is a ring cut off at y 48, while the body starts at y 40: the overlap of 8 joins
// them without a gap.
Image DrawLock() {
    return Paint(96, 96, {
        [](Vec2 p) {
            float d = glm::length(p - Vec2(48, 40));
            return With(Rgba{1, 1, 1, 1}, d < 24 && d > 14 && p.y < 48 ? 1.f : 0.f);
        },
        [](Vec2 p) { return With(Rgba{1, 1, 1, 1}, RoundedBox(p, {48, 64}, {30, 24}, 9) < 0 ? 1.f : 0.f); },
        [](Vec2 p) {
            // The keyhole is painted in an opaque violet, not cut out: layers can only add
            // coverage, so a transparent one would leave the white body as it is.
            bool hole = glm::length(p - Vec2(48, 59)) < 6 || (std::abs(p.x - 48) < 3 && p.y > 59 && p.y < 74);
            return With(Rgba{0.55f, 0.47f, 0.66f, 1}, hole ? 1.f : 0.f);
        },
    });
}

// The half height shrinks from 32.4 at the left side, x 26, to 0 at the tip, x 80.
Image DrawPlay() {
    return Paint(96, 96, {[](Vec2 p) {
        // A triangle pointing right, its corners a little rounded by the supersampling.
        bool in = p.x > 26 && p.x < 80 && std::abs(p.y - 48) < (80 - p.x) * 0.6f;
        return With(Rgba{1, 1, 1, 1}, in ? 1.f : 0.f);
    }});
}

Image DrawCellActive() { return Cell(kPink, Rgba::FromHex(0xd9507f), true); }
// Without the candy look the lip argument has no visible effect, so the face colour is passed
// twice.
Image DrawCellInactive() { return Cell(kLilac, kLilac, false); }
Image DrawCellFinal() { return Cell(kGold, Rgba::FromHex(0xd98a12), true); }

// draw may run on a painter thread, so it must not touch the UI system or any other shared state.
struct Recipe {
    const char* name;
    Image (*draw)();
    Vec4 border;
};
// In the order the threads take them: the menu's first frame shows the first four, the coin costs most.
enum RecipeIndex : size_t { kCoin, kStar, kCellFinal, kPlay, kLock, kCellActive, kCellInactive, kRecipeCount };
// Rows are looked up by RecipeIndex and must keep its order: kLock is 4 and has to find
// "screens/lock". A missing row would still compile and leave a null draw at the end of the table.
const Recipe kRecipes[kRecipeCount] = {
    {"screens/coin", DrawCoin, Vec4(0)},
    {"screens/star", DrawStar, Vec4(0)},
    {"screens/cell_final", DrawCellFinal, kCellBorder},
    {"screens/play", DrawPlay, Vec4(0)},
    {"screens/lock", DrawLock, Vec4(0)},
    {"screens/cell_on", DrawCellActive, kCellBorder},
    {"screens/cell_off", DrawCellInactive, kCellBorder},
};

// Painted once per run; each UI system's atlas gets its own copy.
SpritePainter& RunPainter() {
    // Made on first use and kept until the program exits, so one set of pictures serves every UI
    // system that comes up in the run.
    static SpritePainter painter;
    return painter;
}

// Looks the sprite up by name first, so an atlas paints each picture at most once however often it
// is asked for. Returns null while there is no UI system.
const Sprite* Make(RecipeIndex k) {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    const Recipe& r = kRecipes[k];
    if (const Sprite* s = ui->atlas().FindSprite(r.name)) return s;
    // The first picture comes from the painter's threads; a new GL context paints it again.
    bool first = true;
    // The flag lives inside the stored function, hence mutable: exchange yields true on the first
    // call and false afterwards. Later calls draw directly and do not go back to the painter,
    // whose picture has been moved out by then.
    return ui->atlas().AddSprite(
        r.name, [k, first]() mutable { return std::exchange(first, false) ? RunPainter().Take(k) : kRecipes[k].draw(); },
        r.border);
}

}  // namespace

struct SpritePainter::Impl {
    MadeAhead<Image> pictures{kRecipeCount, [](size_t k) { return kRecipes[k].draw(); }};
};

SpritePainter::SpritePainter() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr can only delete Impl where its definition is complete.
SpritePainter::~SpritePainter() = default;  // the pictures' threads are joined with them

size_t SpritePainter::Count() { return kRecipeCount; }
// An index out of range gives an empty name, and PaintHere an empty picture, rather than reading
// past the table.
const char* SpritePainter::Name(size_t k) { return k < kRecipeCount ? kRecipes[k].name : ""; }
Image SpritePainter::PaintHere(size_t k) { return k < kRecipeCount ? kRecipes[k].draw() : Image(); }

void SpritePainter::Start(unsigned threads) { impl_->pictures.Start(threads); }

// Moves the picture out and leaves an empty one, so its pixels are not held twice. A second taker,
// such as the atlas of a later UI system, finds it empty and has it painted on its own thread.
Image SpritePainter::Take(size_t k) {
    if (k >= kRecipeCount) return Image();
    Image taken = std::exchange(impl_->pictures.Get(k), Image());
    return taken.empty() ? PaintHere(k) : taken;
}

// Refers to the stored picture itself, so after Take has moved that one out this shows an empty
// image.
const Image& SpritePainter::Picture(size_t k) {
    static const Image none;
    return k < kRecipeCount ? impl_->pictures.Get(k) : none;
}

void PaintSpritesAhead() {
    // Leave a core to the thread making the window; the coin alone takes as long as the rest on one thread.
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the test keeps cores - 1 from
    // wrapping round. Two cores give 1 thread, four or more give 3, one or unknown gives 0.
    RunPainter().Start(cores > 1 ? std::min(cores - 1, 3u) : 0);
}

// Like the accessors below, null while no UI system is current; do not keep the pointer beyond the
// atlas it came from.
const Sprite* CoinSprite() { return Make(kCoin); }
const Sprite* StarSprite() { return Make(kStar); }
const Sprite* LockSprite() { return Make(kLock); }
const Sprite* PlaySprite() { return Make(kPlay); }
const Sprite* CellActiveSprite() { return Make(kCellActive); }
const Sprite* CellInactiveSprite() { return Make(kCellInactive); }
const Sprite* CellFinalSprite() { return Make(kCellFinal); }

}  // namespace sq::screens

// ---- Building blocks ----

namespace sq::screens {

// Returns the root inactive, with its animator registered if a manager is given. Without one, the
// caller has to show the panel itself.
SceneObject& PanelRoot(SceneObject& canvas, const std::string& title, PanelManager* manager) {
    UIRect* root = UIBuild::Fill(canvas, title);
    SceneObject& o = root->object();
    o.AddBehaviour<UIGroup>();
    // Clear and full screen: what lies beneath takes no taps while the panel is up.
    o.AddBehaviour<UIImage>()->color = {0, 0, 0, 0};
    PanelAnimator* animator = o.AddBehaviour<PanelAnimator>();
    o.SetActive(false);
    if (manager) manager->panels.emplace_back(animator);
    return o;
}

SceneObject& Card(SceneObject& parent, Vec2 position, Vec2 size, Rgba band, const std::string& title,
                  UILabel** titleOut) {
    UIImage* body = UIBuild::Panel(parent, "Card", {0.5f, 0.5f}, position, size, kCard);
    // The card is the body's parent, not the body: header and title go beside the body, and
    // SetCardHeight looks for "Shadow" there.
    SceneObject& card = *body->object().parent();
    UIImage* header = UIBuild::Image(card, "Header", {0.5f, 1}, {0, 0}, {size.x, 170}, band, UIBuild::kRounded,
                                     UIBuild::kRoundedBorder);
    header->pixelsPerUnitMultiplier = 0.75f;
    // Squares off the header's rounded lower corners, so that the band meets the body in a
    // straight line. 110 + 60 = 170 ends it level with the header.
    UIBuild::Image(card, "HeaderFill", {0.5f, 1}, {0, -110}, {size.x, 60}, band);
    // 240 less than the card leaves 120 free on either side, the width of a CloseButton.
    UILabel* t = UIBuild::Label(card, "Title", {0.5f, 1}, {0, -22}, {size.x - 240, 130}, title, 86, kWhite);
    t->shadowColor = {0.2f, 0.1f, 0.35f, 0.35f};
    t->SetBestFit(true, 30, 86);
    if (titleOut) *titleOut = t;
    return card;
}

// Does nothing for a height of zero or less, or a change under half a unit, so calling it again
// with the same height does not dirty the layout.
void SetCardHeight(SceneObject& card, float height) {
    UIRect* r = card.GetBehaviour<UIRect>();
    if (!r || height <= 0 || std::abs(r->sizeDelta().y - height) < 0.5f) return;
    const float change = height - r->sizeDelta().y;
    r->SetSizeDelta({r->sizeDelta().x, height});
    if (SceneObject* shadow = card.FindChild("Shadow"))
        if (UIRect* s = shadow->GetBehaviour<UIRect>()) s->SetSizeDelta(s->sizeDelta() + Vec2(0, change));
    if (SceneObject* root = card.parent())
        if (LandscapeFit* fit = root->GetBehaviour<LandscapeFit>()) {
            // The card grows about its centre, so the content gains half on each side: 100 more
            // turns -450..450 into -500..500. It goes through SetContent because writing the field
            // alone would not fit the panel again.
            Rect2 c = fit->content;
            c.min.y -= change * 0.5f;
            c.max.y += change * 0.5f;
            fit->SetContent(c);
        }
    MarkUILayoutDirty();
}

UIButton* CloseButton(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position) {
    UIRect* r = UIBuild::Rect(parent, name, anchor, position, {120, 120});
    SceneObject& o = r->object();
    UIBuild::Image(o, "Shadow", {0.5f, 0.5f}, {0, -6}, {150, 150}, {0, 0, 0, 0.25f}, UIBuild::kShadow)->raycastTarget =
        false;
    // Invisible, but it takes the taps for the whole 120 x 120 square; the shadow, face and icon
    // are all set to let them through.
    o.AddBehaviour<UIImage>()->color = {1, 1, 1, 0};
    UIImage* face = UIBuild::Image(o, "Face", {0.5f, 0.5f}, {0, 0}, {120, 120}, Rgba::FromHex(0xf25c6e), UIBuild::kCircle);
    face->raycastTarget = false;
    UIBuild::Image(face->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {84, 84}, kWhite, UIBuild::kIconClose)->raycastTarget =
        false;
    UIButton* b = o.AddBehaviour<UIButton>();
    b->SetTargetGraphic(face);
    b->cancel = true;
    o.AddBehaviour<ButtonSound>();
    return b;
}

CoinPill BalancePill(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, float scale) {
    const Vec2 size = Vec2{330, 116} * scale;
    UIRect* r = UIBuild::Rect(parent, name, anchor, position, size);
    SceneObject& o = r->object();
    UIBuild::Image(o, "Shadow", {0.5f, 0.5f}, {0, -8 * scale}, size + Vec2(40, 40) * scale, {0, 0, 0, 0.2f},
                   UIBuild::kShadow, UIBuild::kShadowBorder)
        ->pixelsPerUnitMultiplier = 1.6f / scale;
    UIImage* bg = UIBuild::Image(o, "Background", {0.5f, 0.5f}, {0, 0}, size, kWhite, UIBuild::kRounded,
                                 UIBuild::kRoundedBorder);
    bg->pixelsPerUnitMultiplier = 0.83f / scale;
    bg->raycastTarget = false;
    // At scale 1 the coin spans 10 to 114 and the label 118 to 314 of the 330 width.
    UIImage* coin = UIBuild::Image(o, "Coin", {0, 0.5f}, {10 * scale, 0}, Vec2{104, 104} * scale, kWhite);
    coin->SetSprite(CoinSprite());
    coin->raycastTarget = false;
    // The number centred in the room right of the coin.
    UILabel* label = UIBuild::Label(o, "Amount", {0, 0.5f}, Vec2{118, 4} * scale, Vec2{196, 100} * scale, "0",
                                    66 * scale, kInk);
    label->SetBestFit(true, 24 * scale, 66 * scale);
    return {&o, coin, label};
}

// Keeps this object centred on the target and as tall as it. Runs after the frame, when the target
// has its place. With the target gone or inactive, the object stays where it last was.
void DrawnOver::AfterFrame() {
    UIRect* over = target.Get();
    UIRect* self = object().GetBehaviour<UIRect>();
    UIRect* parent = object().parent() ? object().parent()->GetBehaviour<UIRect>() : nullptr;
    if (!over || !self || !parent || !over->object().activeInHierarchy()) return;
    const Rect2 want = over->screenRect();
    const Affine2& toScreen = parent->toScreen();
    if (want.height() <= 0 || toScreen.scale.x == 0 || toScreen.scale.y == 0 || self->sizeDelta().y <= 0) return;
    // Into the parent's canvas units; the size goes into the object's scale so the children keep their layout.
    const Vec2 centre = (want.center() - toScreen.offset) / toScreen.scale - parent->rect().min;
    // A target 174 pixels high, one pixel to the unit, over an object 116 high gives k = 1.5. Only
    // the height is matched; the width follows by the same factor.
    const float k = want.height() / toScreen.scale.y / self->sizeDelta().y;
    // The centre above is measured from the parent's lower-left corner, so it only holds as an
    // anchored position with both anchors there and the pivot in the middle.
    if (self->anchorMin() != Vec2(0, 0) || self->anchorMax() != Vec2(0, 0) || self->pivot() != Vec2(0.5f)) {
        self->SetAnchors({0, 0}, {0, 0});
        self->SetPivot({0.5f, 0.5f});
    }
    // Writes only real changes. Setting the same place every frame could count as movement in the
    // scene and keep RestProbe from ever seeing it at rest.
    if (glm::any(glm::greaterThan(glm::abs(self->anchoredPosition() - centre), Vec2(0.01f))))
        self->SetAnchoredPosition(centre);
    if (std::abs(object().localScale().x - k) > 1e-4f) object().SetLocalScale({k, k, 1});
}

// Logs the centre of each active button when the screen size changes or another set of panels has
// landed. Panels still animating are left out of the hash, so the places are logged once they have
// settled.
void ButtonPlaces::AfterFrame() {
    const Vec2 px{float(engine().input().screenWidth()), float(engine().input().screenHeight())};
    size_t landed = 1;
    for (SceneObject* child : object().children())
        if (PanelAnimator* a = child->GetBehaviour<PanelAnimator>(); a && child->activeInHierarchy())
            if (a->visible() && !a->animating()) landed = landed * 31 + std::hash<std::string>{}(child->name());
    if (px.x <= 0 || (px == screen_ && landed == landed_)) return;
    screen_ = px;
    landed_ = landed;
    // The layout may still be pending after a resize; without this the rectangles read below could
    // be stale.
    if (UISystem* ui = UISystem::Current()) ui->Refresh();
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (o.GetBehaviour<UIButton>())
            if (UIRect* r = o.GetBehaviour<UIRect>()) {
                const Vec2 c = r->screenRect().center();
                // The UI counts y from the bottom and the log from the top: 200 on a screen 1080
                // high is logged as 880.
                Log::Debug(Log::Format("Button {0} at {1} {2}", {o.name(), std::to_string(int(std::lround(c.x))),
                                                                  std::to_string(int(std::lround(px.y - c.y)))}));
            }
        for (SceneObject* child : o.children()) visit(*child);
    };
    visit(object());
}

void LandscapeFit::OnActivated() {
    // No real screen is 0 x 0, so clearing the remembered size forces Apply to do its work again.
    screen_ = {0, 0};
    Apply();
}

// Cheap in most frames: Apply returns at once while the screen size is the one it last handled.
void LandscapeFit::EachFrame() { Apply(); }

void LandscapeFit::SetContent(Rect2 c) {
    if (c.min == content.min && c.max == content.max) return;
    content = c;
    screen_ = {0, 0};
    Apply();
}

// In landscape, scales the root so that its content fills the free room; in portrait, s = 1 and no
// shift put back the plain layout.
void LandscapeFit::Apply() {
    const Vec2 px{float(engine().input().screenWidth()), float(engine().input().screenHeight())};
    if (px.x <= 0 || px.y <= 0 || px == screen_) return;
    screen_ = px;
    UIRect* self = GetBehaviour<UIRect>();
    UICanvas* canvas = nullptr;
    for (SceneObject* o = object().parent(); o && !canvas; o = o->parent()) canvas = o->GetBehaviour<UICanvas>();
    if (!self || !canvas) return;
    const float k = canvas->ScaleFor(px);  // pixels per canvas unit
    float s = 1;
    Vec2 shift{0, 0};
    if (px.x > px.y && k > 0 && content.height() > 0 && content.width() > 0) {
        // room may name a part of the screen, in pixels, for the panel to keep to; if unset, the
        // whole screen counts.
        Rect2 r = room ? room(px) : Rect2{{0, 0}, px};
        r = {(r.min - px * 0.5f) / k, (r.max - px * 0.5f) / k};  // canvas units about the screen's centre
        // The HUD's landscape scale over the canvas's: a 1920x1080 reference against the portrait one.
        const float hud = std::min(px.x / px.y, 1920.0f / 1080);
        // The tightest of three limits. The HUD's one is 1.25 on 1280 x 1024 and stops at 1.78 on
        // anything wider than 16:9.
        s = std::min({hud, kFill * r.height() / content.height(), kFill * r.width() / content.width()});
        // Scaling about the root's centre moves the content's centre to centre * s; the shift
        // carries it from there to the middle of the room.
        shift = r.center() - content.center() * s;
    }
    applied_ = s;
    // The root, scaled by s about its centre, still covers the screen: its rectangle is the screen over s, grown
    // by the shift on either side.
    const Vec2 full = canvas->RectFor(px).size();
    self->SetAnchoredPosition(shift);
    // The root stretches with its parent, so this is the difference from the full size. For a
    // width of 1920, shift 100 and s 1.25 the root is 2120 / 1.25 = 1696 wide, a delta of -224;
    // scaled, it spans 2120 and still covers the screen.
    self->SetSizeDelta((full + 2.0f * glm::abs(shift)) / s - full);
    if (PanelAnimator* animator = GetBehaviour<PanelAnimator>()) animator->SetBaseScale(s);
    else object().SetLocalScale({s, s, 1});
    MarkUILayoutDirty();
}

// Call it once the card has its size and place, as the content is measured here. A 900 x 1200 card
// at (0, 50) with margin 20 gives -470..470 by -570..670, taken about the root's centre, so the
// card should be anchored there.
LandscapeFit* FitCardInLandscape(SceneObject& root, SceneObject& card, float margin) {
    auto* fit = root.AddBehaviour<LandscapeFit>();
    if (UIRect* r = card.GetBehaviour<UIRect>()) {
        const Vec2 half = r->sizeDelta() * 0.5f + Vec2(margin);
        fit->content = {r->anchoredPosition() - half, r->anchoredPosition() + half};
    }
    return fit;
}

// Null if the box has no child named "Box", in which case nothing is added; the "Card" variant
// below works the same way.
LandscapeFit* FitMessageBoxInLandscape(Behaviour& box) {
    SceneObject* card = box.object().FindChild("Box");
    return card ? FitCardInLandscape(box.object(), *card) : nullptr;
}

LandscapeFit* FitChildCardInLandscape(Behaviour& panel) {
    SceneObject* card = panel.object().FindChild("Card");
    return card ? FitCardInLandscape(panel.object(), *card) : nullptr;
}

// Holds a handle, not the pointer, so text that arrives after the label is gone is dropped.
TextSink LabelSink(UILabel* label) {
    Handle<UILabel> h(label);
    return [h](const std::string& text) {
        if (UILabel* l = h.Get()) l->SetText(text);
    };
}

// Lets the coin show work in canvas units: what worldPosition reads from one object,
// setWorldPosition can give to another, even under a different parent.
CoinShowHooks UICoinShowHooks() {
    CoinShowHooks hooks;
    hooks.worldPosition = [](SceneObject& o) {
        if (UISystem* ui = UISystem::Current()) ui->Refresh();
        UIRect* r = o.GetBehaviour<UIRect>();
        Vec2 c = r ? r->rect().center() : Vec2(o.position());
        return Vec3(c, 0);
    };
    hooks.setWorldPosition = [](SceneObject& o, Vec3 p) {
        UIRect* r = o.GetBehaviour<UIRect>();
        UIRect* parent = o.parent() ? o.parent()->GetBehaviour<UIRect>() : nullptr;
        if (!r || !parent) return;
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0.5f, 0.5f});
        // Anchored positions count from the parent's lower-left corner here: with its minimum at
        // (-500, -900), the point (0, 0) becomes (500, 900).
        r->SetAnchoredPosition(Vec2(p) - parent->rect().min);
    };
    hooks.dressCoin = [](SceneObject& icon, SceneObject& flying) {
        UIRect* from = icon.GetBehaviour<UIRect>();
        UIRect* r = flying.AddBehaviour<UIRect>();
        // Takes the laid-out size, not the size delta, which would be wrong for an icon with
        // stretched anchors.
        r->SetSizeDelta(from ? from->rect().size() : Vec2(100, 100));
        UIImage* image = flying.AddBehaviour<UIImage>();
        if (UIImage* src = icon.GetBehaviour<UIImage>()) image->SetSprite(src->sprite());
        // A coin in flight must not swallow taps meant for the buttons it passes over.
        image->raycastTarget = false;
    };
    return hooks;
}

UIButton* CandyButton(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                      const std::string& text, Rgba color) {
    UIButton* b = UIBuild::Button(parent, name, anchor, position, size, text, color);
    b->object().AddBehaviour<ButtonSound>();
    return b;
}

}  // namespace sq::screens
