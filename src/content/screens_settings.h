// The settings screen as the scenes lay it out: "Panel-Settings" with its three toggles, and the menu's opener.
#pragma once
#include "platform/base/math.h"

namespace sq {

class PanelSettings;
class SceneObject;
class UIButton;

namespace settings_screen {
inline constexpr const char* kCloseButton = "Button-SettingsClose";
inline constexpr const char* kToggleSound = "Toggle-Sound";
inline constexpr const char* kToggleMusic = "Toggle-Music";
inline constexpr const char* kToggleVibration = "Toggle-Vibration";
inline constexpr const char* kPin = "Pin";
inline constexpr float kPinTravel = 48;   // the pin's x either side of the toggle's centre
inline constexpr float kPinSpeed = 600;   // UI units per second: a full slide in 0.16 s
}  // namespace settings_screen

// Under a canvas whose PanelManager (on the canvas, or found in the scene) takes it: "Panel-Settings", inactive.
// The toggles start out as the settings record stands, so the first opening switches nothing.
PanelSettings* BuildSettingsPanel(SceneObject& canvas);

// The play HUD's settings button: a square gear button named "Button-Settings", unwired (the HUD toggles the panel).
UIButton* BuildHudSettingsButton(SceneObject& hud, Vec2 anchor, Vec2 position);

// The menu's round opener at the bottom right (named "Button-Settings", like the play scene's); it opens
// "Panel-Settings". Build it before the panels so that an open panel covers it.
UIButton* BuildSettingsOpener(SceneObject& canvas);

}  // namespace sq
