// The game as wired for players: the play scene built from a level file, swipes through the UI system moving the
// player the way the screen shows it, a win opening the level-completed panel that advances and continues, the
// HUD's restart, and the managers' templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "board/level_spawner.h"
#include "content/collections_screen.h"
#include "content/daily_play.h"
#include "content/game_content.h"
#include "content/imported_levels.h"
#include "content/lost_notice.h"
#include "content/par_marks.h"
#include "content/play_extras.h"
#include "content/rest_probe.h"
#include "content/screens.h"
#include "content/screens_looks.h"
#include "core/managers/game_events.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"
#include "progress/best_results.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "ui/panel_manager.h"
#include "ui/scene_manager.h"
#include "ui/screens/missions_list.h"
#include "ui/widgets/ui_confetti.h"
#include "support/scratch.h"
#include "hud_layout.h"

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
        levelsFile = sq::testing::ProcessTempPath(
            std::string("squish-content-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), ".txt");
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
        Camera* camera = Camera::Main(*s.engine);
        ASSERT_NE(camera, nullptr);
        const Vec3 a = camera->WorldToScreenPoint(from);
        const Vec3 b = camera->WorldToScreenPoint(p->object().position());
        const Vec2 moved(b.x - a.x, b.y - a.y);
        EXPECT_GT(glm::dot(glm::normalize(moved), glm::normalize(c.drag)), 0.9f)
            << "finger " << c.finger << ": on screen the player moved by (" << moved.x << ", " << moved.y << ")";
    }
}

TEST(ContentPlay, TheFrameThatReadsAKeyOrASwipeAlreadyDrawsTheJellyMoved) {
    for (bool swipe : {false, true}) {
        ContentScene s(kOneRoom);
        s.StartPlay();
        GridMovement* p = s.player();
        ASSERT_NE(p, nullptr);
        uint64_t startedIn = 0;
        p->onStarted.Add([&](Int2) { startedIn = s.engine->frameCount(); });
        const Vec3 before = p->object().position();
        Input& in = s.engine->input();
        if (swipe) {
            in.PushPointer({PointerEventType::Down, 1, {270, 480}, s.engine->realTime()});
            s.loop->Step();
            in.PushPointer({PointerEventType::Move, 1, {470, 480}, s.engine->realTime()});
        } else {
            in.PushKey({KeyCode::Right, true, false, false, s.engine->realTime()});
        }
        s.loop->Step();
        ASSERT_EQ(startedIn, s.engine->frameCount()) << (swipe ? "swipe" : "key") << ": read in the frame just run";
        EXPECT_GT(glm::distance(p->object().position(), before), 1e-3f)
            << (swipe ? "swipe" : "key") << ": the frame that read it drew the jelly where it stood";
    }
}

TEST(ContentPlay, WinOpensTheCompletedPanelWhichAdvancesAndContinues) {
    ContentScene s(std::string(kOneRoom) + "\n#####\n#@$.#\n#####\n");
    s.StartPlay();
    SceneObject* confettiObject = s.game()->confetti.Get();
    auto* confetti = confettiObject ? confettiObject->GetBehaviour<UIConfetti>() : nullptr;
    ASSERT_NE(confetti, nullptr);
    const Rgba pieceColor = Rgba::FromHex(0x13a5e7);
    confetti->colors = {pieceColor};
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
    // The confetti is drawn over the card's dimming overlay, not under it.
    {
        const uint32_t piece = UIDrawList::PackColor(pieceColor);
        const auto& vertices = s.ui->BuildDrawList().vertices();
        size_t lastOverlay = 0, firstPiece = vertices.size();
        for (size_t i = 0; i < vertices.size(); ++i) {
            if ((vertices[i].color & 0xffffffu) == 0x451b2bu) lastOverlay = i;
            if (vertices[i].color == piece) firstPiece = std::min(firstPiece, i);
        }
        ASSERT_LT(firstPiece, vertices.size()) << "confetti drawn";
        ASSERT_GT(lastOverlay, 0u) << "the dimming overlay drawn";
        EXPECT_GT(firstPiece, lastOverlay);
    }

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
    // Imported sets run past the shipped 62, and imported levels are titled by their own set.
    for (const char* text : {"LEVEL 1", "LEVEL 62", "LEVEL 155", "IMPORTED 1", "IMPORTED 12"}) {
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
        float low = 1e9f, high = -1e9f;
        for (const UILabel::GlyphQuad& q : label->glyphQuads()) {
            low = std::min(low, q.rect.min.y);
            high = std::max(high, q.rect.min.y);
        }
        EXPECT_LT(high - low, label->appliedSize() * 0.5f) << text << " runs on one line";
    }
}

// The HUD shows the balance that hints are paid from and the hint's price on its button, every element clear of
// the others; after a win it stays in sight under the completed card, but nothing on it answers.
TEST(ContentPlay, HudShowsBalanceAndHintPriceAndStaysInSightAfterAWin) {
    ContentScene s(std::string(kOneRoom) + "\n#####\n#@$.#\n#####\n");
    s.store->SetInt(CoinsManager::COINS_KEY, 37);
    s.StartPlay();
    s.ui->Refresh();
    SceneObject* balance = s.Find(extras_names::kHudBalance);
    SceneObject* price = s.Find(extras_names::kHintPrice);
    ASSERT_NE(balance, nullptr);
    ASSERT_NE(price, nullptr);
    SceneObject* amount = balance->FindChild("Amount");
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetBehaviour<UILabel>()->text(), "37");
    EXPECT_EQ(price->GetBehaviour<UILabel>()->text(), std::to_string(PlayExtras::HINT_PRICE));
    const char* names[] = {kRestartButton, kMenuButton, kSettingsButton, extras_names::kHudBalance,
                           extras_names::kCounter, "LevelNumber", extras_names::kUndoButton,
                           extras_names::kHintButton, extras_names::kRedoButton};
    for (size_t i = 0; i < std::size(names); ++i)
        for (size_t j = i + 1; j < std::size(names); ++j) {
            const char *a = names[i], *b = names[j];
            const Rect2 ra = s.Find(a)->GetBehaviour<UIRect>()->screenRect();
            const Rect2 rb = s.Find(b)->GetBehaviour<UIRect>()->screenRect();
            const bool apart = ra.max.x <= rb.min.x || rb.max.x <= ra.min.x || ra.max.y <= rb.min.y ||
                               rb.max.y <= ra.min.y;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    // The price sits inside its button.
    const Rect2 button = s.Find(extras_names::kHintButton)->GetBehaviour<UIRect>()->screenRect();
    const Rect2 tag = price->GetBehaviour<UIRect>()->screenRect();
    EXPECT_TRUE(tag.min.x >= button.min.x && tag.max.x <= button.max.x && tag.min.y >= button.min.y &&
                tag.max.y <= button.max.y);

    s.engine->input().PushKey({KeyCode::Down, true});
    s.loop->Step();
    s.engine->input().PushKey({KeyCode::Down, false});
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 600));
    s.loop->Step(60);
    SceneObject* hud = s.Find("HUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->activeInHierarchy());
    EXPECT_GT(hud->GetBehaviour<UIGroup>()->alpha, 0.99f) << "the HUD stays in sight";
    for (const char* n : {kRestartButton, kMenuButton, extras_names::kHintButton})
        EXPECT_FALSE(s.Find(n)->GetBehaviour<UIButton>()->IsInteractable()) << n;
}

// Plays the one-room level at w x h and wins it with one press of Down; false if the level never finished.
bool WinOneRoomAt(ContentScene& s, int w, int h) {
    s.engine->input().SetScreenSize(w, h);
    s.StartPlay();
    s.engine->input().PushKey({KeyCode::Down, true});
    s.loop->Step();
    s.engine->input().PushKey({KeyCode::Down, false});
    return s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 600);
}

// The completed card over the dimmed HUD, on phones and windows of either orientation: the card, its stars and
// its balance cover no part of any HUD element, except that the card's balance lies exactly over the HUD's
// (the coins fly into the place the player knows); everything lies on screen.
TEST(ContentPlay, CompletedCardLeavesEveryHudElementWholeAtEverySize) {
    const auto& hudNames = test::kHudElementNames;
    const auto apart = test::RectsApart;
    for (auto [w, h] : {std::pair{540, 960}, {360, 640}, {1080, 1920}, {720, 1600}, {768, 1024}, {960, 540},
                        {800, 480}, {640, 360}, {1920, 1080}, {2560, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ContentScene s(kOneRoom);
        ASSERT_TRUE(WinOneRoomAt(s, w, h)) << size;
        for (int i = 0; i < 120; ++i) {  // the panel's entrance, laid out each frame as drawing does
            s.loop->Step();
            s.ui->Refresh();
        }
        SceneObject* panel = s.Find(PanelManager::kPanelLevelCompleted);
        ASSERT_TRUE(panel && panel->activeInHierarchy()) << size;
        SceneObject* card = panel->FindChild("Card");
        ASSERT_NE(card, nullptr);
        std::vector<std::pair<std::string, Rect2>> cardParts{{"the card", card->GetBehaviour<UIRect>()->screenRect()}};
        for (SceneObject* parent : {panel, card})
            for (SceneObject* child : parent->children())
                if (child->name() == "Star")
                    cardParts.emplace_back("a star", child->GetBehaviour<UIRect>()->screenRect());
        ASSERT_EQ(cardParts.size(), 4u);
        const Rect2 pill = panel->FindChild(sq::screen_names::kBalance)->GetBehaviour<UIRect>()->screenRect();
        for (const auto& [what, r] : cardParts) {
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h) << size << ": " << what;
            for (const char* n : hudNames)
                EXPECT_TRUE(apart(r, s.Find(n)->GetBehaviour<UIRect>()->screenRect())) << size << ": " << what
                                                                                        << " overlaps " << n;
        }
        const Rect2 hudPill = s.Find(extras_names::kHudBalance)->GetBehaviour<UIRect>()->screenRect();
        EXPECT_NEAR(pill.min.x, hudPill.min.x, 1.0f) << size;
        EXPECT_NEAR(pill.min.y, hudPill.min.y, 1.0f) << size;
        EXPECT_NEAR(pill.max.x, hudPill.max.x, 1.0f) << size;
        EXPECT_NEAR(pill.max.y, hudPill.max.y, 1.0f) << size;
        for (const char* n : hudNames) {
            if (std::string(n) == extras_names::kHudBalance) continue;
            EXPECT_TRUE(apart(pill, s.Find(n)->GetBehaviour<UIRect>()->screenRect()))
                << size << ": the card's balance overlaps " << n;
        }
    }
}

// The confetti bursts from the card's big star where it is drawn once the card has landed, at phone and
// landscape sizes.
TEST(ContentPlay, ConfettiBurstsFromTheBigStarAtEverySize) {
    for (auto [w, h] : {std::pair{540, 960}, {360, 640}, {720, 1600}, {768, 1024}, {960, 540}, {800, 480},
                        {640, 360}, {1920, 1080}, {2560, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ContentScene s(kOneRoom);
        ASSERT_TRUE(WinOneRoomAt(s, w, h)) << size;
        SceneObject* confettiObject = s.game()->confetti.Get();
        ASSERT_NE(confettiObject, nullptr);
        auto* confetti = confettiObject->GetBehaviour<UIConfetti>();
        ASSERT_NE(confetti, nullptr);
        int frames = 0;
        do {  // laid out each frame as drawing does
            s.loop->Step();
            s.ui->Refresh();
        } while (confetti->waiting() && ++frames < 300);
        ASSERT_FALSE(confetti->waiting()) << size;
        for (int i = 0; i < 60; ++i) {  // the card's landing, if the burst did not wait for it
            s.loop->Step();
            s.ui->Refresh();
        }
        SceneObject* card = s.Find(PanelManager::kPanelLevelCompleted)->FindChild("Card");
        Rect2 big{{0, 0}, {0, 0}};
        for (SceneObject* child : card->children())
            if (child->name() == "Star" && child->GetBehaviour<UIRect>()->screenRect().width() > big.width())
                big = child->GetBehaviour<UIRect>()->screenRect();
        const float k = confettiObject->GetBehaviour<UIRect>()->screenRect().width() /
                        confettiObject->GetBehaviour<UIRect>()->rect().width();
        const Vec2 from = Vec2{w * 0.5f, h * 0.5f} + confetti->origin * k;
        EXPECT_NEAR(from.x, big.center().x, 2.0f) << size;
        EXPECT_NEAR(from.y, big.center().y, 2.0f) << size;
    }
}

// In landscape every panel is laid out for the window's height: its card fills most of it (or, when what it
// holds is short, is drawn at the HUD's landscape size with room to spare), lies wholly on screen with nothing
// drawn off it, its buttons stand apart and each is hit where it is drawn; turned back to portrait it is as
// built.
TEST(ContentPlay, PanelsFillTheWindowsHeightInLandscape) {
    struct Case {
        int scene;
        const char* panel;
        const char* card;
        float fill;  // of the window's height the card takes at least
    };
    const Case cases[] = {
        {Game::kMenuScene, PanelManager::kPanelSkins, "Card", 0.75f},
        {Game::kMenuScene, PanelManager::kPanelLevels, "Card", 0.75f},
        {Game::kMenuScene, collection_names::kPanel, "Card", 0.75f},
        {Game::kMenuScene, kPanelSettings, "Card", 0.75f},
        {Game::kMenuScene, PanelManager::kPanelMessage, "Box", 0.7f},
        {Game::kPlayScene, PanelManager::kPanelLevelFailed, "Card", 0.75f},
        {Game::kPlayScene, PanelManager::kPanelMessage, "Box", 0.7f},
        // Between the HUD's columns and under its title row (the stars over the card's top edge).
        {Game::kPlayScene, PanelManager::kPanelLevelCompleted, "Card", 0.6f},
    };
    const auto apart = test::RectsApart;
    for (const Case& c : cases) {
        ContentScene s(kOneRoom);
        if (c.scene == Game::kPlayScene) s.StartPlay();
        else {
            s.engine->LoadSceneNow(Game::kMenuScene);
            s.loop->Step(2);
        }
        auto open = [&] {
            if (std::string(c.panel) == PanelManager::kPanelLevelCompleted) {  // won as a player wins it
                s.engine->input().PushKey({KeyCode::Down, true});
                s.loop->Step();
                s.engine->input().PushKey({KeyCode::Down, false});
                ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 600));
            } else {
                PanelManager* panels = PanelManager::Instance();
                ASSERT_NE(panels, nullptr);
                panels->showPanel(c.panel);
            }
            for (int i = 0; i < 120; ++i) {  // the panel's entrance, laid out each frame as drawing does
                s.loop->Step();
                s.ui->Refresh();
            }
        };
        open();
        SceneObject* panel = s.Find(c.panel);
        ASSERT_TRUE(panel && panel->activeInHierarchy()) << c.panel;
        SceneObject* card = panel->FindChild(c.card);
        ASSERT_NE(card, nullptr) << c.panel;
        const Rect2 portrait = card->GetBehaviour<UIRect>()->screenRect();
        for (auto [w, h] : {std::pair{960, 540}, {640, 360}, {1920, 1080}, {2560, 720}}) {
            const std::string at = std::string(c.panel) + " at " + std::to_string(w) + "x" + std::to_string(h);
            s.engine->input().SetScreenSize(w, h);
            for (int i = 0; i < 3; ++i) {
                s.loop->Step();
                s.ui->Refresh();
            }
            const Rect2 r = card->GetBehaviour<UIRect>()->screenRect();
            // A card sized to a short content (one collection, a few levels) is shown at the HUD's landscape
            // size, as large as everything else on the screen; grown further to fill the height, its rows and
            // cells would outgrow the HUD's. Any other card is held back only by the room.
            const screens::LandscapeFit* fit = panel->GetBehaviour<screens::LandscapeFit>();
            ASSERT_NE(fit, nullptr) << at;
            const float hud = std::min(float(w) / float(h), 1920.0f / 1080);
            const bool atHudSize = fit->scale() >= hud - 1e-3f;
            EXPECT_GE(r.height(), (atHudSize ? 0.4f : c.fill) * h) << at;
            std::vector<UIButton*> buttons;
            std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
                if (!o.activeInHierarchy()) return;
                if (o.GetBehaviour<screens::DrawnOver>()) return;  // kept over the HUD's balance, checked elsewhere
                if (&o != panel)
                    if (UIRect* rect = o.GetBehaviour<UIRect>())
                        if (o.GetBehaviour<UIGraphic>() && rect->rect().width() > 0) {
                            const Rect2 d = rect->screenRect();
                            EXPECT_TRUE(d.min.x >= -0.5f && d.min.y >= -0.5f && d.max.x <= w + 0.5f &&
                                        d.max.y <= h + 0.5f)
                                << at << ": " << o.name() << " leaves the screen";
                        }
                if (UIButton* b = o.GetBehaviour<UIButton>(); b && b->IsInteractable()) buttons.push_back(b);
                for (SceneObject* child : o.children()) visit(*child);
            };
            visit(*panel);
            ASSERT_FALSE(buttons.empty()) << at;
            for (size_t i = 0; i < buttons.size(); ++i) {
                const Rect2 a = buttons[i]->object().GetBehaviour<UIRect>()->screenRect();
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_TRUE(apart(a, buttons[j]->object().GetBehaviour<UIRect>()->screenRect()))
                        << at << ": " << buttons[i]->object().name() << " overlaps " << buttons[j]->object().name();
                UIGraphic* hit = s.ui->HitTest(a.center());
                const UIButton* got = nullptr;
                for (SceneObject* o = hit ? &hit->object() : nullptr; o && !got; o = o->parent())
                    got = o->GetBehaviour<UIButton>();
                EXPECT_EQ(got, buttons[i]) << at << ": " << buttons[i]->object().name() << " is not hit where drawn";
            }
        }
        s.engine->input().SetScreenSize(540, 960);
        for (int i = 0; i < 3; ++i) {
            s.loop->Step();
            s.ui->Refresh();
        }
        const Rect2 back = card->GetBehaviour<UIRect>()->screenRect();
        EXPECT_NEAR(back.min.x, portrait.min.x, 0.5f) << c.panel;
        EXPECT_NEAR(back.min.y, portrait.min.y, 0.5f) << c.panel;
        EXPECT_NEAR(back.height(), portrait.height(), 0.5f) << c.panel;
    }
}

// A card ends a margin below what it holds, in portrait and landscape: one level or collection, a few rows of
// cells, and a page of collections with MORE under it. Before, both cards kept the size of a full page.
TEST(ContentMenu, CardsEndAMarginBelowWhatTheyHold) {
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += std::string(kOneRoom) + "\n";
    struct Case {
        const char* what;
        const std::string* levels;  // the level file; kOneRoom when null
        int imported;               // collections imported beside it
        const char* panel;
    };
    const Case cases[] = {
        {"one level", nullptr, 0, PanelManager::kPanelLevels},
        {"twelve levels", &twelve, 0, PanelManager::kPanelLevels},
        {"one collection", nullptr, 0, collection_names::kPanel},
        {"eight collections", nullptr, 7, collection_names::kPanel},
    };
    for (const Case& c : cases) {
        const std::filesystem::path folder = sq::testing::ProcessTempPath("squish-cards", "");
        std::filesystem::create_directories(folder);
        ImportedLevels::SetFolder(folder);
        {
            ContentScene s(c.levels ? *c.levels : std::string(kOneRoom));
            for (int i = 0; i < c.imported; ++i) {  // boards of different widths, so that none is a copy
                const std::string n = std::to_string(i);
                const std::string text = "Title: Set " + n + "\n" + std::string(size_t(i + 5), '#') + "\n#@$" +
                                         std::string(size_t(i), ' ') + ".#\n" + std::string(size_t(i + 5), '#') + "\n";
                ASSERT_TRUE(ImportedLevels::ImportText(text, "set" + n + ".sok").ok) << text;
            }
            s.engine->LoadSceneNow(Game::kMenuScene);
            s.loop->Step(2);
            PanelManager* panels = PanelManager::Instance();
            ASSERT_NE(panels, nullptr);
            if (std::string(c.panel) == PanelManager::kPanelLevels) {
                MissionsList* list = panels->showPanel<MissionsList>(c.panel);
                ASSERT_NE(list, nullptr);
                list->Init();
            } else {
                ShowCollections();
            }
            for (auto [w, h] : {std::pair{540, 960}, {960, 540}, {640, 360}}) {
                const std::string at = std::string(c.what) + " at " + std::to_string(w) + "x" + std::to_string(h);
                s.engine->input().SetScreenSize(w, h);
                for (int i = 0; i < 120; ++i) {
                    s.loop->Step();
                    s.ui->Refresh();
                }
                SceneObject* card = s.Find(c.panel)->FindChild("Card");
                ASSERT_NE(card, nullptr) << at;
                UIRect* cr = card->GetBehaviour<UIRect>();
                const Rect2 box = cr->screenRect();
                const float perUnit = box.height() / cr->rect().height();
                float lowest = box.max.y;
                int buttons = 0;
                std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
                    if (!o.activeInHierarchy()) return;
                    if (o.GetBehaviour<UIButton>() && o.name() != collection_names::kCloseButton &&
                        o.name() != screen_names::kLevelsCloseButton) {
                        lowest = std::min(lowest, o.GetBehaviour<UIRect>()->screenRect().min.y);
                        ++buttons;
                    }
                    for (SceneObject* child : o.children()) visit(*child);
                };
                visit(*card);
                ASSERT_GT(buttons, 0) << at;
                const float gap = (lowest - box.min.y) / perUnit;  // in the card's own units
                EXPECT_GT(gap, 20) << at;
                EXPECT_LT(gap, 130) << at << ": the card runs on below what it holds";
            }
        }
        ImportedLevels::SetFolder(".");
        std::filesystem::remove_all(folder);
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
    Camera* camera = Camera::Main(*s.engine);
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

// Turned to landscape, the HUD keeps the size it has in portrait and stands in two columns beside the board,
// nothing overlapping; turned back it is as built.
TEST(ContentPlay, LandscapeHudKeepsItsSizeInColumnsBesideTheBoard) {
    ContentScene s(kOneRoom);
    s.StartPlay();
    s.ui->Refresh();
    const Vec2 portraitRetry = s.Find(kRestartButton)->GetBehaviour<UIRect>()->screenRect().size();
    const Vec2 portraitHint = s.Find(extras_names::kHintButton)->GetBehaviour<UIRect>()->screenRect().center();
    s.engine->input().SetScreenSize(960, 540);
    s.loop->Step(2);
    s.ui->Refresh();
    const Vec2 wideRetry = s.Find(kRestartButton)->GetBehaviour<UIRect>()->screenRect().size();
    EXPECT_NEAR(wideRetry.x, portraitRetry.x, 1.0f) << "the same size as in portrait";
    EXPECT_NEAR(wideRetry.y, portraitRetry.y, 1.0f);
    const char* names[] = {kRestartButton, kMenuButton, kSettingsButton, extras_names::kHudBalance,
                           extras_names::kCounter, "LevelNumber", extras_names::kUndoButton,
                           extras_names::kHintButton, extras_names::kRedoButton};
    for (size_t i = 0; i < std::size(names); ++i)
        for (size_t j = i + 1; j < std::size(names); ++j) {
            const Rect2 a = s.Find(names[i])->GetBehaviour<UIRect>()->screenRect();
            const Rect2 b = s.Find(names[j])->GetBehaviour<UIRect>()->screenRect();
            EXPECT_TRUE(a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y)
                << names[i] << " overlaps " << names[j];
        }
    // The columns leave the middle to the board: only the title sits above it, nothing below.
    for (const char* n : names) {
        if (std::string(n) == "LevelNumber") continue;
        const Rect2 r = s.Find(n)->GetBehaviour<UIRect>()->screenRect();
        EXPECT_TRUE(r.max.x <= 960 * 0.27f || r.min.x >= 960 * 0.73f) << n << " is in the board's column";
    }
    s.engine->input().SetScreenSize(540, 960);
    s.loop->Step(2);
    s.ui->Refresh();
    const Vec2 back = s.Find(extras_names::kHintButton)->GetBehaviour<UIRect>()->screenRect().center();
    EXPECT_NEAR(back.x, portraitHint.x, 0.5f);
    EXPECT_NEAR(back.y, portraitHint.y, 0.5f);
}

// The first scene of a run reports its level start like any later one: started straight into play (as --level
// and --daily do), the level start reaches the sinks, and the scene loaded again reports it once more, not twice.
TEST(ContentAnalytics, TheFirstSceneOfARunReportsItsLevelStart) {
    ContentScene s(kOneRoom);
    auto starts = [&] {
        std::vector<std::string> got;
        for (const EventRecord& e : s.store->ReadEvents())
            if (e.name.find("level_start") == 0) got.push_back(e.sink + " " + e.name + " " + e.paramsJson);
        return got;
    };
    const std::vector<std::string> once = {R"(engine level_start {"level":1})",
                                           R"(social level_started {"level_name":"1"})"};
    s.StartPlay();
    EXPECT_EQ(starts(), once);
    s.StartPlay();
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(starts(), twice);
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

// The menu's elements, imported levels' button included, stand apart and on screen in either orientation; in
// landscape they have the size the HUD has there instead of shrinking with the window's height, and the window
// turning back gives the portrait layout as built.
TEST(ContentMenu, MenuElementsStandApartAtEverySizeAndKeepTheHudsSizeInLandscape) {
    ContentScene s(kOneRoom);
    const char* names[] = {"Title", "LevelNumber", kPlayButton, DailyPlay::kMenuButton,
                           extras_names::kImportedButton, "ImportMessage", "Button-Skins", kSettingsButton,
                           screen_names::kBalance};
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    s.ui->Refresh();
    const Rect2 portraitPlay = s.Find(kPlayButton)->GetBehaviour<UIRect>()->screenRect();
    for (auto [w, h] : {std::pair{960, 540}, {800, 480}, {640, 360}, {1280, 540}, {2400, 1080}, {2560, 720},
                        {1024, 768}, {1920, 1080}, {360, 640}, {768, 1024}, {540, 960}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        s.engine->input().SetScreenSize(w, h);
        s.loop->Step(2);
        s.Find(extras_names::kImportedButton)->SetActive(true);  // shown once there are imported levels
        s.ui->Refresh();
        std::vector<std::pair<const char*, Rect2>> rects;
        for (const char* n : names) {
            SceneObject* o = s.Find(n);
            ASSERT_NE(o, nullptr) << n;
            ASSERT_TRUE(o->activeInHierarchy()) << n;
            const Rect2 r = o->GetBehaviour<UIRect>()->screenRect();
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= w && r.max.y <= h) << size << ": " << n;
            rects.emplace_back(n, r);
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect2 &a = rects[i].second, &b = rects[j].second;
                EXPECT_TRUE(a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y)
                    << size << ": " << rects[i].first << " overlaps " << rects[j].first;
            }
        for (const char* n : {kPlayButton, extras_names::kImportedButton}) {  // one word, one line
            SceneObject* text = s.Find(n)->FindChild("Face")->FindChild("Text");
            UILabel* label = text->GetBehaviour<UILabel>();
            label->Layout(text->GetBehaviour<UIRect>()->rect());
            EXPECT_EQ(label->lineCount(), 1) << size << ": " << n;
        }
        if (w > h) {
            const float hud = std::min(w / 1920.0f, h / 1080.0f);
            EXPECT_NEAR(rects[2].second.height(), 200 * hud, 1.0f) << size << ": PLAY at the HUD's landscape size";
        }
    }
    const Rect2 back = s.Find(kPlayButton)->GetBehaviour<UIRect>()->screenRect();
    EXPECT_NEAR(back.min.x, portraitPlay.min.x, 0.5f);
    EXPECT_NEAR(back.min.y, portraitPlay.min.y, 0.5f);
    EXPECT_NEAR(back.height(), portraitPlay.height(), 0.5f);
}

TEST(ContentStars, StarsFollowTheBestResultAgainstThePar) {
    struct Case {
        bool won;
        int32_t best, par, stars;
    };
    const Case cases[] = {{false, 0, 10, 0}, {true, 30, 0, 3}, {true, 10, 10, 3}, {true, 9, 10, 3},
                          {true, 12, 10, 2}, {true, 13, 10, 1}, {true, 6, 4, 2},  {true, 7, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StarsFor(c.won, c.best, c.par), c.stars) << c.best << " against par " << c.par;
}

// A won level's cell shows the stars of its stored best inside the cell, under its number; a level not won yet
// shows none. The completed card reads the same stars.
TEST(ContentMenu, LevelSelectCellsShowTheirStarsInsideTheCell) {
    ContentScene s(std::string(kOneRoom) + "\n#####\n#@$.#\n#####\n");
    s.store->SetInt(Levels::kLastLevelIndexKey, 1);
    BestResults::Record(0, 4, 1);
    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    s.Click(kPlayButton);
    s.loop->Step(3);
    s.ui->Refresh();
    MissionsList* levels = s.engine->FindActive<MissionsList>();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->slots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SceneObject& cell = levels->slots[i]->object();
        SceneObject* band = cell.FindChild("Par");
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->activeSelf(), i == 0) << "cell " << i + 1;
        if (i != 0) continue;
        EXPECT_EQ(StarsOfLevel(0), 3);
        const Rect2 box = cell.GetBehaviour<UIRect>()->screenRect();
        const Rect2 number = levels->slots[i]->textNumber->GetBehaviour<UIRect>()->screenRect();
        int gold = 0;
        for (SceneObject* star : band->children()) {
            const Rect2 r = star->GetBehaviour<UIRect>()->screenRect();
            EXPECT_TRUE(r.min.x >= box.min.x && r.max.x <= box.max.x && r.min.y >= box.min.y && r.max.y <= box.max.y)
                << "a star leaves its cell";
            EXPECT_LE(r.max.y, number.min.y + 0.5f) << "a star covers the number";
            if (star->GetBehaviour<UIImage>()->color == screens::kGold) ++gold;
        }
        EXPECT_EQ(gold, StarsOfLevel(0));
    }
}

TEST(ContentLevels, BrokenLevelFileFallsBackToBuiltInLevelsWithAnError) {
    LogCapture capture;
    ContentScene s("#####\n#@@.#\n#####\n");
    s.StartPlay();
    ASSERT_NE(s.player(), nullptr) << "still a level to play";
    EXPECT_TRUE(capture.Contains(s.levelsFile.filename().string(), LogLevel::Error)) << "the error names the file";
}

// The shipped boards sweep in: every tile starts at its own distance along the wave (rows from the far edge,
// columns out from the middle), not at the largest delay of the rows listed before it.
TEST(ContentWave, ShippedBoardsGrowInAsAWave) {
    auto store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope(*store);
    Settings::ForgetShared();
    Settings::Instance().tutorial1Complete = true;
    for (int32_t index : {0, 2, 3, 61}) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        Engine engine;
        HeadlessLoop loop(engine);
        engine.input().SetScreenSize(540, 960);
        RegisterGameContent(engine, {});
        store->SetInt(Levels::kLevelIndexKey, index);
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(1);
        auto* spawner = engine.FindActive<LevelSpawner>();
        ASSERT_NE(spawner, nullptr);
        const Level& level = Levels::Instance()->GetLevelByIndex(index);
        std::vector<float> raw;
        int32_t minX = 1000, maxX = -1000, maxY = -1000;
        for (const LevelEntity& e : level.entities) {
            minX = std::min(minX, e.position.x);
            maxX = std::max(maxX, e.position.x);
            maxY = std::max(maxY, e.position.y);
        }
        for (const LevelEntity& e : level.entities)
            if (IsFloor(e.type))
                raw.push_back(float(EntranceWaveDistance(e.position, (maxX - minX) / 2, maxY)) *
                              LevelSpawner::SPAWN_SPEED);
        std::vector<float> got = spawner->tileDelays();
        ASSERT_EQ(got.size(), raw.size());
        std::sort(raw.begin(), raw.end());
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < raw.size(); ++i) EXPECT_NEAR(got[i], raw[i], 1e-5f) << "tile " << i;
        std::vector<float> distinct = got;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_GE(distinct.size(), 4u) << "start times spread over the board";
    }
    Settings::ForgetShared();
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
    auto step = [&](Direction d) {
        s.player()->MoveTo(d);
        ASSERT_TRUE(s.loop->RunUntil([&] { return s.Idle(); }, 300));
        s.loop->Step(40);  // longer than the notice's delay
    };
    auto noticeShown = [&] {
        SceneObject* o = s.Find(kNotice);
        return o && o->activeInHierarchy();
    };
    step(Direction::Left);
    step(Direction::Down);
    EXPECT_FALSE(noticeShown()) << "walking loses nothing";
    step(Direction::Right);  // the obstacle goes against the right wall, away from the goal's column
    ASSERT_TRUE(noticeShown());
    step(Direction::Up);
    EXPECT_EQ(s.player()->cell(), (Int2{1, 1})) << "the player may go on moving";
    EXPECT_TRUE(noticeShown());
    step(Direction::Down);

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
    step(Direction::Up);
    step(Direction::Right);
    step(Direction::Down);  // pushes the obstacle onto the goal: won
    EXPECT_FALSE(noticeShown());
}

}  // namespace
}  // namespace sq
