// Saved positions: Ctrl+S keeps the steps so far for this board, Ctrl+L plays the level again from them.
#include <optional>
#include <string>
#include <vector>

#include "content/best_replay.h"
#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/play_extras.h"
#include "core/grid/level_grid.h"
#include "core/level/level_file.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"
#include "progress/best_results.h"

namespace sq {
namespace {
// A position to put back once the reloaded level is the player's: the board's name and its steps.
struct PendingSnapshot {
    std::string board;
    std::vector<LurdStep> steps;
    uint32_t from = 0;  // the play scene that asked: the next one puts it back, not the one going away
};
std::optional<PendingSnapshot>& Pending() {
    static std::optional<PendingSnapshot> p;
    return p;
}
}  // namespace

bool PlayExtras::SnapshotWaiting() const { return Pending() && Pending()->from < scene_; }

const Level* PlayExtras::PlayedLevel() const {
    if (const Level* replayed = BestReplay::CurrentLevel()) return replayed;
    if (const Level* daily = DailyPlay::CurrentLevel()) return daily;
    if (const Level* imported = ImportedLevels::CurrentLevel()) return imported;
    const Game* g = game.Get();
    if (!g || !Levels::Spawned()) return nullptr;
    const Levels* levels = Levels::Instance();
    if (g->levelIndex() < 0 || g->levelIndex() >= levels->LevelCount()) return nullptr;
    return &levels->GetLevelByIndex(g->levelIndex());
}

std::string PlayExtras::SnapshotKey(const Level& level) { return "snapshot." + BoardId(level); }

void PlayExtras::SaveSnapshot() {
    PlayUndo* u = undo.Get();
    const Level* level = PlayedLevel();
    if (!u || !u->grid || !level || won_ || held_) return;
    const std::string lurd = u->grid->board().history().ToLurd();
    if (lurd.empty()) {
        ShowToast("Make a move first, then save the position");
        return;
    }
    PreferenceStore& store = PreferenceStore::Current();
    store.SetString(SnapshotKey(*level), lurd);
    store.Flush();
    ShowToast("Position saved: Ctrl+L brings it back");
}

void PlayExtras::LoadSnapshot() {
    const Level* level = PlayedLevel();
    Game* g = game.Get();
    if (!level || !g || won_ || held_) return;
    const std::string lurd = PreferenceStore::Current().GetString(SnapshotKey(*level));
    LurdParseResult steps = ParseLurd(lurd);
    if (lurd.empty() || !steps.ok()) {
        ShowToast("No saved position for this level (Ctrl+S saves one)");
        return;
    }
    Pending() = PendingSnapshot{BoardId(*level), std::move(steps.steps), scene_};
    RememberBeforeRestart();  // the position left is one undo away, as with a restart
    g->ReloadThisLevel();
}

void PlayExtras::PutBackSnapshot() {
    PlayUndo* u = undo.Get();
    const Level* level = PlayedLevel();
    if (!Pending() || !u || !level || Pending()->from >= scene_) return;
    const PendingSnapshot snapshot = std::move(*Pending());
    Pending().reset();
    if (snapshot.board != BoardId(*level)) return;  // another level came up meanwhile
    if (u->PlaceAtOnce(snapshot.steps)) ShowToast("Saved position back");
    else ShowToast("The saved position did not fit this board");
    Log::Info(Log::Format("Snapshot: {0} steps put back", {std::to_string(snapshot.steps.size())}));
}

}  // namespace sq
