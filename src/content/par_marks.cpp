// Par marks.
#include "content/par_marks.h"

#include <algorithm>

#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/screens_looks.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/rules/lurd.h"
#include "core/undo/play_undo.h"
#include "platform/engine/engine.h"
#include "progress/best_results.h"
#include "progress/daily_results.h"
#include "ui/screens/missions_list.h"

namespace sq {
namespace {

// An imported level's par is the length of the solution its file gave (the file's own claim; 0 without one).
int32_t ImportedParOf(int32_t levelIndex) {
    std::shared_ptr<const LevelSet> set = ImportedLevels::PlayingSet();
    if (!set || levelIndex < 0 || levelIndex >= int32_t(set->levels.size())) return 0;
    LurdParseResult steps = ParseLurd(set->levels[size_t(levelIndex)].solution);
    return steps.ok() ? int32_t(steps.steps.size()) : 0;
}

// 0 stands for an unknown par: StarsFor then grants three stars to a won level, while ResultLine
// leaves out both the par and its star.
int32_t ParOf(int32_t levelIndex, bool imported = false) {
    if (imported) return ImportedParOf(levelIndex);
    Levels* levels = Levels::Instance();
    if (!levels || levelIndex < 0 || levelIndex >= levels->LevelCount()) return 0;
    return levels->GetLevelByIndex(levelIndex).par;
}

// Shows the stars of the cell's level; checked again whenever the cell is set up anew.
class ParMark : public Behaviour {
public:
    Handle<MissionSlot> slot;
    Handle<SceneObject> row;
    Handle<UIImage> stars[3];

    // Forgetting the shown level makes the next frame read the results again, so a better result
    // shows on a cell whose level index has not changed.
    void OnActivated() override { shownFor_ = -1; }
    void EachFrame() override {
        MissionSlot* s = slot.Get();
        SceneObject* o = row.Get();
        // The stored results are looked up only when the cell's level index differs from the last
        // one shown, so a cell given another level is updated without a lookup each frame.
        if (!s || !o || s->levelIndex == shownFor_) return;
        shownFor_ = s->levelIndex;
        // A collection's cells read that collection's results.
        const MissionsList* list = engine().FindActive<MissionsList>();
        const int32_t n = StarsOfLevel(shownFor_, list && list->collection);
        // A won level earns at least one star, so the row is hidden exactly when there is no
        // stored win.
        o->SetActive(n > 0);
        for (int i = 0; i < 3; ++i)
            if (UIImage* star = stars[i].Get()) star->color = i < n ? screens::kGold : Rgba{1, 1, 1, 0.55f};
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
        const Game* game = Game::Find();
        const PlayUndo* undo = e.FindActive<PlayUndo>();
        if (const Level* daily = DailyPlay::CurrentLevel()) {
            ShowDaily(*l, undo, daily->par);
            return;
        }
        const bool imported = ImportedLevels::Playing();
        // PlayExtras::OnWon has already moved the collection on, so the level just won comes from
        // WonIndex, not from the current index; a negative value is raised to 0.
        const int32_t index = imported ? std::max(0, ImportedLevels::WonIndex()) : game ? game->levelIndex() : 0;
        const int32_t par = ParOf(index, imported);
        const BestResult best = BestResults::Get(index, imported);
        std::string text;
        if (undo) text = std::to_string(undo->Moves()) + " MOVES";
        if (best.known) text += (text.empty() ? "" : "   ") + std::string("BEST ") + std::to_string(best.moves);
        if (par > 0) text += (text.empty() ? "" : "   ") + std::string("PAR ") + std::to_string(par);
        l->SetText(text);
        // Unlike StarsFor, this star needs a known par, and it judges this win's moves, not the
        // best result.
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
        // Without glyphs there is no line end to follow; placed_ stays false, so the next frame
        // tries again.
        if (l->glyphQuads().empty()) return;
        float right = -1e9f;
        for (const UILabel::GlyphQuad& q : l->glyphQuads()) right = std::max(right, q.rect.max.x);
        // Glyph positions are taken from the box's left edge. For a box 760 wide centred at 0,
        // left is -380; a line ending at 500 puts a 64-wide star at -380 + 500 + 16 + 32 = 168, a
        // gap of 16 after the text.
        const float left = box->anchoredPosition().x - box->sizeDelta().x * 0.5f;
        mark->SetAnchoredPosition({left + right + 16 + mark->sizeDelta().x * 0.5f, box->anchoredPosition().y});
        placed_ = true;
    }

private:
    // This win against the par, the date's best when it was better, and the streak it keeps.
    void ShowDaily(UILabel& l, const PlayUndo* undo, int32_t par) {
        const CalendarDate date = DailyPlay::PlayingDate();
        const DailyResult best = DailyResults::Get(date);
        const int32_t moves = undo ? int32_t(undo->Moves()) : 0;
        std::string text = std::to_string(moves) + " MOVES";
        if (best.won && best.moves < moves) text += "   BEST " + std::to_string(best.moves);
        text += "   PAR " + std::to_string(par);
        if (const int32_t streak = DailyResults::ShownStreak(date); streak > 0)
            text += "   STREAK " + std::to_string(streak);
        l.SetText(text);
        // The undo test matters here: without a PlayUndo moves is 0, which would otherwise pass as
        // under par.
        if (SceneObject* s = star.Get()) s->SetActive(undo && par > 0 && moves <= par);
        placed_ = false;
    }

    bool placed_ = false;
};

}  // namespace

int32_t StarsFor(bool won, int32_t bestMoves, int32_t par) {
    if (!won) return 0;
    if (par <= 0 || bestMoves <= par) return 3;
    // The slack is a quarter of the par, rounded down, but at least 2: par 10 gives two stars up
    // to 12 moves and one from 13, par 20 gives two up to 25.
    return bestMoves <= par + std::max(2, par / 4) ? 2 : 1;
}

int32_t StarsOfLevel(int32_t levelIndex, bool imported) {
    const BestResult best = BestResults::Get(levelIndex, imported);
    return StarsFor(best.known, best.moves, ParOf(levelIndex, imported));
}

void AddParMark(SceneObject& cell) {
    // In the bottom band of the cell, scaled with it, so the stars never cover the number or the next cell.
    UIRect* band = UIBuild::Rect(cell, "Par", {0.5f, 0}, {0, 0}, {0, 0});
    // With zero size delta the band is exactly its anchored share of the cell, 12% to 88% across
    // and 6% to 30% up, whatever the cell's size.
    band->SetAnchors({0.12f, 0.06f}, {0.88f, 0.3f});
    band->SetSizeDelta({0, 0});
    // ParMark sits on the cell, not on the band, because it hides the band and must keep running
    // to show it again.
    auto* mark = cell.AddBehaviour<ParMark>();
    for (int i = 0; i < 3; ++i) {
        UIImage* star = UIBuild::Image(band->object(), "Star", {0.5f, 0.5f}, {0, 0}, {0, 0}, screens::kGold);
        UIRect* r = star->GetBehaviour<UIRect>();
        r->SetAnchors({i / 3.0f, 0}, {(i + 1) / 3.0f, 1});
        r->SetSizeDelta({0, 0});
        star->SetSprite(screens::StarSprite());
        star->preserveAspect = true;
        star->raycastTarget = false;
        mark->stars[i] = Handle<UIImage>(star);
    }
    band->object().SetActive(false);
    mark->slot = Handle<MissionSlot>(cell.GetBehaviour<MissionSlot>());
    mark->row = Handle<SceneObject>(&band->object());
}

void AddResultLine(SceneObject& card) {
    UILabel* label = UIBuild::Label(card, "Result", {0.5f, 1}, {0, -284}, {760, 64}, "", 44, screens::kInkSoft);
    label->SetBestFit(true, 24, 44);
    // The position is provisional: ResultLine moves the star to the end of the text. It shares the
    // label's anchor, so the label's anchored coordinates can be reused for it.
    UIImage* star = UIBuild::Image(card, "ResultPar", {0.5f, 1}, {-410, -284}, {64, 64}, screens::kGold);
    star->SetSprite(screens::StarSprite());
    star->raycastTarget = false;
    star->object().SetActive(false);
    auto* line = label->object().AddBehaviour<ResultLine>();
    line->label = Handle<UILabel>(label);
    line->star = Handle<SceneObject>(&star->object());
}

}  // namespace sq
