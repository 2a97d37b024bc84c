// The level select "Panel-Levels": one cell per level, clickable up to the highest reached level, framed below
// it, locked above it; after the last level a final entry whose button shows the end-of-game note. A set with
// chapters shows one chapter at a time: its name on the pager, its solved count, or, while locked, what opens it.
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
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_label.h"
#include "ui/widgets/ui_pager.h"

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
    static constexpr const char* PICK_TEXT = "Pick a puzzle";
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
    // Chapters: the pager steps through their names; the status line shows the chapter's progress or its lock.
    // A set without chapters shows every level at once, the pager hidden and the status line PICK_TEXT.
    Handle<UIPager> chapterPager;
    Handle<UILabel> chapterStatus;
    // Each cell is named this and its level number (from 1), so focus and logs say which; empty: unnamed.
    std::string cellNamePrefix;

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
    int32_t chapter = -1;  // the chapter shown, -1 for a set without chapters

    // Opens on the chapter of the level to play next.
    void Init();
    // Shows chapter c's cells (clamped to the chapters); nothing for a set without chapters.
    void ShowChapter(int32_t c);
    void NextChapter();
    void PreviousChapter();
    // The status line's text for a chapter: "12 / 25 solved", or the lock while the level before is unsolved.
    std::string ChapterStatusText(int32_t c) const;
    void OnLevelClicked(int32_t idx);
    void OnHintClicked();

private:
    void BuildCells(int32_t from, int32_t to, bool turningPage);
    void InitCollection();

    bool loading_ = false;  // a cell was clicked; the scene is on its way
};

// A sideways swipe over the cells turns the chapter page: toward the left, the next chapter.
class ChapterSwipe : public Behaviour, public DragHandler {
public:
    Handle<MissionsList> list;
    float minTravel = 90;  // pixels across, and more across than down

    void OnDragEnd(const PointerEventData& e) override;
};

}  // namespace sq
