// Level select cells, the final entry and the end-of-game note.
#include "ui/screens/missions_list.h"

#include <algorithm>
#include <cmath>

#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_rect.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"
#include "ui/scene_manager.h"

namespace sq {
namespace {

// Makes o the last child of parent (the scene graph keeps children in the order they were added).
void MoveToEnd(SceneObject& o, SceneObject& parent) {
    // Already last: no reparenting and no new layout pass.
    if (!parent.children().empty() && parent.children().back() == &o) return;
    // Leaving for the grandparent first makes the next call a fresh add, which puts o at the end.
    o.SetParent(parent.parent());
    o.SetParent(&parent);
    MarkUILayoutDirty();
}

}  // namespace

void MissionSlot::Setup(int32_t index, bool active, bool completed, std::function<void(int32_t)> onClicked) {
    levelIndex = index;
    if (UILabel* t = textNumber.Get()) {
        t->SetText(Log::Format("{0}", {std::to_string(index + 1)}));
        t->object().SetActive(active);
    }
    if (UIButton* b = button.Get()) {
        b->interactable = active;
        // BuildCells and InitCollection call Setup once on each fresh cell, so listeners do not
        // pile up. The click reads levelIndex as it stands then.
        b->onClick.Add([this, onClicked] {
            if (onClicked) onClicked(levelIndex);
        }, this);
    }
    if (UIImage* image = bg.Get()) image->SetSprite(active ? spriteActive : spriteInactive);
    // Callers pass completed as true for the current level, not for each one won. In the level
    // set, with the furthest level at index 4, cells 0 to 3 show the frame, cell 4 the marker, and
    // cells from 5 on the lock.
    if (UIImage* frame = bgFrame.Get()) frame->object().SetActive(active && !completed);
    if (SceneObject* lock = lockIcon.Get()) lock->SetActive(!active);
    if (SceneObject* marker = currentMarker.Get()) marker->SetActive(active && completed);
    Log::Debug(Log::Format("Level: {0}; active: {1}; completed: {2}",
                          {std::to_string(index), active ? "True" : "False", completed ? "True" : "False"}));
}

void MissionsList::Init() {
    // Lifts the click guard set by OnLevelClicked, so a reopened list takes clicks again.
    loading_ = false;
    if (UILabel* t = titleLabel.Get()) t->SetText(collection ? collection->title : title);
    Levels* levels = Levels::Instance();
    const LevelSet* set = levels ? levels->levels.get() : nullptr;
    // Chapters are pages of the shipped set; another collection shows all its levels at once.
    const bool chapters = !collection && set && !set->chapters.empty();
    if (UIPager* pager = chapterPager.Get()) pager->object().SetActive(chapters);
    if (!chapters) {
        if (UILabel* status = chapterStatus.Get()) status->SetText(PICK_TEXT);
        // -1 means no chapter pages, which turns NextChapter and PreviousChapter into no-ops.
        chapter = -1;
        if (collection) InitCollection();
        else BuildCells(0, levels ? levels->LevelCount() : 0, false);
        return;
    }
    // Opens at the chapter holding the stored level index; a negative result falls back to the
    // first page.
    const int32_t open = std::max(0, set->ChapterOf(Levels::LevelIndex()));
    chapter = -1;  // the first page of an Init is not a page turn
    if (UIPager* pager = chapterPager.Get()) {
        std::vector<std::string> names;
        for (const Chapter& c : set->chapters) names.push_back(c.name);
        pager->Setup(names, open, [this](int32_t c) { ShowChapter(c); });
    } else {
        ShowChapter(open);
    }
}

void MissionsList::ShowChapter(int32_t c) {
    Levels* levels = Levels::Instance();
    const LevelSet* set = levels ? levels->levels.get() : nullptr;
    if (!set || set->chapters.empty()) return;
    // Init sets chapter to -1, so 0 or more means a page was already up and its cells can be
    // dropped.
    const bool turningPage = chapter >= 0;
    chapter = std::clamp(c, 0, int32_t(set->chapters.size()) - 1);
    // A swipe changes the chapter without going through the pager, which then has to follow; if it
    // already has this page selected, it is left alone.
    if (UIPager* pager = chapterPager.Get(); pager && pager->selected != chapter) pager->SetValue(chapter, false);
    if (UILabel* status = chapterStatus.Get()) status->SetText(ChapterStatusText(chapter));
    const Chapter& ch = set->chapters[size_t(chapter)];
    BuildCells(ch.first, ch.first + ch.count, turningPage);
}

void MissionsList::NextChapter() {
    // ShowChapter clamps, so on the last of three chapters the request for 3 becomes 2 and the
    // same page is rebuilt.
    if (chapter >= 0) ShowChapter(chapter + 1);
}

void MissionsList::PreviousChapter() {
    if (chapter > 0) ShowChapter(chapter - 1);
}

std::string MissionsList::ChapterStatusText(int32_t c) const {
    Levels* levels = Levels::Instance();
    const LevelSet* set = levels ? levels->levels.get() : nullptr;
    if (!set || c < 0 || c >= int32_t(set->chapters.size())) return {};
    const Chapter& ch = set->chapters[size_t(c)];
    const int32_t last = Levels::LastLevelIndex();
    if (ch.first > last) return "Locked: finish " + set->chapters[size_t(c - 1)].name + " first";
    // Levels before the furthest one count as solved. With first 20 and count 20, a last of 27
    // gives 7 / 20, and a last of 45 is clamped to 20 / 20.
    const int32_t solved = std::clamp(last - ch.first, 0, ch.count);
    return std::to_string(solved) + " / " + std::to_string(ch.count) + " solved";
}

// Builds the cells for indexes from up to, but not including, to, cut to the levels that exist: 40
// to 60 in a set of 50 gives cells 40 to 49.
void MissionsList::BuildCells(int32_t from, int32_t to, bool turningPage) {
    SceneObject* container = slotsTransform.Get();
    // Turning a page drops the cells of the page before, so paging does not grow the tree; a new Init keeps
    // the old cells, switched off with everything else there.
    if (turningPage)
        for (const Handle<MissionSlot>& h : slots)
            if (MissionSlot* s = h.Get()) {
                // Switched off first, so the cell is inactive whenever the destruction takes
                // effect.
                s->object().SetActive(false);
                s->object().Destroy();
            }
    if (container)
        for (SceneObject* child : container->children()) child->SetActive(false);
    // The final entry need not be a child of the container, so it is switched off separately.
    if (SceneObject* f = finalItem.Get()) f->SetActive(false);
    // Must follow the loop above, which finds the old page's cells through this list.
    slots.clear();
    Levels* levels = Levels::Instance();
    const int32_t n = levels ? levels->LevelCount() : 0;
    const int32_t last = Levels::LastLevelIndex();
    if (container && slotTemplate) {
        for (int32_t i = std::max(0, from); i < std::min(n, to); ++i) {
            SceneObject* cell = engine().Instantiate(slotTemplate, container);
            MissionSlot* slot = cell ? cell->GetBehaviour<MissionSlot>() : nullptr;
            if (!slot) continue;
            if (!cellNamePrefix.empty()) cell->SetName(cellNamePrefix + std::to_string(i + 1));
            slots.emplace_back(slot);
            // Levels up to and including the furthest one can be clicked; that one is passed as
            // completed and gets the marker.
            slot->Setup(i, i <= last, i == last, [this](int32_t idx) { OnLevelClicked(idx); });
        }
    }
    // The final entry closes the set: after the last level's cell.
    if (levels && levels->DidFinishAllLevels() && to >= n)
        if (SceneObject* f = finalItem.Get()) {
            // Needs a range that reaches the end of the set, so with chapters it shows on the last
            // page only.
            f->SetActive(true);
            // The new cells were added behind it, so it has to move to the end after each build.
            if (container) MoveToEnd(*f, *container);
        }
    // The count includes the final entry when it is showing: 20 cells and the entry report 21.
    if (onCellsBuilt) onCellsBuilt(int32_t(slots.size()) + (finalItem && finalItem->activeSelf() ? 1 : 0));
}

// Cells carry the collection's own indexes, from 0 to count - 1, and the final entry stays off.
// Old cells are switched off, not destroyed.
void MissionsList::InitCollection() {
    SceneObject* container = slotsTransform.Get();
    if (container)
        for (SceneObject* child : container->children()) child->SetActive(false);
    if (SceneObject* f = finalItem.Get()) f->SetActive(false);
    slots.clear();
    if (container && slotTemplate)
        for (int32_t i = 0; i < collection->count; ++i) {
            SceneObject* cell = engine().Instantiate(slotTemplate, container);
            MissionSlot* slot = cell ? cell->GetBehaviour<MissionSlot>() : nullptr;
            if (!slot) continue;
            slots.emplace_back(slot);
            // This also shows the frame on each cell but the current one; the lines below then set
            // it from solved, or hide it when no solved function is given.
            slot->Setup(i, true, i == collection->current, [this](int32_t idx) { OnLevelClicked(idx); });
            // Every level is open, so the frame says which are won rather than which lie behind the furthest.
            if (UIImage* frame = slot->bgFrame.Get())
                frame->object().SetActive(collection->solved && collection->solved(i));
        }
    if (onCellsBuilt) onCellsBuilt(int32_t(slots.size()));
}

void MissionsList::OnLevelClicked(int32_t idx) {
    // A second click while the first one's scene loads would store another level and load twice.
    if (loading_) return;
    // Only Init clears this, so the list ignores further clicks until it is set up again.
    loading_ = true;
    if (collection) {
        // The index belongs to the collection, so the stored level index is left alone and play
        // does the rest.
        if (collection->play) collection->play(idx);
        return;
    }
    // Stored before a load starts, because the load calls carry only the scene's index, not the
    // level's.
    Levels::SetLevelIndex(idx);
    if (loadScene) loadScene(Game::kPlayScene);
    else if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
    else engine().LoadScene(Game::kPlayScene);
}

void ChapterSwipe::OnDragEnd(const PointerEventData& e) {
    MissionsList* l = list.Get();
    const float dx = e.position.x - e.pressPosition.x, dy = e.position.y - e.pressPosition.y;
    // The drag must be long enough and clearly sideways. With dx 120, a dy of 90 is refused, as
    // 1.5 x 90 = 135, while a dy of 70 needs only 105 and passes if minTravel allows.
    if (!l || std::abs(dx) < minTravel || std::abs(dx) < 1.5f * std::abs(dy)) return;
    // Dragging to the left brings in the next chapter, as if pulling the page across.
    if (dx < 0) l->NextChapter();
    else l->PreviousChapter();
}

void MissionsList::OnHintClicked() {
    PanelManager* panels = PanelManager::Instance();
    SceneObject* box = panels ? panels->findPanel(PanelManager::kPanelMessage) : nullptr;
    // findPanel fetches the box without showing it. Going through showPanel would make the box the
    // manager's open panel in place of the level select, which ShowNoManager leaves open beneath.
    if (PanelMessage* message = box ? box->GetBehaviour<PanelMessage>() : nullptr) message->ShowNoManager(END_OF_GAME_TEXT);
}

}  // namespace sq
