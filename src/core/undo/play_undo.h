// Undo and redo of the player's steps within a level, without limit. An undone step hops back through
// GridMovement::MoveBack (an undone push pulls the obstacle back, so its goal glow follows); a redo is an
// ordinary move request. A restart is undoable too: the steps before it are kept for the run, and one undo on the
// fresh board puts them back at once. Nothing changes once the level is won.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/grid/grid_movement.h"
#include "core/grid/level_grid.h"
#include "core/rules/lurd.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/input.h"
#include "platform/engine/listener_list.h"

namespace sq {

class PlayUndo : public Behaviour {
public:
    Handle<LevelGrid> grid;
    Handle<GridMovement> player;
    int32_t levelKey = 0;          // which level is played, for the restart memo (imported levels count apart)
    bool readKeys = true;          // Backspace, Z and the game pad's B undo; Y and Shift+Z redo

    Callback onBoardRestored;      // after a restart was undone: every jelly was placed at once
    Callback onChanged;            // the counts or what can be undone changed

    // Undo or redo now, or as soon as the jellies are idle (one request waits; a newer replaces it).
    // False when there is nothing to take back or forward, the level is over, or this behaviour is disabled
    // (which also stops its keys).
    bool Undo();
    bool Redo();

    bool CanUndo() const;
    bool CanRedo() const;
    size_t Moves() const;
    size_t Pushes() const;
    size_t RedoCount() const { return redo_.size(); }
    bool busy() const;

    // Carries the steps out at once on the board as it stands (a saved position put back), each checked to be
    // the move it was; stops at the first that is not. True when every step was placed.
    bool PlaceAtOnce(std::span<const LurdStep> steps);

    // The restart memo: the steps played on a level just before its restart, offered back by one undo.
    static void RememberBeforeRestart(int32_t levelKey, std::span<const LurdStep> steps);
    static void ForgetRestart();
    static bool HasRestartFor(int32_t levelKey);

    // Which keys mean what.
    enum class KeyAction : int32_t { None = 0, Undo = 1, Redo = 2 };
    static KeyAction ActionForKey(const KeyEvent& key);

    void EachFrame() override;

private:
    enum class Pending : int32_t { None, Undo, Redo };
    bool Locked() const;  // won on the board
    bool StartUndo();
    bool StartRedo();
    bool RestoreBeforeRestart();
    void Track();

    std::vector<LurdStep> redo_;
    size_t seen_ = 0;  // history entries already matched against the redo list
    Pending pending_ = Pending::None;
    size_t lastMoves_ = size_t(-1), lastPushes_ = size_t(-1), lastRedo_ = size_t(-1);
};

}  // namespace sq
