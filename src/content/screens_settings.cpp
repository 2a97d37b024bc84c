// The settings screen's layout: a card with three rows (icon, name, sliding toggle), and the menu's opener.
// The icons are drawn here in code, like the other screens' sprites.
#include "content/screens_settings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "content/game_content.h"
#include "content/screens_looks.h"
#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "ui/panel_manager.h"
#include "ui/screens/panel_settings.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/toggle_pin.h"
#include "ui/widgets/toggle_sound.h"

namespace sq {

using namespace screens;
using namespace settings_screen;

namespace {

// Builds the settings card and the two gear buttons out of UI objects, and paints their icons from
// geometric tests. PaintWhite turns an inside test into an image, and Icon hands it to the current
// UI context's atlas under a name, so later requests find the same sprite. Row assembles one strip
// and returns its toggle, which BuildSettingsPanel starts from the stored settings and then wires
// up. Sound, music and vibration go to PanelSettings as handles, while reduced motion is written
// and saved right here. Each builder works between BeginBatch and EndBatch, and both calls must
// stay paired if an early return is ever added.
const Rgba kBand = Rgba::FromHex(0x5fb4ef);
const Rgba kOpener = Rgba::FromHex(0x5fb4ef);
const Rgba kTrackOff = Rgba::FromHex(0xddd3ea);
const Rgba kRowLip = Rgba::FromHex(0xf1e2ee);

// ---- Icons: white shapes, 4 x 4 samples a pixel ----

using Inside = std::function<bool(Vec2)>;

// Turns an inside test, given in pixel coordinates with y downwards, into an image. The colour is
// white everywhere, even where nothing is covered, so the shape lives in the alpha alone.
Image PaintWhite(int w, int h, const Inside& inside) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples sit at the centres of a 4 x 4 grid: sx = 0..3 gives offsets 0.125, 0.375,
            // 0.625 and 0.875 within the pixel.
            auto in = [&](int sx, int sy) { return inside({x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4}); };
            // Four agreeing corners: wholly inside or outside; only edge pixels take all sixteen samples.
            const bool c = in(0, 0);
            int hits = c ? 16 : 0;
            // The shortcut misses any detail that slips between four agreeing corner samples, so
            // shapes should not have parts thinner than about a pixel.
            if (in(3, 0) != c || in(0, 3) != c || in(3, 3) != c) {
                hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (in(sx, sy)) ++hits;
            }
            uint8_t* px = img.At(x, y);
            px[0] = px[1] = px[2] = 255;
            // Coverage becomes alpha: 4 hits of 16 give 63.75, stored as 64, and 16 hits give 255.
            px[3] = uint8_t(std::lround(hits * 255.0f / 16));
        }
    return img;
}

// Distance from p to the segment a-b; comparing it with a radius gives a bar with round ends. For
// p (77, 48) and the segment (74, 36)-(74, 60), h is 288 / 576 = 0.5 and the distance 3. The ends
// must differ, or h divides zero by zero.
float Capsule(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Signed distance to a rounded box about c: negative inside, zero on the outline. half is the full
// half size, rounding included, so r must not exceed either side of it. At the centre of a box
// with half (9, 13) and r 3, q is (-6, -10) and the result -6 - 3 = -9, the depth to the nearest
// side.
float Box(Vec2 p, Vec2 c, Vec2 half, float r) {
    Vec2 q = glm::abs(p - c) - (half - Vec2(r));
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// An arc of a ring about c, opening to the right, |angle| below maxAngle, with round ends.
bool Arc(Vec2 p, Vec2 c, float radius, float width, float maxAngle) {
    Vec2 d = p - c;
    float a = std::atan2(d.y, d.x);
    // Within the angle, p need only lie in the ring's band: radius 17 and width 8 accept distances
    // between 13 and 21. Beyond it, only the discs that round off the two ends can still match.
    if (std::fabs(a) <= maxAngle) return std::fabs(glm::length(d) - radius) < width / 2;
    for (float end : {maxAngle, -maxAngle})
        if (glm::length(p - (c + Vec2(std::cos(end), std::sin(end)) * radius)) < width / 2) return true;
    return false;
}

// The name is the cache key: a second picture under a used name would never be drawn, as the first
// one is returned. Without a current UI the result is null, so callers must be able to live with
// no sprite.
const Sprite* Icon(const char* name, const std::function<Image()>& draw) {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    if (const Sprite* s = ui->atlas().FindSprite(name)) return s;
    return ui->atlas().AddSprite(name, draw);  // painted again for a new context, not kept
}

const Sprite* SpeakerSprite() {
    return Icon("settings/speaker", [] {
        return PaintWhite(96, 96, [](Vec2 p) {
            if (Box(p, {17, 48}, {9, 13}, 3) < 0) return true;
            // The cone widens from the box to the mouth.
            if (p.x >= 22 && p.x <= 48 && std::fabs(p.y - 48) <= 13 + (p.x - 22) * 0.85f &&
                Box(p, {35, 48}, {13, 34}, 4) < 0)
                return true;
            return Arc(p, {46, 48}, 17, 8, 0.8f) || Arc(p, {46, 48}, 33, 8, 0.85f);
        });
    });
}

// The same speaker, silenced: a cross where the sound waves were.
const Sprite* SpeakerOffSprite() {
    return Icon("settings/speaker-off", [] {
        return PaintWhite(96, 96, [](Vec2 p) {
            if (Box(p, {17, 48}, {9, 13}, 3) < 0) return true;
            if (p.x >= 22 && p.x <= 48 && std::fabs(p.y - 48) <= 13 + (p.x - 22) * 0.85f &&
                Box(p, {35, 48}, {13, 34}, 4) < 0)
                return true;
            const Vec2 d = p - Vec2(70, 48);
            const bool inCross = std::fabs(d.x) <= 15 && std::fabs(d.y) <= 15;
            // Each stroke is a diagonal band. A limit of 5.5 on |dx - dy| makes it 11 / sqrt(2),
            // about 7.8 pixels thick, close to the width 8 of the sound waves it replaces.
            return inCross && (std::fabs(d.x - d.y) <= 5.5f || std::fabs(d.x + d.y) <= 5.5f);
        });
    });
}

// Shows one icon while its toggle is on and another while it is off.
class ToggleIcon : public Behaviour {
public:
    Handle<UIToggle> toggle;
    Handle<UIImage> glyph;
    // A sprite left null makes Show keep whatever picture the image already has.
    const Sprite* iconOn = nullptr;
    const Sprite* iconOff = nullptr;

    void OnActivated() override {
        if (UIToggle* t = toggle.Get()) {
            t->onValueChanged.Add(this, &ToggleIcon::Show);
            // The event reports changes only from now on, so the present state is shown once by
            // hand; otherwise the icon could be stale after a time inactive.
            Show(t->isOn());
        }
    }
    void OnDeactivated() override {
        // Undoes the Add in OnActivated, so that repeated activations don't pile up listeners.
        if (UIToggle* t = toggle.Get()) t->onValueChanged.Remove(this, &ToggleIcon::Show);
    }
    void Show(bool on) {
        if (UIImage* g = glyph.Get())
            if (const Sprite* s = on ? iconOn : iconOff) g->SetSprite(s);
    }
};

const Sprite* NoteSprite() {
    return Icon("settings/note", [] {
        return PaintWhite(96, 96, [](Vec2 p) {
            auto head = [&](Vec2 c) {
                // A note head tilted a little upward to the right.
                const float a = -0.38f;
                Vec2 d = p - c;
                // Turns the offset into the head's own axes, where the test is a plain ellipse
                // with half axes 14 and 10.
                Vec2 r(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
                return (r.x * r.x) / (14.0f * 14.0f) + (r.y * r.y) / (10.0f * 10.0f) < 1;
            };
            if (head({30, 72}) || head({70, 64})) return true;
            if (p.x >= 38 && p.x <= 44 && p.y >= 26 && p.y <= 72) return true;
            if (p.x >= 78 && p.x <= 84 && p.y >= 18 && p.y <= 64) return true;
            // The beam, falling from the right stem to the left one.
            float top = 18 + (84 - p.x) * (8.0f / 46);
            return p.x >= 38 && p.x <= 84 && p.y >= top && p.y <= top + 13;
        });
    });
}

const Sprite* VibrationSprite() {
    return Icon("settings/vibration", [] {
        return PaintWhite(96, 96, [](Vec2 p) {
            float body = Box(p, {48, 48}, {17, 29}, 7);
            // Keeps only the outermost 6 pixels of the body, which leaves a phone's outline with
            // an empty middle.
            if (body < 0 && body > -6) return true;
            if (glm::length(p - Vec2(48, 68)) < 3.5f) return true;
            // Two shakes either side.
            for (float s : {-1.0f, 1.0f}) {
                // The offsets 26 and 37 put the bars at x = 74 and 85 on the right, mirrored to 22
                // and 11 on the left; the outer pair is shorter.
                if (Capsule(p, {48 + s * 26, 36}, {48 + s * 26, 60}) < 3.2f) return true;
                if (Capsule(p, {48 + s * 37, 41}, {48 + s * 37, 55}) < 3.2f) return true;
            }
            return false;
        });
    });
}

const Sprite* GearSprite() {
    return Icon("settings/gear", [] {
        return PaintWhite(120, 120, [](Vec2 p) {
            Vec2 d = p - Vec2(60, 60);
            float r = glm::length(d), a = std::atan2(d.y, d.x);
            // Eight teeth with flat tops: the outline steps between two radii.
            float tooth = std::cos(8 * a) > 0.15f ? 50.0f : 39.0f;
            return r < tooth && r > 17;
        });
    });
}

// The canvas's own manager wins over another active one in the scene. The result may be null when
// neither is there.
PanelManager* ManagerFor(SceneObject& canvas) {
    if (PanelManager* m = canvas.GetBehaviour<PanelManager>()) return m;
    return canvas.engine().FindActive<PanelManager>();
}

// A pill track with a green "on" fill and a white pin that slides over it.
UIToggle* Toggle(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, bool isOn) {
    const Vec2 size{204, 108};
    const float pill = UIBuild::kRoundedBorder.x / (size.y / 2);  // corners of half the height
    UIImage* track = UIBuild::Image(parent, name, anchor, position, size, kTrackOff, UIBuild::kRounded,
                                    UIBuild::kRoundedBorder);
    track->pixelsPerUnitMultiplier = pill;
    SceneObject& o = track->object();
    UIImage* on = UIBuild::Image(o, "On", {0.5f, 0.5f}, {0, 0}, size, kGreen, UIBuild::kRounded,
                                 UIBuild::kRoundedBorder);
    on->pixelsPerUnitMultiplier = pill;
    // The track is the one part here left as a raycast target; the fill and the pin lie over it
    // and must let presses through to the object that holds the UIToggle.
    on->raycastTarget = false;
    // The pin carries its shadow, drawn under its face.
    UIRect* pin = UIBuild::Rect(o, kPin, {0.5f, 0.5f}, {0, 0}, {88, 88});
    UIBuild::Image(pin->object(), "Shadow", {0.5f, 0.5f}, {0, -5}, {92, 92}, {0.25f, 0.12f, 0.35f, 0.22f},
                   UIBuild::kCircle)
        ->raycastTarget = false;
    UIBuild::Image(pin->object(), "Face", {0.5f, 0.5f}, {0, 0}, {88, 88}, kWhite, UIBuild::kCircle)->raycastTarget =
        false;

    UIToggle* toggle = o.AddBehaviour<UIToggle>();
    toggle->SetIsOn(isOn, false);
    toggle->SetGraphic(&on->object());
    auto* slide = o.AddBehaviour<TogglePin>();
    slide->pin = Handle<UIRect>(pin);
    slide->speed = kPinSpeed;
    // With travel 48 and a pin 88 wide, the pin's edge stops 92 from the centre of a track
    // reaching 102. That leaves a gap of 10, the same as above and below: (108 - 88) / 2.
    slide->fromX = -kPinTravel;
    slide->toX = kPinTravel;
    o.AddBehaviour<ToggleSound>();
    return toggle;
}

// Builds one strip at height y from the card's top and returns its toggle for the caller to wire.
// The strip, badge and glyph take no raycasts, so they don't catch presses.
UIToggle* Row(SceneObject& card, const std::string& name, float y, const Sprite* icon, Rgba iconColor,
              const std::string& text, const char* toggleName, bool isOn) {
    const Vec2 size{780, 160};
    UIRect* holder = UIBuild::Rect(card, name, {0.5f, 1}, {0, y}, size);
    SceneObject& row = holder->object();
    // A candy strip: a lip under a white face.
    UIImage* lip = UIBuild::Image(row, "Lip", {0.5f, 0.5f}, {0, -7}, size, kRowLip, UIBuild::kRounded,
                                  UIBuild::kRoundedBorder);
    lip->pixelsPerUnitMultiplier = 1.1f;
    lip->raycastTarget = false;
    UIImage* strip = UIBuild::Image(row, "Face", {0.5f, 0.5f}, {0, 0}, size, kWhite, UIBuild::kRounded,
                                    UIBuild::kRoundedBorder);
    strip->pixelsPerUnitMultiplier = 1.1f;
    strip->raycastTarget = false;
    UIImage* badge = UIBuild::Image(row, "Badge", {0, 0.5f}, {28, 0}, {112, 112}, iconColor, UIBuild::kCircle);
    badge->raycastTarget = false;
    UIImage* glyph = UIBuild::Image(badge->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {84, 84}, kWhite);
    glyph->SetSprite(icon);
    glyph->raycastTarget = false;
    UILabel* label = UIBuild::Label(row, "Name", {0, 0.5f}, {172, 4}, {330, 110}, text, 64, kInk);
    label->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
    // A long text shrinks from 64 down to 30 to fit its 330 x 110 area.
    label->SetBestFit(true, 30, 64);
    return Toggle(row, toggleName, {1, 0.5f}, {-30, 0}, isOn);
}

}  // namespace

PanelSettings* BuildSettingsPanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    SceneObject& root = PanelRoot(canvas, content_names::kPanelSettings, ManagerFor(canvas));
    SceneObject& card = Card(root, {0, 0}, {900, 1030}, kBand, "Settings", nullptr);
    FitCardInLandscape(root, card);
    UIButton* close = CloseButton(card, kCloseButton, {1, 1}, {24, 24});
    close->onClick.AddDesigner([] {
        // The manager is looked up at the moment of the click, so nothing is held from build time
        // and a click without a manager does nothing.
        if (PanelManager* m = PanelManager::Instance()) m->hidePanels();
    });
    const Settings& stored = Settings::Instance();
    // Rows step down by 190, which leaves 30 between strips of height 160; the lip takes 7 of
    // that. A further row would also need a taller card or a smaller step.
    UIToggle* sound = Row(card, "RowSound", -220, SpeakerSprite(), kPink, "Sound", kToggleSound, stored.audio);
    SceneObject* soundRow = card.FindDescendant("RowSound");
    // The search starts from the sound row because Row names the glyph "Icon" in every strip;
    // searching the whole card could find another row's.
    if (SceneObject* icon = soundRow ? soundRow->FindDescendant("Icon") : nullptr) {
        auto* swap = icon->AddBehaviour<ToggleIcon>();
        // The toggle must be set before OnActivated runs, since it subscribes only if this handle
        // resolves. That same call also replaces the speaker that Row put in when sound is stored
        // as off.
        swap->toggle = Handle<UIToggle>(sound);
        swap->glyph = Handle<UIImage>(icon->GetBehaviour<UIImage>());
        swap->iconOn = SpeakerSprite();
        swap->iconOff = SpeakerOffSprite();
    }
    UIToggle* music = Row(card, "RowMusic", -410, NoteSprite(), kPurple, "Music", kToggleMusic, stored.music);
    UIToggle* vibration = Row(card, "RowVibration", -600, VibrationSprite(), kGold, "Vibration", kToggleVibration,
                              stored.vibration);
    // Our own addition, after the three of the settings record: shorter wobbles, entrance and outro.
    UIToggle* motion = Row(card, "RowMotion", -790, GearSprite(), kGreen, "Reduced motion", "Toggle-ReducedMotion",
                           stored.reducedMotion);
    // PanelSettings gets no handle to this toggle, so its change is stored and saved at once in
    // this listener.
    motion->onValueChanged.AddDesigner(std::function<void(bool)>([](bool on) {
                                           Settings::Instance().reducedMotion = on;
                                           Settings::Instance().Save();
                                       }),
                                       motion);
    auto* panel = root.AddBehaviour<PanelSettings>();
    panel->toggleSound = Handle<UIToggle>(sound);
    panel->toggleMusic = Handle<UIToggle>(music);
    panel->toggleVibration = Handle<UIToggle>(vibration);
    e.EndBatch();
    return panel;
}

UIButton* BuildHudSettingsButton(SceneObject& hud, Vec2 anchor, Vec2 position) {
    Engine& e = hud.engine();
    e.BeginBatch();
    // Square and captionless: the gear alone, in the opener's blue, fits under the HUD's top row.
    UIButton* b = UIBuild::Button(hud, content_names::kSettingsButton, anchor, position, {120, 120}, "", kOpener);
    // The gear hangs under the button's "Face" child; without that child the button is still
    // returned, just without a gear.
    if (SceneObject* face = b->object().FindChild("Face")) {
        UIImage* gear = UIBuild::Image(*face, "Gear", {0.5f, 0.5f}, {0, 0}, {84, 84}, kWhite);
        gear->SetSprite(GearSprite());
        gear->raycastTarget = false;
        // The caption was passed as empty, so its text object is switched off and the gear stands
        // alone.
        if (SceneObject* t = face->FindChild("Text")) t->SetActive(false);
    }
    e.EndBatch();
    return b;
}

UIButton* BuildSettingsOpener(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    UIButton* b = UIBuild::Button(canvas, content_names::kSettingsButton, {1, 0}, {-170, 190}, {200, 200}, "",
                                  kOpener);
    if (SceneObject* face = b->object().FindChild("Face")) {
        // Raised by 26 from the centre to leave room for the caption along the bottom edge.
        UIImage* gear = UIBuild::Image(*face, "Gear", {0.5f, 0.5f}, {0, 26}, {112, 112}, kWhite);
        gear->SetSprite(GearSprite());
        gear->raycastTarget = false;
        UILabel* caption = UIBuild::Label(*face, "Caption", {0.5f, 0}, {0, 14}, {184, 50}, "SETTINGS", 40, kWhite);
        caption->SetBestFit(true, 20, 40);
        caption->shadowColor = {0, 0, 0, 0.18f};
        if (SceneObject* t = face->FindChild("Text")) t->SetActive(false);
    }
    b->object().AddBehaviour<ButtonSound>();
    b->onClick.AddDesigner([] {
        // The panel is asked for by name when clicked, so the opener can be built before the panel
        // exists.
        if (PanelManager* m = PanelManager::Instance()) m->showPanel(content_names::kPanelSettings);
    });
    e.EndBatch();
    return b;
}

}  // namespace sq
