// The game as wired for players: the play scene built from a level file, swipes through the UI system moving the
// player the way the screen shows it, a win opening the level-completed panel that advances and continues, the
// HUD's restart, and the managers' templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "content/game_content.h"
#include "content/lost_notice.h"
#include "content/play_extras.h"
#include "content/rest_probe.h"
#include "core/managers/game_events.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "ui/panel_manager.h"
#include "ui/scene_manager.h"
#include "ui/screens/missions_list.h"

namespace sq {
namespace {

using namespace content_names;

struct ContentScene {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope storeScope{*store};
    std::filesystem::path levelsFile;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessLoop> loop;
    std::unique_ptr<UISystem> ui;

    explicit ContentScene(const std::string& levelsText) {
        Settings::ForgetShared();
        levelsFile = std::filesystem::temp_directory_path() /
                     ("squish-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        std::ofstream(levelsFile) << levelsText;
        engine = std::make_unique<Engine>();
        loop = std::make_unique<HeadlessLoop>(*engine);
        ui = std::make_unique<UISystem>(*engine);
        ui->SetRenderEachFrame(false);
        engine->input().SetScreenSize(540, 960);
        RegisterGameContent(*engine, {levelsFile.string()});
    }
    ~ContentScene() {
        ui.reset();
        loop.reset();
        engine.reset();
        Settings::ForgetShared();
        std::filesystem::remove(levelsFile);
    }

    void StartPlay(int32_t level = 0) {
        store->SetInt(Levels::kLevelIndexKey, level);
        Settings::Instance().tutorial1Complete = true;  // these play level 1 without the first-level tutorial
        engine->LoadSceneNow(Game::kPlayScene);
        loop->Step(120);  // the entrance wave
    }
    SceneObject* Find(const char* name) const {
        for (Scene* s : {engine->activeScene(), engine->persistentScene()})
            if (s)
                for (SceneObject* root : s->roots())
                    if (SceneObject* o = root->FindDescendant(name)) return o;
        return nullptr;
    }
    Game* game() const { return engine->FindActive<Game>(); }
    GridMovement* player() const { return game() ? game()->player() : nullptr; }
    bool Idle() const {
        bool idle = true;
        if (Game* g = game(); g && g->grid)
            g->grid->EnumerateEntities([&](GridEntity& e) {
                if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
            });
        return idle;
    }
    // A finger put down at the screen's centre, moved by `by` pixels (y up) over two frames, and lifted.
    void Swipe(Vec2 by) {
        Input& in = engine->input();
        const Vec2 start(270, 480);
        const double t = engine->realTime();
        in.PushPointer({PointerEventType::Down, 1, start, t});
        loop->Step();
        in.PushPointer({PointerEventType::Move, 1, start + by * 0.5f, t + 0.016});
        loop->Step();
        in.PushPointer({PointerEventType::Move, 1, start + by, t + 0.032});
        loop->Step();
        in.PushPointer({PointerEventType::Up, 1, start + by, t + 0.048});
        loop->Step();
    }
    void Click(const char* name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        UIButton* b = o->GetBehaviour<UIButton>();
        ASSERT_NE(b, nullptr) << name;
        b->Press();
    }
};

const char* kOneRoom =
    "#####\n"
    "#---#\n"
    "#-@-#\n"
    "#-$-#\n"
    "#-.-#\n"
    "#####\n";

TEST(ContentPlay, LevelFileIsBuiltIntoThePlayScene) {
    ContentScene s(kOneRoom);
    s.StartPlay();
    Game* game = s.game();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(s.player(), nullptr);
    // Walls are cut away on import, so the floor starts at (0, 0).
    EXPECT_TRUE(s.player()->cell() == Int2(1, 1));
    LevelGrid* grid = game->grid.Get();
    int tiles = 0, goals = 0;
    grid->EnumerateTiles([&](GridTile& t) {
        ++tiles;
        if (t.type == LevelEntityType::Goal) ++goals;
        EXPECT_EQ(t.object().localScale(), Vec3(1, 1, 1)) << "grown in";
    });
    EXPECT_EQ(tiles, 12);
    EXPECT_EQ(goals, 1);
    GridEntity* obstacle = grid->GetEntity({1, 2});
    ASSERT_NE(obstacle, nullptr);
    EXPECT_EQ(obstacle->type, LevelEntityType::Obstacle);
    for (const char* name : {kRestartButton, kMenuButton, kSettingsButton, kSwipeArea})
        EXPECT_NE(s.Find(name), nullptr) << name;
}

TEST(ContentPlay, SwipesMoveThePlayerTheWayTheScreenShowsIt) {
    struct Case {
        const char* finger;
        Vec2 drag;
    };
    for (Case c : {Case{"right", {120, 0}}, Case{"left", {-120, 0}}, Case{"up", {0, 120}}, Case{"down", {0, -120}}}) {
        ContentScene s(kOneRoom);
        s.StartPlay();
        GridMovement* p = s.player();
        ASSERT_NE(p, nullptr);
        const Int2 before = p->cell();
        const Vec3 from = p->object().position();
        s.Swipe(c.drag);
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.Idle(); }, 300)) << c.finger;
        s.loop->Step(30);
        ASSERT_FALSE(p->cell() == before) << "finger " << c.finger << ": the player did not move";
        Camera* camera = Camera::Main();
        ASSERT_NE(camera, nullptr);
        const Vec3 a = camera->WorldToScreenPoint(from);
        const Vec3 b = camera->WorldToScreenPoint(p->object().position());
        const Vec2 moved(b.x - a.x, b.y - a.y);
        EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(c.drag)), 0.9f)
            << "finger " << c.finger << ": on screen the player moved by (" << moved.x << ", " << moved.y << ")";
    }
}

TEST(ContentPlay, WinOpensTheCompletedPanelWhichAdvancesAndContinues) {
    ContentScene s(std::string(kOneRoom) + "\n#####\n#@$.#\n#####\n");
    s.StartPlay();
    // Down the screen pushes the obstacle onto the goal below it.
    s.engine->input().PushKey({KeyCode::Down, true});
    s.loop->Step();
    s.engine->input().PushKey({KeyCode::Down, false});
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 600));
    s.loop->Step(30);
    SceneObject* panel = s.Find(PanelManager::kPanelLevelCompleted);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(s.store->GetInt(Levels::kLevelIndexKey, -1), 1) << "advanced when the panel opened";
    EXPECT_TRUE(s.game()->confetti->activeSelf());

    s.Click(kContinueButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game()->levelIndex() == 1; }, 600));
    s.loop->Step(120);
    ASSERT_NE(s.player(), nullptr);
    EXPECT_TRUE(s.player()->cell() == Int2(0, 0)) << "the second level's player";
}

TEST(ContentPlay, RestartButtonRebuildsTheLevel) {
    ContentScene s(kOneRoom);
    s.StartPlay();
    Game* first = s.game();
    s.engine->input().PushKey({KeyCode::Right, true});
    s.loop->Step();
    s.engine->input().PushKey({KeyCode::Right, false});
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.Idle(); }, 300));
    ASSERT_TRUE(s.player()->cell() == Int2(2, 1));
    s.Click(kRestartButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() && s.game() != first; }, 600));
    s.loop->Step(120);
    EXPECT_TRUE(s.player()->cell() == Int2(1, 1));
}

TEST(ContentPlay, LevelTitleStaysBetweenTheTopButtons) {
    ContentScene s(kOneRoom);
    s.StartPlay();
    SceneObject* title = s.Find("LevelNumber");
    ASSERT_NE(title, nullptr);
    UILabel* label = title->GetBehaviour<UILabel>();
    s.ui->Refresh();
    const Rect2& restart = s.Find(kRestartButton)->GetBehaviour<UIRect>()->rect();
    const Rect2& menu = s.Find(kMenuButton)->GetBehaviour<UIRect>()->rect();
    for (const char* text : {"LEVEL 1", "LEVEL 62", "LEVEL 155"}) {  // imported sets run past the shipped 62
        label->SetText(text);
        s.ui->Refresh();
        const Rect2& box = title->GetBehaviour<UIRect>()->rect();
        label->Layout(box);  // drawing lays labels out; these tests do not draw
        ASSERT_FALSE(label->fontMissing());
        ASSERT_FALSE(label->glyphQuads().empty()) << text;
        float left = 1e9f, right = -1e9f;
        for (const UILabel::GlyphQuad& q : label->glyphQuads()) {
            left = std::min(left, box.min.x + q.rect.min.x);
            right = std::max(right, box.min.x + q.rect.max.x);
        }
        EXPECT_GE(left, restart.max.x) << text << " at size " << label->appliedSize();
        EXPECT_LE(right, menu.min.x) << text << " at size " << label->appliedSize();
    }
}

// The host stops drawing while the probe says the game is at rest: whatever changes the picture must end the
// rest in the frame it happens, and writing what is already there must not.
TEST(ContentRest, WhatChangesThePictureEndsRestAndNothingElseDoes) {
    ContentScene s(kOneRoom);
    s.StartPlay();
    SceneRenderer scene(*s.engine);
    scene.SetHeadless(true);
    RestProbe probe(*s.engine, scene, *s.ui);
    auto settle = [&] {
        int still = 0;
        for (int i = 0; i < 1200 && still < 10; ++i) {
            s.loop->Step();
            still = probe.AtRest() ? still + 1 : 0;
        }
        return still >= 10;
    };
    ASSERT_TRUE(settle());
    GridTile* tile = s.game()->grid->GetTile({1, 1});
    ASSERT_NE(tile, nullptr);
    SceneObject& t = tile->object();
    MeshRenderer* top = t.GetBehaviourInChildren<MeshRenderer>();
    ASSERT_NE(top, nullptr);
    SceneObject* counter = s.Find(extras_names::kCounter);
    ASSERT_NE(counter, nullptr);
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool endsRest;
    };
    const Case cases[] = {
        {"a tile moved", [&] { t.SetLocalPosition(t.localPosition() + Vec3(0, 0.2f, 0)); }, true},
        {"a tile moved back", [&] { t.SetLocalPosition(t.localPosition() - Vec3(0, 0.2f, 0)); }, true},
        {"a tile given the transform it has", [&] {
             t.SetLocalPosition(t.localPosition());
             t.SetLocalRotation(t.localRotation());
             t.SetLocalScale(t.localScale());
         }, false},
        {"a renderer switched off", [&] { top->SetEnabled(false); }, true},
        {"a renderer switched on", [&] { top->SetEnabled(true); }, true},
        {"a tile hidden", [&] { t.SetActive(false); }, true},
        {"and shown", [&] { t.SetActive(true); }, true},
        {"the counter's text", [&] { counter->GetBehaviour<UILabel>()->SetText("MOVES 99   PUSHES 9"); }, true},
        {"the camera turned", [&] { camera->object().SetLocalRotation(camera->object().localRotation() *
                                                                       Quat(Vec3(0, 0.01f, 0))); }, true},
        {"nothing", [] {}, false},
    };
    for (const Case& c : cases) {
        c.change();
        s.loop->Step();
        EXPECT_EQ(probe.AtRest(), !c.endsRest) << c.what;
        ASSERT_TRUE(settle()) << "after " << c.what;
    }
}

TEST(ContentManagers, TemplatesExistAndTheRightOnesSurviveSceneLoads) {
    ContentScene s(kOneRoom);
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    struct Case {
        const char* name;
        bool survives;
    };
    for (Case c : {Case{"GameEvents", true}, Case{"SceneManager", true}, Case{"AnalyticsManager", true},
                   Case{"Sfx", true}, Case{"Bgm", true}, Case{"Levels", false}, Case{"CoinsManager", false},
                   Case{"SkinManager", false}, Case{"AdManager", false}}) {
        SceneObject* o = s.Find(c.name);
        if (!o) o = s.engine->Instantiate(c.name);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->scene() == s.engine->persistentScene(), c.survives) << c.name;
    }
    EXPECT_NE(s.Find(kPlayButton), nullptr);
}

TEST(ContentMenu, PlayButtonOpensThePlaySceneOnTheCurrentLevel) {
    ContentScene s(std::string(kOneRoom) + "\n#####\n#@$.#\n#####\n");
    s.store->SetInt(Levels::kLevelIndexKey, 1);
    s.store->SetInt(Levels::kLastLevelIndexKey, 1);
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    s.Click(kPlayButton);  // opens the level select; the current level's cell starts it
    s.loop->Step();
    MissionsList* levels = s.engine->FindActive<MissionsList>();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->slots.size(), 2u);
    levels->slots[1]->button->Press();
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game() != nullptr; }, 600));
    EXPECT_EQ(s.game()->levelIndex(), 1);
}

TEST(ContentLevels, BrokenLevelFileFallsBackToBuiltInLevelsWithAnError) {
    LogCapture capture;
    ContentScene s("#####\n#@@.#\n#####\n");
    s.StartPlay();
    ASSERT_NE(s.player(), nullptr) << "still a level to play";
    EXPECT_TRUE(capture.Contains(s.levelsFile.filename().string(), LogLevel::Error)) << "the error names the file";
}

// A stored index outside a two-level set (left by a longer set, or written raw) is the nearest level for
// everything that shows or reports it: the board built, the level-start event, the HUD title and the menu's
// title, and the level select's unlocked cells.
TEST(ContentLevels, AStoredIndexOutsideTheSetReadsAsTheNearestLevel) {
    struct Case {
        int32_t stored, storedLast, expected;
        const char* cells;  // the level select: C current, F completed, L locked
    };
    const Case cases[] = {{999, 999, 1, "FF"}, {5, 1, 1, "FC"}, {-1, 0, 0, "CL"}, {-3, -2, 0, "CL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ContentScene s(std::string(kOneRoom) + "\n" + kOneRoom);
        s.store->SetInt(Levels::kLastLevelIndexKey, c.storedLast);
        std::vector<int32_t> started;
        GameEvents::Instance()->onLevelStarted.Add([&](int32_t i) { started.push_back(i); });
        s.StartPlay(c.stored);
        ASSERT_NE(s.game(), nullptr);
        EXPECT_EQ(s.game()->levelIndex(), c.expected);
        EXPECT_EQ(started, std::vector<int32_t>{c.expected});
        SceneObject* title = s.Find("LevelNumber");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetBehaviour<UILabel>()->text(), "LEVEL " + std::to_string(c.expected + 1));

        s.engine->LoadSceneNow(Game::kMenuScene);
        s.loop->Step(5);
        title = s.Find("LevelNumber");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetBehaviour<UILabel>()->text(), "LEVEL " + std::to_string(c.expected + 1));
        s.Click(kPlayButton);
        s.loop->Step(20);
        MissionsList* list = s.engine->FindActive<MissionsList>();
        ASSERT_NE(list, nullptr);
        std::string seen;
        for (auto& h : list->slots)
            seen += h->button->interactable ? (h->bgFrame->object().activeSelf() ? 'F' : 'C') : 'L';
        EXPECT_EQ(seen, c.cells);
    }
}

// Pushing the obstacle against a wall with no goal along it loses the level: the notice comes up over the board
// without stopping play, its undo (tapped where it is drawn) takes the push back and the notice goes away; walks and
// pushes that keep the level winnable never show it.
TEST(ContentPlay, ALostPositionShowsTheNoticeAndItsUndoTakesItBack) {
    using namespace lost_notice_names;
    ContentScene s(kOneRoom);
    s.StartPlay();
    ASSERT_NE(s.player(), nullptr);
    auto step = [&](Int2 d) {
        s.player()->MoveTo(d);
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.Idle(); }, 300));
        s.loop->Step(40);  // longer than the notice's delay
    };
    auto noticeShown = [&] {
        SceneObject* o = s.Find(kNotice);
        return o && o->activeInHierarchy();
    };
    step({-1, 0});
    step({0, 1});
    EXPECT_FALSE(noticeShown()) << "walking loses nothing";
    step({1, 0});  // the obstacle goes against the right wall, away from the goal's column
    ASSERT_TRUE(noticeShown());
    step({0, -1});
    EXPECT_EQ(s.player()->cell(), (Int2{1, 1})) << "the player may go on moving";
    EXPECT_TRUE(noticeShown());
    step({0, 1});

    SceneObject* undo = s.Find(kUndoButton);
    ASSERT_NE(undo, nullptr);
    s.ui->Refresh();
    const Vec2 at = undo->GetBehaviour<UIRect>()->screenRect().center();
    UIGraphic* hit = s.ui->HitTest(at);
    const SceneObject* o = hit ? &hit->object() : nullptr;
    while (o && o != undo) o = o->parent();
    ASSERT_NE(o, nullptr) << "the notice's undo is on top where it is drawn";
    auto tapUndo = [&] {
        Input& in = s.engine->input();
        in.PushPointer({PointerEventType::Down, 1, at, s.engine->realTime()});
        in.PushPointer({PointerEventType::Up, 1, at, s.engine->realTime()});
        s.loop->Step(2);
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.Idle(); }, 300));
        s.loop->Step(2);
    };
    tapUndo();
    tapUndo();
    EXPECT_TRUE(noticeShown()) << "undoing the walks after the push leaves it lost";
    tapUndo();
    EXPECT_FALSE(noticeShown()) << "undoing the push makes it winnable again";
    EXPECT_EQ(s.player()->cell(), (Int2{0, 2}));
    step({0, -1});
    step({1, 0});
    step({0, 1});  // pushes the obstacle onto the goal: won
    EXPECT_FALSE(noticeShown());
}

}  // namespace
}  // namespace sq
