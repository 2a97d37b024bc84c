// The play HUD's extras laid out: undo, hint and redo buttons, the balance, the move counter, the hint's arrow,
// the toast and the goal marks, wired to the board's tap and the swipes.
#include "content/best_replay.h"
#include "content/daily_play.h"
#include "content/board_tap.h"
#include "content/goal_marks.h"
#include "content/imported_levels.h"
#include "content/lost_notice.h"
#include "content/play_extras.h"
#include "content/play_hud_style.h"
#include "content/screens_looks.h"
#include "core/grid/level_grid.h"
#include "core/input/gesture_recogniser.h"
#include "core/play/game.h"
#include "core/tutorial/tutorial_controller.h"
#include "progress/coins_manager.h"

namespace sq {

using namespace extras_names;

void AddPlayExtras(SceneObject& hud, Game& game, GestureRecogniser& gestures, SceneObject& swipeArea) {
    Engine& e = hud.engine();
    SceneObject* root = e.CreateObject("Extras", &hud);
    UIBuild::Fill(*root, "ExtrasLayer");
    AddGoalMarks(*root, game);  // under the buttons
    auto* undo = root->AddBehaviour<PlayUndo>();
    auto* walker = root->AddBehaviour<TapWalker>();
    auto* extras = root->AddBehaviour<PlayExtras>();
    extras->game = Handle<Game>(&game);
    extras->undo = Handle<PlayUndo>(undo);
    extras->walker = Handle<TapWalker>(walker);
    undo->grid = game.grid;

    auto* tap = swipeArea.AddBehaviour<BoardTap>();
    tap->walker = Handle<TapWalker>(walker);
    tap->grid = game.grid;
    // A swipe takes over from a tap walk.
    for (Callback* list : {&gestures.onSwipeLeft, &gestures.onSwipeRight, &gestures.onSwipeUp, &gestures.onSwipeDown})
        list->Add(walker, &TapWalker::Cancel);

    UIButton* undoButton = play_hud::ExtraButton(*root, kUndoButton, {0, 0}, {150, 110}, "UNDO", play_hud::kButtonColor);
    UIButton* hintButton = UIBuild::Button(*root, kHintButton, {0.5f, 0}, {0, 110}, {270, 120}, "HINT", play_hud::kHintColor);
    hintButton->object().AddBehaviour<ButtonSound>();
    // The price on the button, and the balance it is paid from under the top row.
    if (SceneObject* face = hintButton->object().FindChild("Face")) {
        if (SceneObject* t = face->FindChild("Text")) t->GetBehaviour<UIRect>()->Stretch({14, 10, 92, 4});
        UIImage* coin = UIBuild::Image(*face, "Coin", {1, 0.5f}, {-46, 4}, {46, 46}, {1, 1, 1, 1});
        coin->SetSprite(screens::CoinSprite());
        coin->raycastTarget = false;
        UILabel* price = UIBuild::Label(*face, kHintPrice, {1, 0.5f}, {-12, 4}, {36, 60},
                                        std::to_string(PlayExtras::HINT_PRICE), 44, {1, 1, 1, 1});
        price->raycastTarget = false;
    }
    screens::CoinPill balance = screens::BalancePill(*root, kHudBalance, {0, 1}, {150, -255}, 0.8f);
    balance.object->AddBehaviour<Coins>()->textCoins = screens::LabelSink(balance.label);
    UIButton* redoButton = play_hud::ExtraButton(*root, kRedoButton, {1, 0}, {-150, 110}, "REDO", play_hud::kButtonColor);
    Handle<PlayUndo> undoRef(undo);
    Handle<PlayExtras> extrasRef(extras);
    Handle<TapWalker> walkerRef(walker);
    play_hud::OnClick(undoButton, [undoRef, walkerRef] {
        if (TapWalker* w = walkerRef.Get()) w->Cancel();
        if (PlayUndo* u = undoRef.Get()) u->Undo();
    });
    play_hud::OnClick(redoButton, [undoRef, walkerRef] {
        if (TapWalker* w = walkerRef.Get()) w->Cancel();
        if (PlayUndo* u = undoRef.Get()) u->Redo();
    });
    play_hud::OnClick(hintButton, [extrasRef] {
        if (PlayExtras* x = extrasRef.Get()) x->RequestHint();
    });
    extras->undoButton = Handle<UIButton>(undoButton);
    extras->redoButton = Handle<UIButton>(redoButton);
    extras->hintButton = Handle<UIButton>(hintButton);

    UILabel* counter = UIBuild::Label(*root, kCounter, {0.5f, 1}, {0, -410}, {600, 64}, "MOVES 0   PUSHES 0", 44,
                                      play_hud::kTextColor);
    counter->SetBestFit(true, 28, 44);  // under the top row of buttons, clear of them
    counter->SetWrap(false);            // one line, also in the narrower landscape column
    extras->counter = Handle<UILabel>(counter);

    UIImage* arrow = UIBuild::Image(*root, kHintArrow, {0, 0}, {0, 0}, {140, 140}, {1, 1, 1, 1});
    arrow->raycastTarget = false;
    arrow->object().SetActive(false);
    extras->arrow = Handle<UIImage>(arrow);

    AddToast(*root, *extras);

    UIButton* hudRestart = nullptr;
    if (SceneObject* restart = hud.FindDescendant("Button-Restart")) hudRestart = restart->GetBehaviour<UIButton>();
    AddLostNotice(*root, game, *undo, undoButton, hudRestart);

    if (SceneObject* level = hud.FindDescendant("LevelNumber"))
        extras->levelLabel = Handle<UILabel>(level->GetBehaviour<UILabel>());
    // The restart button's own listener loads the scene in a later frame; the steps are kept first.
    if (SceneObject* restart = hud.FindDescendant("Button-Restart"))
        if (auto* b = restart->GetBehaviour<UIButton>())
            b->onClick.Add([extrasRef] {
                if (PlayExtras* x = extrasRef.Get()) x->RememberBeforeRestart();
            });

    // Imported levels and the daily puzzle play in place of the set's level, without the first level's tutorial.
    if (ImportedLevels::Playing() || DailyPlay::Playing() || BestReplay::Playing()) {
        std::vector<TutorialController*> tutorials;
        e.FindAll(tutorials, true);
        for (TutorialController* t : tutorials) t->SetEnabled(false);
    }
    auto* replay = root->AddBehaviour<ReplayDriver>();
    replay->game = Handle<Game>(&game);
    replay->extras = Handle<PlayExtras>(extras);
    replay->gestures = Handle<GestureRecogniser>(&gestures);
    replay->boardTap = Handle<Behaviour>(tap);
    replay->retry = Handle<UIButton>(hudRestart);
    // The number a collection's level, a replayed one or the daily is known by: its own, not the main
    // progression's; the level events say where it comes from, so that none counts as a shipped level.
    game.services.levelIndexOverride = []() -> std::optional<int32_t> {
        if (BestReplay::Playing()) return BestReplay::ShownIndex();
        if (DailyPlay::Playing()) return 0;
        if (ImportedLevels::Playing()) return ImportedLevels::Index();
        return std::nullopt;
    };
    game.services.levelSet = []() -> std::string {
        if (BestReplay::Playing()) return "replay";
        if (DailyPlay::Playing()) return "daily";
        if (ImportedLevels::Playing()) return "collection." + ImportedLevels::PlayingId();
        return {};
    };
    game.services.levelOverride = []() -> const Level* {
        if (const Level* replayed = BestReplay::CurrentLevel()) return replayed;
        if (const Level* daily = DailyPlay::CurrentLevel()) return daily;
        return ImportedLevels::CurrentLevel();
    };
}

}  // namespace sq
