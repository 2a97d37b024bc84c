// Par marks.
#include "content/par_marks.h"

#include <algorithm>

#include "content/imported_levels.h"
#include "content/screens_looks.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/undo/play_undo.h"
#include "platform/engine/engine.h"
#include "progress/best_results.h"
#include "ui/screens/missions_list.h"

namespace sq {
namespace {

int32_t ParOf(int32_t levelIndex) {
    Levels* levels = Levels::Instance();
    if (!levels || levelIndex < 0 || levelIndex >= levels->LevelCount()) return 0;
    return levels->GetLevelByIndex(levelIndex).par;
}

// Shows its star while the cell's level was won at par; checked again whenever the cell is set up anew.
class ParMark : public Behaviour {
public:
    Handle<MissionSlot> slot;
    Handle<SceneObject> star;

    void OnActivated() override { shownFor_ = -1; }
    void EachFrame() override {
        MissionSlot* s = slot.Get();
        SceneObject* o = star.Get();
        if (!s || !o || s->levelIndex == shownFor_) return;
        shownFor_ = s->levelIndex;
        o->SetActive(BestResults::IsAtPar(shownFor_, ParOf(shownFor_)));
    }

private:
    int32_t shownFor_ = -1;
};

// Fills the line when the completed screen opens.
class ResultLine : public Behaviour {
public:
    Handle<UILabel> label;
    Handle<SceneObject> star;

    void OnActivated() override {
        UILabel* l = label.Get();
        if (!l) return;
        Engine& e = engine();
        const Game* game = Game::Spawned() ? Game::Instance() : nullptr;
        const PlayUndo* undo = e.FindActive<PlayUndo>();
        const bool imported = ImportedLevels::Playing();
        const int32_t index = imported ? ImportedLevels::Index() : game ? game->levelIndex() : 0;
        const int32_t par = imported ? 0 : ParOf(index);
        const BestResult best = BestResults::Get(index, imported);
        std::string text;
        if (undo) text = std::to_string(undo->Moves()) + " MOVES";
        if (best.known) text += (text.empty() ? "" : "   ") + std::string("BEST ") + std::to_string(best.moves);
        if (par > 0) text += (text.empty() ? "" : "   ") + std::string("PAR ") + std::to_string(par);
        l->SetText(text);
        if (SceneObject* s = star.Get()) s->SetActive(undo && par > 0 && int32_t(undo->Moves()) <= par);
        placed_ = false;
    }
    // The star follows the end of the line ("PAR 5" and then the star), once the line is laid out.
    void EachFrame() override {
        UILabel* l = label.Get();
        SceneObject* s = star.Get();
        if (placed_ || !l || !s || !s->activeSelf()) return;
        UIRect* box = l->GetBehaviour<UIRect>();
        UIRect* mark = s->GetBehaviour<UIRect>();
        if (!box || !mark) return;
        l->Layout(box->rect());
        if (l->glyphQuads().empty()) return;
        float right = -1e9f;
        for (const UILabel::GlyphQuad& q : l->glyphQuads()) right = std::max(right, q.rect.max.x);
        const float left = box->anchoredPosition().x - box->sizeDelta().x * 0.5f;
        mark->SetAnchoredPosition({left + right + 16 + mark->sizeDelta().x * 0.5f, box->anchoredPosition().y});
        placed_ = true;
    }

private:
    bool placed_ = false;
};

}  // namespace

void AddParMark(SceneObject& cell) {
    UIImage* star = UIBuild::Image(cell, "Par", {0, 1}, {-10, 10}, {64, 64}, screens::kGold);
    star->SetSprite(screens::StarSprite());
    star->raycastTarget = false;
    star->object().SetActive(false);
    auto* mark = cell.AddBehaviour<ParMark>();
    mark->slot = Handle<MissionSlot>(cell.GetBehaviour<MissionSlot>());
    mark->star = Handle<SceneObject>(&star->object());
}

void AddResultLine(SceneObject& card) {
    UILabel* label = UIBuild::Label(card, "Result", {0.5f, 1}, {0, -284}, {760, 64}, "", 44, screens::kInkSoft);
    label->SetBestFit(true, 24, 44);
    UIImage* star = UIBuild::Image(card, "ResultPar", {0.5f, 1}, {-410, -284}, {64, 64}, screens::kGold);
    star->SetSprite(screens::StarSprite());
    star->raycastTarget = false;
    star->object().SetActive(false);
    auto* line = label->object().AddBehaviour<ResultLine>();
    line->label = Handle<UILabel>(label);
    line->star = Handle<SceneObject>(&star->object());
}

}  // namespace sq
