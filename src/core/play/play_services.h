// The play controller's reach outside the puzzle core: skins, the camera rig, scene changes, panels, sound and the
// HUD. The play scene's wiring fills these; a hook left empty is skipped, as a missing scene reference would be.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/play/board_framing.h"
#include "platform/base/math.h"
#include "platform/engine/object_template.h"

namespace sq {

class SceneObject;
struct Level;

// The part of the selected tile skin a level start uses.
struct TileSkinLook {
    Rgba backgroundColor{1, 1, 1, 1};
    Rgba lightColor{1, 1, 1, 1};
    const ObjectTemplate* playerTemplate = nullptr;
    const ObjectTemplate* obstacleTemplate = nullptr;
    const ObjectTemplate* tileTemplate = nullptr;
    const ObjectTemplate* goalTemplate = nullptr;
};

// The virtual camera that frames and follows the board, with its optional framing component.
class CameraRig {
public:
    virtual ~CameraRig() = default;
    virtual float fieldOfView() const = 0;  // vertical, degrees
    virtual Vec3 forward() const = 0;
    virtual Vec3 position() const = 0;
    virtual void SetPosition(Vec3 world) = 0;
    virtual void Follow(SceneObject* target) = 0;  // null stops following
    virtual bool hasFraming() const = 0;
    virtual void SetCameraDistance(float distance) = 0;
    // The screen the rig's camera draws on and the part of it the HUD leaves to the board; unknown by default,
    // and then the board is placed from its diagonal alone and followed.
    virtual BoardScreen screen() const { return {}; }
};

struct PlayServices {
    std::function<TileSkinLook()> activeTileSkin;
    // Main camera background and the background quad's "_BaseColor" take backgroundColor; the ambient light
    // takes lightColor.
    std::function<void(Rgba background, Rgba light)> applySkinColours;
    std::function<void(int32_t buildIndex)> loadScene;  // through the faded transition
    std::function<void(std::string_view panelName)> showPanel;
    std::function<void()> playOutroSound;
    std::function<void(bool)> setHudInteractable;
    // A level to play instead of the level set's current one (a player's imported level), or null.
    std::function<const Level*()> levelOverride;
    // The index that level is known by (shown, logged and reported), when not the level set's current one.
    std::function<std::optional<int32_t>()> levelIndexOverride;
    // Where that level comes from, for the level events (GameEvents::levelSet); empty: the level set's own.
    std::function<std::string()> levelSet;
};

}  // namespace sq
