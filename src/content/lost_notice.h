// The gentle "no way to win" notice: after a step that leaves the board in a position that can never be won, a
// small card above the play buttons says so, with undo and retry on it. It blocks nothing (the player may go on
// moving), goes away as soon as the position can be won again (an undo), and is never shown for a position that
// can still be won: the check behind it only reports proven deadlocks.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "core/deadlock/lost_position.h"
#include "platform/engine/behaviour.h"

namespace sq {

class Game;
class PlayUndo;
class SceneObject;
class UIButton;

namespace lost_notice_names {
inline constexpr const char* kNotice = "LostNotice";
inline constexpr const char* kUndoButton = "LostNotice-Undo";
inline constexpr const char* kRetryButton = "LostNotice-Retry";
inline constexpr const char* kText = "No way to win from here";
}  // namespace lost_notice_names

class LostNotice : public Behaviour {
public:
    Handle<Game> game;
    Handle<PlayUndo> undo;
    Handle<SceneObject> notice;  // the card, shown and hidden
    float delay = 0.35f;         // seconds after the step, so the push is seen landing first

    bool shown() const;
    void EachFrame() override;

private:
    bool Idle() const;
    bool CheckNow();

    std::unique_ptr<LostPositionCheck> check_;
    const void* board_ = nullptr;  // the player jelly the check was made for (a new one means a new board)
    size_t seenMoves_ = size_t(-1), seenPushes_ = size_t(-1);
    bool lost_ = false;
    float lostFor_ = 0;
    std::vector<Int2> obstacles_;  // kept, so a check after each step allocates nothing for it
};

// Builds the card under parent (the play extras' layer) and the behaviour on it; undo and retry press the HUD's
// own buttons so they do exactly what those do.
LostNotice* AddLostNotice(SceneObject& parent, Game& game, PlayUndo& undo, UIButton* undoButton, UIButton* retryButton);

}  // namespace sq
