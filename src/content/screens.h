// The screens as the game's scenes lay them out: the level select, the message box and the balance in the menu;
// the level-completed and level-failed panels in play; the placeholder video over both.
#pragma once

namespace sq {

class Engine;
class SceneObject;
class PanelLevelCompleted;
class PanelLevelFailed;
class PanelTemplate;
class MissionsList;
class RewardedVideoView;

// Object names the tests and the attract mode look for.
namespace screen_names {
inline constexpr const char* kBalance = "Balance";
inline constexpr const char* kCompletedMenuButton = "Button-CompletedMenu";
inline constexpr const char* kDoubleButton = "Button-Double";
inline constexpr const char* kUnlockSkinButton = "Button-UnlockSkin";
inline constexpr const char* kLoseSkinButton = "Button-LoseSkin";
inline constexpr const char* kRateButton = "Button-Rate";
inline constexpr const char* kLaterButton = "Button-Later";
inline constexpr const char* kLevelsCloseButton = "Button-LevelsClose";
inline constexpr const char* kFailedRestartButton = "Button-FailedRestart";
inline constexpr const char* kFailedMenuButton = "Button-FailedMenu";
inline constexpr const char* kVideoCloseButton = "Button-VideoClose";
inline constexpr const char* kTemplateCloseButton = "Button-TemplateClose";
inline constexpr const char* kFinalItem = "Level-Final";
inline constexpr const char* kSlotTemplate = "MissionSlot";
inline constexpr const char* kCellPrefix = "Level-";  // + the level number, from 1
inline constexpr const char* kChapterPager = "ChapterPager";
inline constexpr const char* kChapterPrev = "Button-ChapterPrev";
inline constexpr const char* kChapterNext = "Button-ChapterNext";
}  // namespace screen_names

// The level-select cell template.
void RegisterScreenTemplates(Engine& engine);

// Under the menu scene's canvas (which carries its PanelManager): "Panel-Levels", "Panel-Message", the balance,
// the play button ("Button-Play", if there) opening the level select, and the video view.
void BuildMenuPanels(SceneObject& canvas);

// Under the play scene's panel canvas: "Panel-LevelCompleted", "Panel-LevelFailed", "Panel-Message" and the
// video view.
void BuildPlayPanels(SceneObject& canvas);

// The pieces, for the tests; each under parent, inactive, registered with the manager found on the canvas.
PanelLevelCompleted* BuildLevelCompletedPanel(SceneObject& canvas);
PanelLevelFailed* BuildLevelFailedPanel(SceneObject& canvas);
MissionsList* BuildLevelsPanel(SceneObject& canvas);
// "Panel-Template": a screen that does nothing, built only by its test, kept as the model for a new screen.
PanelTemplate* BuildTemplatePanel(SceneObject& canvas);
// Its own canvas at the root of the active scene, over every panel.
RewardedVideoView* BuildVideoView(Engine& engine);

}  // namespace sq
