// Small widgets that act on their own once placed: the level-number label, the button click sound, the rate
// button, the image shown once per run, the time-pausing object and the canvas camera switch.
#pragma once
#include <cstdint>
#include <string>

#include "audio/sfx_id.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/listener_list.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"

namespace sq {

// Shows a level number through a format whose "{0}" becomes the number.
class LevelName : public Behaviour {
public:
    Handle<UILabel> textLevel;
    std::string format = "{0}";
    bool autoSet = true;  // show the current level's number (index + 1) when activated

    void SetLevel(int v);
    void OnActivated() override;
};

// Plays a sound effect on each click of the button on the same scene object.
class ButtonSound : public Behaviour {
public:
    SfxID sfxID = SfxID::Button;
    void OnCreated() override;
};

// Opens the app's store page on click, then optionally hides the open panel, then raises onRated.
class ButtonRateUs : public Behaviour {
public:
    // Scheme and host are ours to choose; the path and query are the store's.
    static constexpr const char* kStoreAddressFormat = "https://store.squish-game.example/store/apps/details?id={0}";

    bool hidePanels = false;
    Callback onRated;

    static std::string StoreAddress();  // the format with the app's package identifier
    void OnCreated() override;

private:
    void Rate();
};

// The first of these to start in a process run shows its image; every later one hides its own.
class ShowOnlyFirstTime : public Behaviour {
public:
    Handle<UIImage> image;
    static inline bool didShow = false;  // for the life of the process, never stored

    void BeforeFirstFrame() override;
};

// Stops game time while its object is active: 0 when activated, 1 (not the earlier value) when deactivated.
class PauseTimeOnEnable : public Behaviour {
public:
    void OnActivated() override;
    void OnDeactivated() override;
};

// Puts the canvas on the same object in camera mode, drawn by the scene's main camera.
class CanvasRenderMode : public Behaviour {
public:
    void OnActivated() override;
};

class UIButton;

// A round button with one short text, such as a pager's arrow; it clicks with the button sound.
UIButton* RoundButton(SceneObject& parent, const char* name, Vec2 position, const char* text, Rgba color);

}  // namespace sq
