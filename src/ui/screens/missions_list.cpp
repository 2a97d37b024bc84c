// Level select cells, the final entry and the end-of-game note.
#include "ui/screens/missions_list.h"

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
    if (!parent.children().empty() && parent.children().back() == &o) return;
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
        b->onClick.Add([this, onClicked] {
            if (onClicked) onClicked(levelIndex);
        }, this);
    }
    if (UIImage* image = bg.Get()) image->SetSprite(active ? spriteActive : spriteInactive);
    if (UIImage* frame = bgFrame.Get()) frame->object().SetActive(active && !completed);
    if (SceneObject* lock = lockIcon.Get()) lock->SetActive(!active);
    if (SceneObject* marker = currentMarker.Get()) marker->SetActive(active && completed);
    Log::Debug(Log::Format("Level: {0}; active: {1}; completed: {2}",
                          {std::to_string(index), active ? "True" : "False", completed ? "True" : "False"}));
}

void MissionsList::Init() {
    loading_ = false;
    if (UILabel* t = titleLabel.Get()) t->SetText(collection ? collection->title : title);
    if (collection) {
        InitCollection();
        return;
    }
    SceneObject* container = slotsTransform.Get();
    if (container)
        for (SceneObject* child : container->children()) child->SetActive(false);
    if (SceneObject* f = finalItem.Get()) f->SetActive(false);
    slots.clear();
    Levels* levels = Levels::Instance();
    const int32_t n = levels ? levels->LevelCount() : 0;
    const int32_t last = Levels::LastLevelIndex();
    if (container && slotTemplate) {
        for (int32_t i = 0; i < n; ++i) {
            SceneObject* cell = engine().Instantiate(slotTemplate, container);
            MissionSlot* slot = cell ? cell->GetBehaviour<MissionSlot>() : nullptr;
            if (!slot) continue;
            slots.emplace_back(slot);
            slot->Setup(i, i <= last, i == last, [this](int32_t idx) { OnLevelClicked(idx); });
        }
    }
    if (levels && levels->DidFinishAllLevels())
        if (SceneObject* f = finalItem.Get()) {
            f->SetActive(true);
            if (container) MoveToEnd(*f, *container);
        }
    if (onCellsBuilt) onCellsBuilt(int32_t(slots.size()) + (finalItem && finalItem->activeSelf() ? 1 : 0));
}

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
    loading_ = true;
    if (collection) {
        if (collection->play) collection->play(idx);
        return;
    }
    Levels::SetLevelIndex(idx);
    if (loadScene) loadScene(Game::kPlayScene);
    else if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
    else engine().LoadScene(Game::kPlayScene);
}

void MissionsList::OnHintClicked() {
    PanelManager* panels = PanelManager::Instance();
    SceneObject* box = panels ? panels->findPanel(PanelManager::kPanelMessage) : nullptr;
    if (PanelMessage* message = box ? box->GetBehaviour<PanelMessage>() : nullptr) message->ShowNoManager(END_OF_GAME_TEXT);
}

}  // namespace sq
