// The "no way to win" notice.
#include "content/lost_notice.h"

#include <vector>

#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "core/undo/play_undo.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

using namespace lost_notice_names;

// Watches the board during play and shows a card once the position is proven lost. Each frame
// compares the undo's counters and the player with those last checked; after a change, and once
// the grid is still, CheckNow decides and the answer is kept in lost_. That flag and a timer alone
// decide whether the card is active while playing. AddLostNotice builds the card hidden and ties
// its buttons to the HUD's.
bool LostNotice::shown() const {
    SceneObject* o = notice.Get();
    return o && o->activeSelf();
}

// One moving entity is enough to say no, and so is a missing grid, so the check waits for a
// settled board.
bool LostNotice::Idle() const {
    const Game* g = game.Get();
    LevelGrid* grid = g ? g->grid.Get() : nullptr;
    if (!grid) return false;
    bool idle = true;
    grid->EnumerateEntities([&](GridEntity& e) {
        if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
    });
    return idle;
}

// Builds the check for a new board from the grid itself (whatever level file or import it came from), then asks
// it about the jellies' cells.
bool LostNotice::CheckNow() {
    // Neither pointer is tested here: EachFrame calls this only after finding the game, its grid
    // and a player.
    Game* g = game.Get();
    LevelGrid* grid = g->grid.Get();
    // The check is kept from step to step and rebuilt only when the player object differs; board_
    // is compared as an address, never read through.
    if (board_ != g->player() || !check_) {
        board_ = g->player();
        Level floor;
        grid->EnumerateTiles([&](GridTile& t) { floor.entities.push_back({{t.X, t.Y}, t.type}); });
        grid->EnumerateEntities([&](GridEntity& e) { floor.entities.push_back({e.cell(), e.type}); });
        check_ = std::make_unique<LostPositionCheck>(floor);
    }
    Int2 player{};
    obstacles_.clear();
    grid->EnumerateEntities([&](GridEntity& e) {
        if (e.type == LevelEntityType::Player) player = e.cell();
        else if (e.type == LevelEntityType::Obstacle) obstacles_.push_back(e.cell());
    });
    return check_->IsLost(player, obstacles_);
}

void LostNotice::EachFrame() {
    Game* g = game.Get();
    PlayUndo* u = undo.Get();
    SceneObject* card = notice.Get();
    if (!card) return;
    const bool playing = g && u && g->player() && g->grid && g->phase() == Game::Phase::Playing;
    if (!playing) {
        if (card->activeSelf()) card->SetActive(false);
        lost_ = false;
        return;
    }
    // The counters start at size_t(-1), so a fresh board is checked before its first step; the
    // player comparison catches a new board whose counts are the same. Seen values are stored only
    // once Idle agrees, so a step noticed in mid-move stays pending.
    if ((u->Moves() != seenMoves_ || u->Pushes() != seenPushes_ || board_ != g->player()) && Idle()) {
        seenMoves_ = u->Moves();
        seenPushes_ = u->Pushes();
        const bool was = lost_;
        lost_ = CheckNow();
        // Only the change to lost restarts the timer: another step within a lost position leaves
        // the card up instead of hiding it for the delay again.
        if (lost_ && !was) {
            lostFor_ = 0;
            Log::Info("No way to win from here");
        }
    }
    // The detecting frame counts too: with 0.1 s frames and a delay of 0.35, the card appears on
    // the fourth.
    if (lost_) lostFor_ += engine().realDeltaTime();
    const bool show = lost_ && lostFor_ >= delay;
    if (card->activeSelf() != show) card->SetActive(show);
}

LostNotice* AddLostNotice(SceneObject& parent, Game& game, PlayUndo& undo, UIButton* undoButton, UIButton* retryButton) {
    Engine& e = parent.engine();
    e.BeginBatch();
    const Rgba ink = Rgba::FromHex(0x5b3a6b);
    // Above the undo, hint and redo row; the card itself takes taps only on its buttons, so swipes pass by it.
    UIRect* holder = UIBuild::Rect(parent, kNotice, {0.5f, 0}, {0, 300}, {900, 170});
    UIImage* card = UIBuild::Panel(holder->object(), "Card", {0.5f, 0.5f}, {0, 0}, {900, 170},
                                   Rgba::FromHex(0xfff6f8, 0.96f));
    card->raycastTarget = false;
    UILabel* text = UIBuild::Label(holder->object(), "Text", {0, 0.5f}, {40, 0}, {420, 140}, kText, 44, ink);
    text->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Middle);
    text->SetBestFit(true, 30, 44);
    UIButton* undoHere = UIBuild::Button(holder->object(), kUndoButton, {1, 0.5f}, {-230, 0}, {180, 110}, "UNDO",
                                         Rgba::FromHex(0xff7aa8));
    UIButton* retryHere = UIBuild::Button(holder->object(), kRetryButton, {1, 0.5f}, {-30, 0}, {180, 110}, "RETRY",
                                          Rgba::FromHex(0x8e6bd8));
    for (UIButton* b : {undoHere, retryHere}) b->object().AddBehaviour<ButtonSound>();
    // The lambdas outlive this call, so they hold handles by value and look the button up at each
    // press; if it is gone, the press does nothing.
    Handle<UIButton> undoRef(undoButton), retryRef(retryButton);
    undoHere->onClick.AddDesigner(std::function<void()>([undoRef] {
                                      if (UIButton* b = undoRef.Get()) b->Press();
                                  }),
                                  undoHere);
    retryHere->onClick.AddDesigner(std::function<void()>([retryRef] {
                                       if (UIButton* b = retryRef.Get()) b->Press();
                                   }),
                                   retryHere);
    holder->object().SetActive(false);
    // On the parent, which stays active while the card comes and goes.
    auto* notice = parent.AddBehaviour<LostNotice>();
    notice->game = Handle<Game>(&game);
    notice->undo = Handle<PlayUndo>(&undo);
    notice->notice = Handle<SceneObject>(&holder->object());
    e.EndBatch();
    return notice;
}

}  // namespace sq
