// What the play scene offers beyond the board's rules, wired the way the HUD is: undo and redo buttons and keys, a
// move and push counter, hints on the board for coins or a video, tap-to-walk, best results, importing levels
// from the clipboard or a dropped file, copying the level and its solution, and reduced motion.
// The behaviour's pieces live in files named after them: play_extras.cpp (each frame, the win, keys),
// play_hints.cpp, play_toast.cpp, play_clipboard.cpp, play_snapshot.cpp, and play_extras_layout.cpp (the HUD's
// widgets); tap-to-walk is board_tap.h, the goal marks goal_marks.h, the menu's imports menu_imports.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/imported_levels.h"
#include "core/hint/hint_search.h"
#include "core/undo/play_undo.h"
#include "core/walk/tap_walk.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_events.h"
#include "progress/economy.h"

namespace sq {

class Engine;
class Game;
class GestureRecogniser;
class LevelGrid;
class SceneObject;
class UIButton;
class UIImage;
class UILabel;

namespace extras_names {
inline constexpr const char* kUndoButton = "Button-Undo";
inline constexpr const char* kRedoButton = "Button-Redo";
inline constexpr const char* kHintButton = "Button-Hint";
inline constexpr const char* kHintPrice = "HintPrice";
inline constexpr const char* kHudBalance = "HudBalance";
inline constexpr const char* kImportedButton = "Button-Imported";
inline constexpr const char* kCounter = "MoveCounter";
inline constexpr const char* kToast = "Toast";
inline constexpr const char* kHintArrow = "HintArrow";
}  // namespace extras_names

class PlayExtras : public Behaviour {
public:
    static constexpr int32_t HINT_PRICE = Economy::PRICE_HINT;
    static constexpr double HINT_TIME_LIMIT = 3.0;

    Handle<Game> game;
    Handle<PlayUndo> undo;
    Handle<TapWalker> walker;
    Handle<UILabel> counter;
    Handle<UILabel> toast;
    Handle<SceneObject> toastObject;
    Handle<UIImage> arrow;
    Handle<UILabel> levelLabel;
    Handle<UIButton> undoButton, redoButton, hintButton;
    int32_t hintPrice = HINT_PRICE;

    void RequestHint();
    // While held back (the tutorial's script plays) undo, redo and hints are off, buttons and keys alike.
    void HoldBack(bool held);
    void ShowToast(const std::string& text, float seconds = 2.5f);
    void CopyLevel();
    void CopySolution();
    // Ctrl+E: the collection being played (or the shipped levels) with the best solutions, into exports/.
    void ExportCollection();
    // Ctrl+S keeps the position (the steps so far) for this board, one per board; Ctrl+L plays the level again
    // from that position.
    void SaveSnapshot();
    void LoadSnapshot();
    static std::string SnapshotKey(const Level& level);  // "snapshot.<BoardId>"
    void PutBackSnapshot();
    void Paste();
    void RememberBeforeRestart();
    // After an imported level was won: a moment for the message, then the next imported level.

    bool hintShown() const { return hintShown_; }
    LurdStep hintStep() const { return hintStep_; }
    bool hintRunning() const { return hints_.running(); }
    int32_t levelKey() const;

    void OnDeactivated() override;
    void EachFrame() override;

private:
    void Bind();
    void StartHint(bool paid);
    void TakeHint(const Hint& hint);
    void PlaceArrow();
    void HideHint();
    void OnWon();
    void HandleKeys();
    void ApplyReducedMotion();
    FrameTask HideToastLater(float seconds, uint32_t serial);
    FrameTask MakeHintAhead();

    HintSearch hints_;
    bool hintPaid_ = false;
    bool hintQueued_ = false;
    std::vector<LurdStep> hintFor_;  // the steps of the position searched: an undo and another step match the count
    bool hintShown_ = false;
    LurdStep hintStep_;
    size_t hintShownAtMoves_ = 0;
    bool won_ = false;
    bool held_ = false;
    bool replaying_ = false;  // the card's replay plays this scene: held back, but its moves are counted
    bool bound_ = false;
    // What this level's play adds to its collection's totals when the scene ends.
    double startedAt_ = 0;
    uint32_t scene_ = 0;  // counts the levels bound, newest highest
    int32_t playedMoves_ = 0, playedPushes_ = 0;
    std::string collectionId_;
    const Level* PlayedLevel() const;  // the level on the board, from whichever set it came
    bool SnapshotWaiting() const;      // a saved position is to go back on this scene's board
    bool fastOutro_ = false;
    bool fastIntro_ = false;
    uint32_t toastSerial_ = 0;
    // What the move counter shows, so that it is written only when it changes.
    size_t shownMoves_ = size_t(-1), shownPushes_ = size_t(-1);
    const UILabel* shownOn_ = nullptr;
};

// Hooks for the game content's play scene (the menu's are in menu_imports.h).
void AddPlayExtras(SceneObject& hud, Game& game, GestureRecogniser& gestures, SceneObject& swipeArea);
// The toast's card and text under root, hidden, handed to extras (play_toast.cpp).
void AddToast(SceneObject& root, PlayExtras& extras);

}  // namespace sq
