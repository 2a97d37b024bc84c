// Level-number label, click sound, rate button, once-per-run image, time pause and canvas camera switch.
#include "ui/widgets/small_widgets.h"

#include "audio/sfx.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/device/open_address.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "ui/panel_manager.h"

namespace sq {

// Small behaviours that each hook into one engine event and then need no further calls. Some act
// when activated or started, setting a label, an image, the time scale or a canvas mode; the
// button ones subscribe to the click of the button on their own object when created, and do
// nothing if there is none. RoundButton assembles such a button in code.
void LevelName::SetLevel(int v) {
    if (UILabel* l = textLevel.Get()) l->SetText(Log::Format(format, {std::to_string(v)}));
}

void LevelName::OnActivated() {
    // Level indices start at 0, so index 0 is shown as 1.
    if (autoSet) SetLevel(Levels::LevelIndex() + 1);
}

void ButtonSound::OnCreated() {
    // sfxID is read at the click, so it may be changed after creation.
    if (UIButton* b = GetBehaviour<UIButton>()) b->onClick.Add([this] { Sfx::Play(sfxID); }, this);
}

std::string ButtonRateUs::StoreAddress() { return Log::Format(kStoreAddressFormat, {AppPackageIdentifier()}); }

void ButtonRateUs::OnCreated() {
    if (UIButton* b = GetBehaviour<UIButton>()) b->onClick.Add(this, &ButtonRateUs::Rate);
}

void ButtonRateUs::Rate() {
    OpenAddressService::Current().Open(StoreAddress());
    if (hidePanels)
        if (PanelManager* pm = PanelManager::Instance()) pm->hidePanels();
    onRated.Raise();
}

void ShowOnlyFirstTime::BeforeFirstFrame() {
    UIImage* img = image.Get();
    if (!didShow) {
        // The flag is shared by all instances and is set even when this one has no image.
        didShow = true;
        if (img) img->SetEnabled(true);
    } else if (img) {
        img->SetEnabled(false);
    }
}

void PauseTimeOnEnable::OnActivated() { engine().SetTimeScale(0); }

void PauseTimeOnEnable::OnDeactivated() { engine().SetTimeScale(1); }

void CanvasRenderMode::OnActivated() {
    UICanvas* canvas = GetBehaviour<UICanvas>();
    // A canvas already in camera mode keeps the camera it has.
    if (!canvas || canvas->renderMode() == UICanvas::RenderMode::Camera) return;
    Camera* main = Camera::Main(engine());
    canvas->SetCamera(main ? &main->object() : nullptr);
    canvas->SetRenderMode(UICanvas::RenderMode::Camera);
}

UIButton* RoundButton(SceneObject& parent, const char* name, Vec2 position, const char* text, Rgba color) {
    UIButton* b = UIBuild::Button(parent, name, {0.5f, 0.5f}, position, {120, 120}, text, color);
    // The parts are found by name; a missing one is skipped and keeps the builder's look.
    if (SceneObject* face = b->object().FindChild("Face"))
        if (UIImage* img = face->GetBehaviour<UIImage>()) {
            img->SetSprite(UIBuild::kCircle);
            img->type = UIImage::Type::Simple;
        }
    if (SceneObject* t = b->object().FindDescendant("Text"))
        if (UILabel* l = t->GetBehaviour<UILabel>()) {
            l->SetBestFit(true, 16, 84);
            t->GetBehaviour<UIRect>()->Stretch({10, 14, 10, 0});
        }
    b->object().AddBehaviour<ButtonSound>();
    return b;
}

}  // namespace sq
