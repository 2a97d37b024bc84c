// The completed card's replay: the player's best solution of the board just won (its "record.<BoardId>.lurd"),
// played back on the board at walking pace, then the card again. The player's moves are off meanwhile (keys,
// swipes, taps, undo, redo, hints and retry); the HUD's menu button and Escape still lead to the menu. A replayed
// win stores nothing: no coins, no advance, no best result, no daily result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/level/level.h"
#include "core/rules/lurd.h"
#include "platform/engine/behaviour.h"

namespace sq {

class Game;
class PlayExtras;
class GestureRecogniser;
class UIButton;

class BestReplay {
public:
    static constexpr const char* kButton = "Button-Replay";
    static constexpr float kLeadIn = 1.2f;  // scaled seconds for the board's entrance before the first step

    // At a win the player made: the board won and the number its card shows (0-based).
    static void NoteWon(const Level& level, int32_t shownIndex);
    // The stored best solution of the board won last, empty when there is none (or it is not readable).
    static std::vector<LurdStep> BestSteps();
    static bool Available() { return !BestSteps().empty(); }
    // The next play scene replays the board won last; false when there is nothing to replay.
    static bool Start();
    static bool Playing();
    static void Stop();
    static const Level* CurrentLevel();  // the board replayed, while playing
    static int32_t ShownIndex();         // the number its card shows, 0-based
    static const std::vector<LurdStep>& Steps();
};

// On the play scene: while a replay runs, turns the player's moves off and steps the player jelly through the
// replayed moves, each once the last has landed.
class ReplayDriver : public Behaviour {
public:
    Handle<Game> game;
    Handle<PlayExtras> extras;
    Handle<GestureRecogniser> gestures;
    Handle<Behaviour> boardTap;
    Handle<UIButton> retry;

    void EachFrame() override;
    size_t stepsPlayed() const { return next_; }

private:
    bool started_ = false;
    double readyAt_ = -1;
    size_t next_ = 0;
};

}  // namespace sq
