// The play scene's extras each frame: binding to the level's board, the win's record, the keys, the move counter
// and which buttons can be pressed.
#include "content/play_extras.h"

#include <algorithm>
#include <cstdio>

#include "board/jelly_shader_effect.h"
#include "content/best_replay.h"
#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/text_imports.h"
#include "core/grid/level_grid.h"
#include "core/input/player_input.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_system.h"
#include "progress/best_results.h"
#include "progress/economy.h"
#include "progress/settings.h"

namespace sq {
namespace {

uint32_t& PlayScenes() {
    static uint32_t n = 0;
    return n;
}

FrameTask RestoreTimeScale(double realSeconds, float setTo) {
    co_await WaitRealSeconds(realSeconds);
    // Only if nothing else (a pause) has changed it meanwhile.
    if (Engine* e = Engine::Current(); e && e->timeScale() == setTo) e->SetTimeScale(1);
}

}  // namespace

int32_t PlayExtras::levelKey() const {
    if (DailyPlay::Playing()) return DailyPlay::LevelKey();
    if (ImportedLevels::Playing()) return -1 - ImportedLevels::Index();
    const Game* g = game.Get();
    return g ? g->levelIndex() : 0;
}

void PlayExtras::Bind() {
    Game* g = game.Get();
    PlayUndo* u = undo.Get();
    if (!g || !u || !g->player()) return;
    if (u->player.Get() != g->player()) {
        u->player = Handle<GridMovement>(g->player());
        u->grid = g->grid;
        u->levelKey = levelKey();
        if (TapWalker* w = walker.Get()) w->player = Handle<GridMovement>(g->player());
    }
    if (!bound_) {
        bound_ = true;
        scene_ = ++PlayScenes();
        startedAt_ = engine().realTime();
        playedMoves_ = playedPushes_ = 0;
        // A replay is no play of the player's: it adds nothing to the collection's totals.
        replaying_ = BestReplay::Playing();
        collectionId_ = replaying_                       ? std::string()
                        : DailyPlay::Playing()           ? std::string("daily")
                        : ImportedLevels::Playing()       ? ImportedLevels::PlayingId()
                        : Levels::ProgressId().empty()    ? std::string(ImportedLevels::kShippedId)
                                                          : "set." + Levels::ProgressId();
        if (UILabel* l = levelLabel.Get()) {
            if (BestReplay::Playing()) l->SetText("REPLAY");
            else if (DailyPlay::Playing()) l->SetText("DAILY " + FormatDate(DailyPlay::PlayingDate()).substr(5));
            else if (ImportedLevels::Playing()) l->SetText(ImportedLevels::PlayLabel());
        }
        ApplyReducedMotion();
        StartTask(MakeHintAhead());
    }
}

void PlayExtras::ApplyReducedMotion() {
    if (!Settings::Instance().reducedMotion) return;
    // Smaller, shorter wobbles, and the board's entrance played faster.
    std::vector<JellyShaderEffect*> effects;
    engine().FindAll(effects, true);
    for (JellyShaderEffect* fx : effects) {
        fx->amplitude *= 0.35f;
        fx->duration *= 0.5f;
        fx->squashDuration *= 0.5f;
    }
    if (engine().timeScale() == 1.0f) {
        engine().SetTimeScale(2.5f);
        fastIntro_ = true;
        StartTask(RestoreTimeScale(0.8f, 2.5f));
    }
}

void PlayExtras::OnDeactivated() {
    hints_.Cancel();
    // This level's play counts toward its collection's totals.
    if (bound_ && !collectionId_.empty()) {
        ImportedLevels::AddPlayed(collectionId_, playedMoves_, playedPushes_,
                                  int32_t(std::min(engine().realTime() - startedAt_, 24.0 * 3600)));
    }
    bound_ = false;
    // A win no completed screen showed (the scene went first) is stored already; only its display is dropped.
    Economy::ForgetWin();
    if (fastOutro_ && engine().timeScale() == 2.0f) engine().SetTimeScale(1);
    if (fastIntro_ && engine().timeScale() == 2.5f) engine().SetTimeScale(1);
    fastOutro_ = fastIntro_ = false;
}

void PlayExtras::RememberBeforeRestart() {
    if (PlayUndo* u = undo.Get(); u && u->grid && !won_) PlayUndo::RememberBeforeRestart(levelKey(), u->grid->board().history().Steps());
}

void PlayExtras::HoldBack(bool held) {
    held_ = held;
    if (PlayUndo* u = undo.Get()) u->SetEnabled(!held);
    if (held) hintQueued_ = false;
}

void PlayExtras::OnWon() {
    won_ = true;
    HideHint();
    hints_.Cancel();
    if (TapWalker* w = walker.Get()) w->Cancel();
    PlayUndo* u = undo.Get();
    Game* g = game.Get();
    if (u && g) {
        const int32_t moves = int32_t(u->Moves()), pushes = int32_t(u->Pushes());
        const std::string lurd = u->grid->board().history().ToLurd();
        if (replaying_) {
            // A replayed win was won before: the card shows it again with nothing to collect, and nothing is
            // stored (the progression and the collection moved on at the first win).
            if (!DailyPlay::Playing()) Economy::NoteWinOutside(BestReplay::ShownIndex());
            BestReplay::Stop();
        } else if (const Level* daily = DailyPlay::CurrentLevel()) {
            // The daily's own record: the level sets' progress and results stay as they were. Its moves are
            // kept by the board too, for the card's replay.
            Economy::RecordDailyWin(DailyPlay::PlayingDate(), moves, daily->par);
            BestResults::Record(*daily, moves, pushes, lurd);
            BestReplay::NoteWon(*daily, 0);
        } else if (const Level* level = ImportedLevels::CurrentLevel()) {
            // Kept by the board, and then the collection moves on: the completed card shows this win, without
            // coins and without touching the main progression, and its continue plays the next level.
            BestResults::Record(*level, moves, pushes, lurd);
            Economy::NoteWinOutside(ImportedLevels::Index());
            BestReplay::NoteWon(*level, ImportedLevels::Index());
            ImportedLevels::Won();
        } else if (Levels::Spawned()) {
            // Stored now, not when the completed screen is left: a game killed in between keeps the win and
            // still owes its reward.
            const Level& level = Levels::Instance()->CurrentLevel();
            BestReplay::NoteWon(level, Levels::LevelIndex());
            Economy::RecordWin(level, moves, pushes, lurd);
        }
        Log::Info(Log::Format("Won in {0} moves, {1} pushes", {std::to_string(moves), std::to_string(pushes)}));
    }
    // A shorter outro for reduced motion: the whole sequence at double speed.
    if (Settings::Instance().reducedMotion && engine().timeScale() == 1.0f) {
        engine().SetTimeScale(2.0f);
        fastOutro_ = true;
    }
}

void PlayExtras::HandleKeys() {
    const Input& in = engine().input();
    for (const KeyEvent& k : in.keyEvents()) {
        if (!k.down) continue;
        if (k.ctrl && k.key == KeyCode::C) {
            if (k.shift) CopySolution();
            else CopyLevel();
        } else if (k.ctrl && k.key == KeyCode::V) {
            Paste();
        } else if (k.ctrl && k.key == KeyCode::E) {
            ExportCollection();
        } else if (k.ctrl && k.key == KeyCode::S) {
            SaveSnapshot();
        } else if (k.ctrl && k.key == KeyCode::L) {
            LoadSnapshot();
        }
    }
    for (const std::string& text : in.textEvents()) {
        ImportOutcome out = ImportFromInputText(text);
        ShowToast(out.Summary(), out.ok ? 2.0f : 5.0f);
        if (out.ok && out.firstIndex >= 0) {
            ImportedLevels::PlayCollection(out.collection, out.firstIndex);
            if (Game* g = game.Get()) g->MoveToNextLevel();
            return;
        }
    }
}

void PlayExtras::EachFrame() {
    Bind();
    Game* g = game.Get();
    PlayUndo* u = undo.Get();
    if (!g || !u) return;
    // A saved position goes back once the board is the player's.
    if (SnapshotWaiting() && !held_ && g->phase() == Game::Phase::Playing && !u->busy() && g->player() &&
        !g->player()->isMoving)
        PutBackSnapshot();
    playedMoves_ = int32_t(u->Moves());
    playedPushes_ = int32_t(u->Pushes());
    if (!won_ && g->phase() != Game::Phase::Playing) OnWon();
    if (fastOutro_ && g->phase() == Game::Phase::Finished) {
        if (engine().timeScale() == 2.0f) engine().SetTimeScale(1);
        fastOutro_ = false;
    }
    HandleKeys();

    // Any other way of moving takes over from a tap walk.
    if (TapWalker* w = walker.Get(); w && w->walking()) {
        const Input& in = engine().input();
        bool other = !in.keyEvents().empty() ||
                     PlayerInput::DirectionFromAxes(in.GetAxis("Horizontal"), in.GetAxis("Vertical")).has_value();
        if (other) w->Cancel();
    }

    if (hintQueued_ && !u->busy()) RequestHint();
    if (std::optional<Hint> h = hints_.Poll()) TakeHint(*h);
    if (hintShown_) {
        if (u->Moves() != hintShownAtMoves_ || won_) HideHint();
        else PlaceArrow();
    }

    // While held back the tutorial's demonstration steps; its record is dropped before the player's turn, so the
    // counter waits with it and never shows that step.
    if (UILabel* c = counter.Get(); c && (!held_ || replaying_) && (u->Moves() != shownMoves_ || u->Pushes() != shownPushes_ || c != shownOn_)) {
        shownMoves_ = u->Moves();
        shownPushes_ = u->Pushes();
        shownOn_ = c;
        char text[64];
        std::snprintf(text, sizeof text, "MOVES %zu   PUSHES %zu", shownMoves_, shownPushes_);
        c->SetText(text);
    }
    if (UIButton* b = undoButton.Get()) b->interactable = !held_ && (u->CanUndo() || u->busy());
    if (UIButton* b = redoButton.Get()) b->interactable = !held_ && u->CanRedo();
    if (UIButton* b = hintButton.Get()) b->interactable = !held_ && !won_ && !hints_.running() && !hintShown_;
}

}  // namespace sq
