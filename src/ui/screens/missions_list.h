// The level select "Panel-Levels": one cell per level, clickable up to the highest reached level, framed below
// it, locked above it; after the last level a final entry whose button shows the end-of-game note.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"

namespace sq {

class MissionSlot : public Behaviour {
public:
    // Designer-set.
    Handle<UIButton> button;
    Handle<UILabel> textNumber;
    Handle<UIImage> bg;
    Handle<UIImage> bgFrame;
    const Sprite* spriteActive = nullptr;
    const Sprite* spriteInactive = nullptr;
    // Extra looks of ours, shown on top: the lock of a locked cell, the marker of the level to play next.
    Handle<SceneObject> lockIcon;
    Handle<SceneObject> currentMarker;
    int32_t levelIndex = 0;

    void Setup(int32_t index, bool active, bool completed, std::function<void(int32_t)> onClicked);
};

class MissionsList : public Behaviour {
public:
    static constexpr const char* END_OF_GAME_TEXT =
        "Congratulations on finishing all the puzzles.\nMore levels willl come soon.\nCheers!";

    // Designer-set.
    Handle<SceneObject> slotsTransform;
    ObjectTemplate slotTemplate;
    Handle<SceneObject> finalItem;
    // Where a click goes; null: the faded transition to the play scene.
    std::function<void(int32_t buildIndex)> loadScene;
    // Told the number of cells after each Init, with the final entry counted when shown (the layout's hook).
    std::function<void(int32_t cells)> onCellsBuilt;

    // Another collection than the level set, shown instead of it: every level open, the one to play next marked,
    // a click handed to play. Set before Init; empty: the level set.
    struct Collection {
        std::string title;
        int32_t count = 0;
        int32_t current = 0;
        std::function<void(int32_t index)> play;
        std::function<bool(int32_t index)> solved;  // framed as won
    };
    std::optional<Collection> collection;
    // The card's title: the collection's, or this for the level set.
    Handle<UILabel> titleLabel;
    std::string title = "Levels";

    std::vector<Handle<MissionSlot>> slots;

    void Init();
    void OnLevelClicked(int32_t idx);
    void OnHintClicked();

private:
    void InitCollection();

    bool loading_ = false;  // a cell was clicked; the scene is on its way
};

}  // namespace sq
