// The game as wired for players, for the extras' tests: the real scenes over a level file, a UI system without
// drawing, a data folder of its own for imported levels, and a clipboard in memory.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "board/feedback/obstacle_changed_position_trigger.h"
#include "content/game_content.h"
#include "content/imported_levels.h"
#include "content/board_tap.h"
#include "content/play_extras.h"
#include "content/text_imports.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/device/clipboard.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "support/scratch.h"

namespace sq::test {

// Builds the path from the tag, suite and test name, then empties it, so leftovers of an earlier
// run can't leak in. It must be called while a test runs, since outside one GoogleTest's
// current_test_info() is null. Two calls with the same tag in one test give the same folder, and
// the second wipes the first's files.
inline std::filesystem::path FreshFolder(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = sq::testing::ProcessTempPath("squish-extras-" + tag + "-" + info->test_suite_name() + "-" +
                                                           info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Member order matters: storeScope refers to *store, so store comes first and outlives it, and
// both exist before the constructor body touches Settings.
struct ExtrasScene {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope storeScope{*store};
    std::filesystem::path folder;
    MemoryClipboard clipboard;
    Clipboard* previousClipboard = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessLoop> loop;
    std::unique_ptr<UISystem> ui;

    explicit ExtrasScene(const std::string& levelsText) {
        Settings::ForgetShared();
        Settings::Instance().tutorial1Complete = true;
        folder = FreshFolder("scene");
        ImportedLevels::SetFolder(folder);
        ImportedLevels::Stop();
        PlayUndo::ForgetRestart();
        // Keeps what was installed before, so the destructor can put it back before this object's
        // clipboard goes away.
        previousClipboard = Clipboard::Install(&clipboard);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed to RegisterGameContent.
        std::ofstream(folder / "levels.txt") << levelsText;
        engine = std::make_unique<Engine>();
        loop = std::make_unique<HeadlessLoop>(*engine);
        ui = std::make_unique<UISystem>(*engine);
        ui->SetRenderEachFrame(false);
        // Tests that project a point for Tap() use this same 540 by 960, so the two must change
        // together.
        engine->input().SetScreenSize(540, 960);
        RegisterGameContent(*engine, {(folder / "levels.txt").string()});
    }
    ~ExtrasScene() {
        // The UI and the loop were built on *engine, so they go before it.
        ui.reset();
        loop.reset();
        engine.reset();
        Clipboard::Install(previousClipboard);
        ImportedLevels::Stop();
        ImportedLevels::SetFolder(".");
        Settings::ForgetShared();
        std::filesystem::remove_all(folder);
    }

    void StartPlay(int32_t level = 0) {
        // The index has to be stored before the play scene loads.
        store->SetInt(Levels::kLevelIndexKey, level);
        engine->LoadSceneNow(Game::kPlayScene);
        loop->Step(150);  // the entrance wave
    }
    // The active scene is searched before the persistent one, and the first match in root order
    // wins.
    SceneObject* Find(const char* name) const {
        for (Scene* s : {engine->activeScene(), engine->persistentScene()})
            if (s)
                for (SceneObject* root : s->roots())
                    if (SceneObject* o = root->FindDescendant(name)) return o;
        return nullptr;
    }
    // These accessors search on each call and keep no pointer, so they stay right after a restart
    // replaces the scene's objects; tests check for null while waiting.
    Game* game() const { return engine->FindActive<Game>(); }
    GridMovement* player() const { return game() ? game()->player() : nullptr; }
    LevelGrid* grid() const { return game() ? game()->grid.Get() : nullptr; }
    PlayExtras* extras() const { return engine->FindActive<PlayExtras>(); }
    PlayUndo* undo() const { return engine->FindActive<PlayUndo>(); }
    // With no grid there is nothing to move, so this returns true.
    bool Idle() const {
        bool idle = true;
        if (LevelGrid* g = grid())
            g->EnumerateEntities([&](GridEntity& e) {
                if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
            });
        return idle;
    }
    bool WaitIdle() {
        return loop->RunUntil([&] { return Idle(); }, 1200);
    }
    // A key press, as the window sends it: down this frame, up the next.
    void Key(KeyCode key, bool shift = false, bool ctrl = false) {
        engine->input().PushKey({key, true, shift, ctrl, engine->realTime()});
        loop->Step();
        engine->input().PushKey({key, false, shift, ctrl, engine->realTime()});
        loop->Step();
    }
    // Calls the button directly and steps no frame, unlike Key() and Tap(), so a caller may need
    // loop->Step() to see the effect. A failed ASSERT leaves only this helper; the test goes on.
    void Press(const char* name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        UIButton* b = o->GetBehaviour<UIButton>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->IsInteractable()) << name << " is not interactable";
        b->Press();
    }
    // A tap (down and up at one point) at a screen position, y up.
    void Tap(Vec2 at) {
        Input& in = engine->input();
        in.PushPointer({PointerEventType::Down, 1, at, engine->realTime()});
        // The step puts down and up in separate frames.
        loop->Step();
        in.PushPointer({PointerEventType::Up, 1, at, engine->realTime()});
        loop->Step();
    }
};

}  // namespace sq::test
