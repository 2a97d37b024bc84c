// The completed card's replay of the best solution.
#include "content/best_replay.h"

#include <optional>

#include "content/play_extras.h"
#include "core/input/gesture_recogniser.h"
#include "core/input/player_input.h"
#include "core/play/game.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_button.h"
#include "progress/best_results.h"

namespace sq {
namespace {

// Keeps the board won last and, on request, replays its best recorded solution. NoteWon stores the
// board, Start copies it and its parsed steps into the playing half, and ReplayDriver then makes
// one step at a time on the live player after switching off the other inputs. They share a single
// static state behind S(); a replay counts as playing for as long as a board is set there, and
// Stop clears it.
struct ReplayState {
    std::optional<Level> won;  // the board won last, for the card
    int32_t wonShown = 0;
    std::optional<Level> playing;  // the board being replayed
    int32_t playingShown = 0;
    std::vector<LurdStep> steps;
};

ReplayState& S() {
    static ReplayState s;
    return s;
}

}  // namespace

void BestReplay::NoteWon(const Level& level, int32_t shownIndex) {
    S().won = level;
    S().wonShown = shownIndex;
}

// No win yet, no record and a record that doesn't parse all give an empty list, so Start has one
// case to test.
std::vector<LurdStep> BestReplay::BestSteps() {
    if (!S().won) return {};
    const BestResult best = BestResults::Get(*S().won);
    if (!best.known || best.lurd.empty()) return {};
    LurdParseResult parsed = ParseLurd(best.lurd);
    return parsed.ok() ? std::move(parsed.steps) : std::vector<LurdStep>{};
}

bool BestReplay::Start() {
    std::vector<LurdStep> steps = BestSteps();
    // Returns before anything is written, so a failed start leaves the state as it was.
    if (steps.empty()) return false;
    S().playing = S().won;
    S().playingShown = S().wonShown;
    S().steps = std::move(steps);
    Log::Info(Log::Format("Replay: {0} moves", {std::to_string(S().steps.size())}));
    return true;
}

bool BestReplay::Playing() { return S().playing.has_value(); }

void BestReplay::Stop() {
    S().playing.reset();
    S().steps.clear();
}

// The pointer leads into the shared state and must not be used after Stop.
const Level* BestReplay::CurrentLevel() { return S().playing ? &*S().playing : nullptr; }
int32_t BestReplay::ShownIndex() { return S().playingShown; }
const std::vector<LurdStep>& BestReplay::Steps() { return S().steps; }

void ReplayDriver::EachFrame() {
    Game* g = game.Get();
    if (!BestReplay::Playing() || !g) return;
    GridMovement* p = g->player();
    // The one-time set-up waits for the player, because the PlayerInput to switch off sits on its
    // object.
    if (!started_) {
        if (!p) return;
        started_ = true;
        readyAt_ = engine().time() + BestReplay::kLeadIn;
        // Only the replay moves the jelly.
        if (PlayExtras* x = extras.Get()) x->HoldBack(true);
        if (PlayerInput* keys = p->object().GetBehaviour<PlayerInput>()) keys->SetEnabled(false);
        if (GestureRecogniser* s = gestures.Get()) s->SetEnabled(false);
        if (Behaviour* tap = boardTap.Get()) tap->SetEnabled(false);
        if (UIButton* b = retry.Get()) b->interactable = false;
    }
    if (g->phase() != Game::Phase::Playing || !p || p->isMoving || engine().time() < readyAt_) return;
    const std::vector<LurdStep>& steps = BestReplay::Steps();
    // After the last step the driver idles; the replay still counts as playing until Stop is
    // called.
    if (next_ >= steps.size()) return;
    if (!p->MoveTo(steps[next_].direction)) {
        // A record that does not fit the board (changed outside the game): the board is the player's again.
        Log::Warning(Log::Format("Replay: move {0} does not fit this board; stopped", {std::to_string(next_ + 1)}));
        // Stop empties the very list that steps refers to, so no step may be read after this. From
        // the next frame on, the Playing test at the top ends the method early.
        BestReplay::Stop();
        if (PlayExtras* x = extras.Get()) x->HoldBack(false);
        if (PlayerInput* keys = p->object().GetBehaviour<PlayerInput>()) keys->SetEnabled(true);
        if (GestureRecogniser* s = gestures.Get()) s->SetEnabled(true);
        if (Behaviour* tap = boardTap.Get()) tap->SetEnabled(true);
        if (UIButton* b = retry.Get()) b->interactable = true;
        return;
    }
    ++next_;
}

}  // namespace sq
