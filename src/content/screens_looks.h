// The screens' colours and the sprites drawn in code for them (coin, star, lock, play mark, level cells),
// added once to the UI system's atlas.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/math.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_builder.h"
#include "progress/you_got_animation.h"

namespace sq::screens {

inline const Rgba kInk = Rgba::FromHex(0x5b3a6b);       // body text
inline const Rgba kInkSoft = Rgba::FromHex(0x9a86a8);   // captions
inline const Rgba kCard = Rgba::FromHex(0xfff6f8);
inline const Rgba kPink = Rgba::FromHex(0xff7aa8);
inline const Rgba kGreen = Rgba::FromHex(0x5cc98a);
inline const Rgba kGold = Rgba::FromHex(0xffb938);
inline const Rgba kPurple = Rgba::FromHex(0x9b7bf0);
inline const Rgba kLilac = Rgba::FromHex(0xcfc3e3);
inline const Rgba kWhite{1, 1, 1, 1};

// Each is added to the current UI system's atlas on first use; null without a UI system.
const Sprite* CoinSprite();
const Sprite* StarSprite();
const Sprite* LockSprite();
const Sprite* PlaySprite();
const Sprite* CellActiveSprite();    // a pink candy square, nine-sliced
const Sprite* CellInactiveSprite();  // a flat lilac square, nine-sliced
const Sprite* CellFinalSprite();     // a gold candy square, nine-sliced
inline const Vec4 kCellBorder{44, 52, 44, 44};

// The pictures of the sprites above, each painted once. Started threads paint them in turn (pixels only, never
// GL or SDL); one asked for before a thread reached it is painted by the asker, so the result is the same.
class SpritePainter {
public:
    SpritePainter();
    ~SpritePainter();  // the threads finish the picture in hand and are joined
    SpritePainter(const SpritePainter&) = delete;
    SpritePainter& operator=(const SpritePainter&) = delete;

    // Starts up to threads threads; with none the pictures are painted when asked for.
    void Start(unsigned threads);
    // Picture k (0 <= k < Count()), waiting for the thread that paints it; an empty picture for a bad k.
    const Image& Picture(size_t k);
    // Picture k handed over and not kept (the atlas holds its copy); a second take paints it again here.
    Image Take(size_t k);

    static size_t Count();
    static const char* Name(size_t k);  // the sprite's name in the atlas
    // Picture k painted on the calling thread and not kept.
    static Image PaintHere(size_t k);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Starts painting the run's sprites on a few threads; call it before the window opens so they are ready for the
// menu's first frame. Without it each is painted on first use.
void PaintSpritesAhead();

}  // namespace sq::screens

namespace sq {
class PanelManager;
}

namespace sq::screens {

// A full-screen panel object named title (with its opacity group and animator), inactive, registered with
// the manager when there is one.
SceneObject& PanelRoot(SceneObject& canvas, const std::string& title, PanelManager* manager);
// A rounded card with a coloured header band carrying a title; returns the card object (children laid out in
// its rectangle) and the title label.
SceneObject& Card(SceneObject& parent, Vec2 position, Vec2 size, Rgba band, const std::string& title, UILabel** titleOut);
// Gives a card from Card() a new height about its centre, shadow included, so that it ends below what it holds;
// a panel fitted in landscape is fitted again at once.
void SetCardHeight(SceneObject& card, float height);
// A round close button with a cross, at the card's top-right corner.
UIButton* CloseButton(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position);
// A white pill with a coin and a number: the balance display. The label's behaviour is the caller's choice.
struct CoinPill {
    SceneObject* object;
    UIImage* coin;
    UILabel* label;
};
CoinPill BalancePill(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, float scale = 1);
// The text sink of a number label writing into a UI label.
TextSink LabelSink(UILabel* label);
// The show's view of UI elements: canvas positions and coin images.
CoinShowHooks UICoinShowHooks();
// Keeps its element drawn where another element, on another canvas, is shown: the same place and size on
// screen, however the two canvases scale. Without a target it stays where it was built.
class DrawnOver : public Behaviour {
public:
    Handle<UIRect> target;
    void AfterFrame() override;
};
// Writes a debug line "Button NAME at X Y" (window pixels from the top-left) for every shown button of its
// canvas, once the canvas has settled: on its first frame, when the window's size changes and when one of its
// panels has landed. The end-to-end scripts click buttons where the game drew them, read from these lines.
class ButtonPlaces : public Behaviour {
public:
    void AfterFrame() override;

private:
    Vec2 screen_{0, 0};
    size_t landed_ = 0;  // a hash of the names of the panels shown and at rest
};
// In landscape a panel takes the size the HUD has there (the portrait canvas would leave it small in the
// window's height), shrunk where that would not fit its room, and centred in that room. The panel's root keeps
// covering the whole screen, so what is anchored to its edges stays at the window's edges. Portrait is the
// layout as built.
class LandscapeFit : public Behaviour {
public:
    // What the panel draws, in the root's canvas units about its centre, as laid out in portrait.
    Rect2 content;
    // The room it may take, in screen pixels from the bottom-left; the whole window when unset.
    std::function<Rect2(Vec2 screen)> room;
    static constexpr float kFill = 0.94f;  // of the room's height (and width) the panel may take at most
    float scale() const { return applied_; }
    // A new content, fitted again at once.
    void SetContent(Rect2 c);
    void OnActivated() override;
    void EachFrame() override;

private:
    void Apply();
    Vec2 screen_{0, 0};
    float applied_ = 1;
};
// Fits a panel whose content is the card at its centre (card's position and size, plus margin around it for
// the shadow and a close button on a corner).
LandscapeFit* FitCardInLandscape(SceneObject& root, SceneObject& card, float margin = 100);
// The same for the message box and for a panel whose card is its child named "Card".
LandscapeFit* FitMessageBoxInLandscape(Behaviour& box);
LandscapeFit* FitChildCardInLandscape(Behaviour& panel);
// A candy button with a click sound.
UIButton* CandyButton(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                      const std::string& text, Rgba color);

}  // namespace sq::screens
