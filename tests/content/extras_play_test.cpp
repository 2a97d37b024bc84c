// The extras in the wired play scene: undo and redo from the HUD and keys bring back the board, the goal glow and
// the counter; the retry button is undone in one step; a tap walks the player; a hint costs coins and shows an
// arrow until the next move; a win keeps the best result; reduced motion is stored only when switched on.
#include <gtest/gtest.h>

#include <chrono>

#include "board/jelly_shader_effect.h"
#include "core/hint/hint_search.h"
#include "extras_support.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "progress/best_results.h"
#include "progress/coins_manager.h"
#include "ui/screens/missions_list.h"

namespace sq {
namespace {

using test::ExtrasScene;
using namespace extras_names;

// Player (0, 0); obstacles (1, 0) and (1, 1); goals (2, 0) and (1, 2): one push fills one goal, not both.
const char* kTwoGoals =
    "######\n"
    "#@$.-#\n"
    "#-$--#\n"
    "#-.--#\n"
    "######\n";

std::string Label(const ExtrasScene& s, const char* name) {
    SceneObject* o = s.Find(name);
    UILabel* l = o ? o->GetBehaviour<UILabel>() : nullptr;
    return l ? l->text() : "<no label " + std::string(name) + ">";
}

ObstacleChangedPositionTrigger* GlowAt(const ExtrasScene& s, Int2 cell) {
    GridEntity* e = s.grid()->GetEntity(cell);
    return e ? e->object().GetBehaviour<ObstacleChangedPositionTrigger>() : nullptr;
}

bool SameColor(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

TEST(ExtrasUndo, HudAndKeysTakeBackAPushWithItsGlowAndCountsAndRedoBringsThemBack) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    ObstacleChangedPositionTrigger* glow = GlowAt(s, {1, 0});
    ASSERT_NE(glow, nullptr);
    auto* effect = glow->object().GetBehaviour<JellyShaderEffect>();
    const Rgba off = glow->colorOff;
    EXPECT_FALSE(glow->isOn());
    EXPECT_EQ(Label(s, kCounter), "MOVES 0   PUSHES 0");

    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step(30);  // the fade
    ASSERT_TRUE(glow->isOn());
    EXPECT_TRUE(SameColor(effect->color, glow->colorOn()));
    EXPECT_EQ(Label(s, kCounter), "MOVES 1   PUSHES 1");

    s.Press(kUndoButton);
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step(30);
    EXPECT_EQ(s.grid()->GetEntity({1, 0}), glow->object().GetBehaviour<GridEntity>());
    EXPECT_EQ(s.player()->cell(), Int2(0, 0));
    EXPECT_FALSE(glow->isOn()) << "the glow follows the obstacle off the goal";
    EXPECT_TRUE(SameColor(effect->color, off));
    EXPECT_EQ(Label(s, kCounter), "MOVES 0   PUSHES 0");
    EXPECT_EQ(s.game()->phase(), Game::Phase::Playing);

    s.Key(KeyCode::Y);  // redo
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step(30);
    EXPECT_TRUE(glow->isOn());
    EXPECT_EQ(s.grid()->GetEntity({2, 0}), glow->object().GetBehaviour<GridEntity>());
    EXPECT_EQ(Label(s, kCounter), "MOVES 1   PUSHES 1");

    s.Key(KeyCode::Backspace);
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step(2);
    EXPECT_EQ(s.player()->cell(), Int2(0, 0));
    SceneObject* redo = s.Find(kRedoButton);
    EXPECT_TRUE(redo->GetBehaviour<UIButton>()->IsInteractable());
    SceneObject* undo = s.Find(kUndoButton);
    EXPECT_FALSE(undo->GetBehaviour<UIButton>()->IsInteractable()) << "nothing left to undo";
}

TEST(ExtrasUndo, OneUndoAfterRetryBringsTheBoardBack) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    for (Direction d : {Direction::Down, Direction::Right, Direction::Right}) {
        ASSERT_TRUE(s.player()->MoveTo(d));
        ASSERT_TRUE(s.WaitIdle());
    }
    const Int2 playerAt = s.player()->cell();
    s.Press(content_names::kRestartButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.player() && s.player()->cell() == Int2(0, 0) && s.undo() &&
                                              s.undo()->Moves() == 0 && s.undo()->CanUndo(); }, 1200));
    s.loop->Step(150);
    s.Press(kUndoButton);
    s.loop->Step(2);
    EXPECT_EQ(s.player()->cell(), playerAt);
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "dRR");
    ObstacleChangedPositionTrigger* moved = GlowAt(s, {3, 1});
    ASSERT_NE(moved, nullptr) << "the pushed obstacle is back where it was";
    EXPECT_FALSE(moved->isOn());
    EXPECT_EQ(Label(s, kCounter), "MOVES 3   PUSHES 2");
}

// Ctrl+S keeps the position for the board, durably; Ctrl+L plays the level again from it, pushes included.
TEST(ExtrasSnapshot, ASavedPositionComesBackWithItsPushesAfterARestart) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    s.Key(KeyCode::L, false, true);
    EXPECT_EQ(s.player()->cell(), Int2(0, 0)) << "nothing saved yet: nothing happens";
    for (Direction d : {Direction::Down, Direction::Right, Direction::Right}) {
        ASSERT_TRUE(s.player()->MoveTo(d));
        ASSERT_TRUE(s.WaitIdle());
    }
    const Int2 saved = s.player()->cell();
    s.Key(KeyCode::S, false, true);
    ASSERT_TRUE(s.player()->MoveTo(Direction::Left));
    ASSERT_TRUE(s.WaitIdle());
    EXPECT_FALSE(s.store->HasPendingChanges()) << "kept durably at once";
    s.Key(KeyCode::L, false, true);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.player() && s.undo() && s.undo()->Moves() == 3; }, 1200));
    s.loop->Step(5);
    EXPECT_EQ(s.player()->cell(), saved);
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "dRR");
    ObstacleChangedPositionTrigger* moved = GlowAt(s, {3, 1});
    ASSERT_NE(moved, nullptr) << "the pushed obstacle is where the position had it";
    EXPECT_EQ(Label(s, kCounter), "MOVES 3   PUSHES 2");
}

TEST(ExtrasTap, ATapOnATileWalksThePlayerThereAlongAShortestPath) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    Camera* camera = Camera::Main(*s.engine);
    ASSERT_NE(camera, nullptr);
    const Int2 target{3, 2};
    Vec3 world = s.grid()->GridToWorldPoint(target);
    world.y = 0.3f;
    const Vec3 screen = camera->View().WorldToScreen(world, {540, 960});
    Int2 cell;
    ASSERT_TRUE(ScreenToCell(*s.grid(), Vec2(screen.x, screen.y), {540, 960}, &cell));
    EXPECT_EQ(cell, target) << "screen point " << screen.x << ", " << screen.y;
    s.Tap(Vec2(screen.x, screen.y));
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.player()->cell() == target && s.Idle(); }, 2000));
    EXPECT_EQ(s.undo()->Pushes(), 0u);
    EXPECT_EQ(s.undo()->Moves(), 5u) << s.grid()->board().history().ToLurd();
}

TEST(ExtrasTap, ASwipeWhoseFingerComesBackIsNoTap) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    // Lifted where it went down, as the attract mode's swipes are: the swipe moves, and nothing walks after it.
    Input& in = s.engine->input();
    const Vec2 at(270, 300);
    in.PushPointer({PointerEventType::Down, 0, at, s.engine->realTime()});
    in.PushPointer({PointerEventType::Move, 0, at + Vec2(0, -60), s.engine->realTime()});
    in.PushPointer({PointerEventType::Move, 0, at + Vec2(0, -120), s.engine->realTime()});
    s.loop->Step();
    in.PushPointer({PointerEventType::Up, 0, at, s.engine->realTime()});
    s.loop->Step();
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step(60);
    EXPECT_EQ(s.grid()->board().history().ToLurd(), "d");
}

TEST(ExtrasHint, AHintCostsCoinsShowsTheShortestNextStepAndGoesWithTheNextMove) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    CoinsManager* coins = CoinsManager::Instance();
    ASSERT_NE(coins, nullptr);
    coins->SetCoins(12);
    s.Press(kHintButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.extras()->hintShown(); }, 100000)) << "the search ends";
    EXPECT_EQ(coins->Coins(), 12 - PlayExtras::HINT_PRICE);
    SceneObject* arrow = s.Find(kHintArrow);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_NE(arrow->GetBehaviour<UIImage>()->sprite(), nullptr);
    Hint expected = FindHint(LevelFromGrid(*s.grid()), 10);
    EXPECT_EQ(s.extras()->hintStep(), expected.step);
    EXPECT_FALSE(s.Find(kHintButton)->GetBehaviour<UIButton>()->IsInteractable()) << "one hint at a time";

    ASSERT_TRUE(s.player()->MoveTo(s.extras()->hintStep().direction));
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step();
    EXPECT_FALSE(arrow->activeSelf());

    coins->SetCoins(2);
    s.Press(kHintButton);
    s.loop->Step(5);
    EXPECT_FALSE(s.extras()->hintRunning());
    EXPECT_EQ(coins->Coins(), 2) << "refused, nothing taken";
    SceneObject* toast = s.Find(kToast);
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->activeSelf());
    const std::string said = toast->FindDescendant("Text")->GetBehaviour<UILabel>()->text();
    EXPECT_EQ(said.rfind("A hint costs 5 coins", 0), 0u) << said;
}

// The answer to a hint asked one step in is for that position: a player who takes the step back and steps another
// way while it is searched is at the same move count, but the answer is no longer theirs, shown or paid for.
TEST(ExtrasHint, AnAnswerForAPositionLeftBehindIsDroppedAtTheSameMoveCount) {
    // Open enough that the search takes a good part of a second.
    ExtrasScene s(
        "##########\n"
        "#@       #\n"
        "#  $  $  #\n"
        "#   ##   #\n"
        "#  $  $  #\n"
        "#.      .#\n"
        "#.      .#\n"
        "##########\n");
    s.StartPlay();
    CoinsManager* coins = CoinsManager::Instance();
    ASSERT_NE(coins, nullptr);
    coins->SetCoins(12);
    const Level start = LevelFromGrid(*s.grid());
    const LurdStep right{Direction::Right, false}, down{Direction::Down, false};
    const Hint forRight = FindHint(LevelAfterSteps(start, std::span(&right, 1)), 30);
    const Hint forDown = FindHint(LevelAfterSteps(start, std::span(&down, 1)), 30);
    ASSERT_EQ(forRight.outcome, Hint::Outcome::Move);
    ASSERT_NE(forRight.step, forDown.step) << "the two positions must want different steps";

    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.WaitIdle());
    s.loop->Step();
    s.Press(kHintButton);
    s.Press(kUndoButton);
    ASSERT_TRUE(s.WaitIdle());
    ASSERT_TRUE(s.player()->MoveTo(Direction::Down));
    ASSERT_TRUE(s.WaitIdle());
    ASSERT_EQ(s.undo()->Moves(), 1u);
    // A machine too slow to step before the search ends shows nothing here.
    if (!s.extras()->hintRunning()) GTEST_SKIP() << "the search ended before the other step";
    // Frames are quick here and the search is not: a wait in real time, with a limit well past its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (s.extras()->hintRunning() && std::chrono::steady_clock::now() < until) s.loop->Step();
    ASSERT_FALSE(s.extras()->hintRunning()) << "the search ends";
    s.loop->Step();
    EXPECT_FALSE(s.extras()->hintShown()) << "an arrow for the position left behind";
    EXPECT_EQ(coins->Coins(), 12) << "paid for an answer to another position";
}

// Without threads a glyph or an arrow made on the tap costs its frame several milliseconds, so the play screen makes
// them in the frames after it starts: asking for a hint and showing it then add nothing to the UI atlas.
TEST(ExtrasHint, TheArrowsAndTheToastsGlyphsAreMadeBeforeTheTap) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    CoinsManager::Instance()->SetCoins(12);
    s.loop->Step(300);
    UISystem* ui = UISystem::Current();
    ASSERT_NE(ui, nullptr);
    for (int turns = 0; turns < 4; ++turns)
        EXPECT_NE(ui->atlas().FindSprite("hint-arrow-" + std::to_string(turns)), nullptr) << turns;
    const uint32_t before = ui->atlas().dirtyVersion();
    s.Press(kHintButton);
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.extras()->hintShown(); }, 100000)) << "the search ends";
    s.loop->Step();
    EXPECT_EQ(ui->atlas().dirtyVersion(), before) << "a glyph or a sprite was made on the tap or for the hint";
}

TEST(ExtrasBest, AWinKeepsTheBestResultAndItsParMark) {
    ExtrasScene s("#####\n#@$.#\n#####\n");
    s.StartPlay();
    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() != Game::Phase::Playing; }, 600));
    s.loop->Step();
    BestResult best = BestResults::Get(0);
    EXPECT_TRUE(best.known);
    EXPECT_EQ(best.moves, 1);
    EXPECT_EQ(best.pushes, 1);
    EXPECT_EQ(s.store->GetInt(BestResults::MovesKey(0)), 1);
    EXPECT_EQ(best.lurd, "R");
    EXPECT_TRUE(BestResults::IsAtPar(0, 1));
    EXPECT_FALSE(BestResults::IsAtPar(0, 0)) << "par unknown";
    // Only a better result replaces it.
    struct Case {
        int32_t moves, pushes;
        bool kept;
    };
    for (Case c : {Case{3, 1, false}, Case{1, 2, false}, Case{1, 1, false}, Case{0, 0, false}}) {
        EXPECT_EQ(BestResults::Record(0, c.moves, c.pushes), c.kept) << c.moves << " moves, " << c.pushes << " pushes";
        EXPECT_EQ(BestResults::Get(0).moves, 1);
    }
    EXPECT_TRUE(BestResults::Record(4, 9, 3));
    EXPECT_TRUE(BestResults::Record(4, 9, 2));
    EXPECT_TRUE(BestResults::Record(4, 7, 5));
    EXPECT_EQ(BestResults::Get(4).pushes, 5);
}

TEST(ExtrasBest, TheCompletedScreenShowsMovesBestAndParAndTheLevelSelectStarsALevelWonAtPar) {
    ExtrasScene s(R"({"levels": [{"board": ["@$.-"], "par": 1}, {"board": ["@$-."], "par": 2}]})");
    s.StartPlay();
    ASSERT_TRUE(s.player()->MoveTo(Direction::Right));
    ASSERT_TRUE(s.loop->RunUntil([&] { return s.game()->phase() == Game::Phase::Finished; }, 1200));
    s.loop->Step(60);
    SceneObject* result = s.Find("Result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetBehaviour<UILabel>()->text(), "1 MOVES   BEST 1   PAR 1");
    EXPECT_TRUE(s.Find("ResultPar")->activeSelf()) << "won at par";

    s.engine->LoadSceneNow(Game::kMenuScene);
    s.loop->Step(2);
    s.Press(content_names::kPlayButton);
    s.loop->Step(60);
    MissionsList* list = s.engine->FindActive<MissionsList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->slots.size(), 2u);
    auto starred = [&](size_t i) { return list->slots[i]->object().FindDescendant("Par")->activeSelf(); };
    EXPECT_TRUE(starred(0));
    EXPECT_FALSE(starred(1)) << "not won yet";
}

TEST(ExtrasSettings, ReducedMotionIsStoredOnlyWhenOnAndShortensTheWobble) {
    Settings plain;
    EXPECT_EQ(plain.ToJson().find("reducedMotion"), std::string::npos) << "the usual record is unchanged";
    Settings calm;
    calm.reducedMotion = true;
    Settings back;
    ASSERT_TRUE(Settings::FromJson(calm.ToJson(), back));
    EXPECT_TRUE(back.reducedMotion);
    EXPECT_TRUE(back == calm);

    ExtrasScene s(kTwoGoals);
    Settings::Instance().reducedMotion = true;
    s.StartPlay();
    auto* fx = s.player()->object().GetBehaviour<JellyShaderEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(fx->amplitude, 0.5f);
    EXPECT_EQ(s.engine->timeScale(), 1.0f) << "the faster entrance is over";
}

// The hint's arrows are painted again for a new GL context rather than kept in the atlas.
TEST(ExtrasHint, TheArrowsArePaintedAgainNotKept) {
    ExtrasScene s(kTwoGoals);
    s.StartPlay();
    s.loop->Step(300);
    UISystem* ui = UISystem::Current();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->atlas().FindSprite("hint-arrow-0"), nullptr);
    EXPECT_EQ(ui->atlas().copiedBytes(), 0u);
}

}  // namespace
}  // namespace sq
