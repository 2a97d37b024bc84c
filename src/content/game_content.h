// The designer's wiring: the menu scene (build index 0), the play scene (build index 1), the managers' templates,
// and the jelly and tile templates of every tile skin.
#pragma once
#include <memory>
#include <string>

#include "core/level/level.h"

namespace sq {

class Engine;

struct GameContentOptions {
    std::string levelsFile;  // empty: assets/levels/levels.json; our format or a standard text collection
    // The first-level tutorial's script is written for the shipped first level; another file's first board may
    // not suit it, so it runs there only when asked (tests that bring a board made for it).
    bool tutorialOnAnyLevels = false;
};

// Registers scenes and templates; loads nothing on the GPU. Call once per engine, before loading a scene.
void RegisterGameContent(Engine& engine, const GameContentOptions& options = {});
// The same with a level set already loaded, which takes the place of options.levelsFile.
void RegisterGameContent(Engine& engine, const GameContentOptions& options, std::shared_ptr<const LevelSet> levels);

// Scene object names the tests and the attract mode look for.
namespace content_names {
inline constexpr const char* kPlayButton = "Button-Play";
inline constexpr const char* kRestartButton = "Button-Restart";
inline constexpr const char* kMenuButton = "Button-Menu";
inline constexpr const char* kSettingsButton = "Button-Settings";
inline constexpr const char* kContinueButton = "Button-Continue";
inline constexpr const char* kSwipeArea = "SwipeArea";
inline constexpr const char* kPanelSettings = "Panel-Settings";
}  // namespace content_names

}  // namespace sq
