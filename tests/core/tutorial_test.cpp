// The first-level tutorial on a headless play scene: the script's steps and their timing, swipes held back until
// the player's turn, the demonstration move, the hand following the finger, and one end on the obstacle's first
// step, marked finished once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_support.h"
#include "core/tutorial/tutorial_controller.h"

namespace sq {
namespace {

using test::LevelFromText;
using test::PlayScene;

// Writes down what the script asks the screen to show.
class RecordingView : public TutorialView {
public:
    // Only hints and arrows are logged here, in the order they were asked for, so an empty list
    // shows that the script never asked for either.
    std::vector<std::string> calls;
    std::vector<std::string> hints;
    // The whole history of the mask's opacity, so a test can check the first value, the last one
    // and the course between them.
    std::vector<float> opacities;
    // These hold the latest request only. Hiding clears a flag but leaves the lists above alone,
    // so hints can still be compared after the hint is gone.
    bool hint = false, arrow = false, hand = false, mask = false;
    Vec3 arrowAt{0}, maskAt{0};

    void ShowHint(const std::string& text) override {
        hint = true;
        hints.push_back(text);
        calls.push_back("hint " + text);
    }
    void HideHint() override { hint = false; }
    void PointArrowAt(Vec3 p) override {
        arrow = true;
        arrowAt = p;
        calls.push_back("arrow");
    }
    void HideArrow() override { arrow = false; }
    void SetHandVisible(bool v) override { hand = v; }
    void SetMaskActive(bool a) override { mask = a; }
    void PlaceMask(Vec3 p) override { maskAt = p; }
    void SetMaskOpacity(float o) override { opacities.push_back(o); }
};

// A play scene with the tutorial overlay built before the play controller, as the game's scene does.
struct TutorialScene : PlayScene {
    // Read through isCompleted and set through markCompleted. Setting it before Start plays the
    // part of a tutorial finished in an earlier session.
    bool completed = false;
    // Counts the calls, since completed alone would look the same after a second marking.
    int marked = 0;
    std::vector<bool> otherInput;  // what the tutorial asked of the other input paths
    std::vector<std::string> hub;  // tutorial start and end as the hub raised them
    // Null until the scene is first built. The scene's build function sets both pointers again on
    // each load, so after a reload they point at the new scene's objects.
    TutorialController* tutorial = nullptr;
    RecordingView* view = nullptr;

    TutorialScene() {
        engine.RegisterScene({1, "Play", [this](Engine& e) {
                                  SceneObject* overlay = e.CreateObject("Tutorial");
                                  view = overlay->AddBehaviour<RecordingView>();
                                  tutorial = overlay->AddBehaviour<TutorialController>();
                                  tutorial->view = Handle<TutorialView>(view);
                                  tutorial->isCompleted = [this] { return completed; };
                                  tutorial->setOtherInputEnabled = [this](bool on) { otherInput.push_back(on); };
                                  tutorial->markCompleted = [this] {
                                      completed = true;
                                      ++marked;
                                  };
                                  BuildPlayScene(e);
                                  // Looked up after BuildPlayScene, which puts the grid and the
                                  // recogniser into the scene; before that call there would be
                                  // nothing to find.
                                  tutorial->grid = Handle<LevelGrid>(e.FindActive<LevelGrid>());
                                  tutorial->gestures = Handle<GestureRecogniser>(e.FindActive<GestureRecogniser>());
                              }});
        // Subscribed once for the fixture and not on each scene load, so a reload adds to the same
        // list. The hub's number is one above the level index: level 0 is heard as "started 1".
        GameEvents* events = GameEvents::Instance();
        events->onTutorialStarted.Add([this](int32_t i) { hub.push_back("started " + std::to_string(i)); });
        events->onTutorialEnded.Add([this](int32_t i) { hub.push_back("ended " + std::to_string(i)); });
    }
    // Uses >= so that a step passed within a single frame still counts as reached. The default of
    // 3000 frames is 50 s at 60 frames a second, well beyond the script's 17.4 s; running out of
    // frames gives false.
    bool RunToStep(int32_t step, int maxFrames = 3000) {
        return loop.RunUntil([&] { return tutorial->step() >= step; }, maxFrames);
    }
    // With no player the answer is a cell off every board used here, so a comparison fails with a
    // message where a null pointer would crash the test.
    Int2 PlayerCell() { return player() ? player()->cell() : Int2{-99, -99}; }
};

// Level 0 as shipped: the demonstration pushes the obstacle one cell, the player's own push lands it on the goal.
const char* kFirstLevel = "-----\n-@$-.\n-----";
// A free cell right of the player, so the demonstration is a plain step.
const char* kRoomyLevel = "-----\n-@-$.\n-----";

TEST(Tutorial, ScriptRunsInOrderWithItsTimesAndEndsOnTheObstaclesFirstStep) {
    TutorialScene s;
    s.Start({LevelFromText(kFirstLevel)}, 0);
    ASSERT_EQ(s.tutorial->step(), 0) << "starts with the level";
    EXPECT_EQ(s.hub, std::vector<std::string>{"started 1"});
    EXPECT_FALSE(s.gestures()->enabled()) << "swipes are held back from the start";

    // The step boundaries, in scaled seconds from the level start (defaults 1, 5, 1, 1.7, 0.7, 1, 5, 1, 1).
    const double t0 = s.engine.time();
    // Running sums of the durations above: 1, 1 + 5 = 6, 6 + 1 = 7, 7 + 1.7 = 8.7, 8.7 + 0.7 =
    // 9.4, and so on to 17.4.
    const double expected[] = {1, 6, 7, 8.7, 9.4, 10.4, 15.4, 16.4, 17.4};
    for (int32_t step = 1; step <= 9; ++step) {
        ASSERT_TRUE(s.RunToStep(step)) << "never reached step " << step;
        // The tolerance is two and a half frames, about 0.042 s, and it is measured from the level
        // start. Lateness that adds up over the steps therefore has to fit in it too.
        EXPECT_NEAR(s.engine.time() - t0, expected[step - 1], 2.5 / 60) << "step " << step;
        // Step 9 is left out because the turn passes to the player right after it; the check that
        // swipes are on comes one frame after the loop.
        if (step < 9) {
            EXPECT_FALSE(s.gestures()->enabled()) << "step " << step;
        }
        if (step == 1) {
            EXPECT_TRUE(s.view->arrow && s.view->mask);
            EXPECT_NEAR(glm::length(s.view->arrowAt - s.player()->object().position()), 0, 1e-4f);
        }
        if (step == 5) {
            // The player went from (1, 1) to (2, 1) and the obstacle from (2, 1) to (3, 1). That
            // is one cell short of the goal at (4, 1), which leaves the winning push to the
            // player.
            EXPECT_TRUE(s.PlayerCell() == Int2(2, 1)) << "the demonstration stepped the player to x + 1";
            EXPECT_EQ(s.grid()->GetEntity({3, 1})->type, LevelEntityType::Obstacle) << "and pushed the obstacle";
        }
        if (step == 6) {
            EXPECT_TRUE(s.view->arrow);
            EXPECT_NEAR(glm::length(s.view->arrowAt - s.grid()->GetTile({4, 1})->object().position()), 0, 1e-4f)
                << "the arrow points at the goal";
        }
    }
    // The whole list is compared, so a hint that is missing, repeated or out of order fails here.
    EXPECT_EQ(s.view->hints, (std::vector<std::string>{"You control the orange jelly",
                                                        "Swipe the orange jelly in the direction you want it to move",
                                                        "Now swipe again to push the purple jelly to target",
                                                        "Try It"}));
    EXPECT_FALSE(s.view->mask) << "the mask is gone before the player's turn";
    // Calling back() on an empty vector is undefined, so the test has to stop here if no opacity
    // was ever set.
    ASSERT_FALSE(s.view->opacities.empty());
    EXPECT_FLOAT_EQ(s.view->opacities.back(), 0.0f);
    s.loop.Step();
    EXPECT_TRUE(s.gestures()->enabled());
    EXPECT_TRUE(s.view->hand && s.view->hint);
    // Running through the script marks nothing by itself; the mark has to wait for the push below.
    EXPECT_EQ(s.marked, 0);

    // The player goes from (2, 1) to (3, 1) and the obstacle from (3, 1) onto the goal at (4, 1),
    // so one push ends both the tutorial and the level.
    s.Swipe(200, 0);
    ASSERT_TRUE(s.RunToStep(TutorialController::kFinished, 120)) << "the push ends the tutorial";
    EXPECT_EQ(s.marked, 1);
    EXPECT_EQ(s.hub, (std::vector<std::string>{"started 1", "ended 1"}));
    EXPECT_FALSE(s.view->hand || s.view->hint || s.view->arrow);
    EXPECT_TRUE(s.loop.RunUntil([&] { return !s.log.completed.empty(); }, 600))
        << "the win check finishes the level as usual";
}

TEST(Tutorial, SwipesAndKeysBeforeThePlayersTurnDoNothing) {
    TutorialScene s;
    s.Start({LevelFromText(kRoomyLevel)}, 0);
    for (int32_t step : {1, 3, 6, 8}) {
        ASSERT_TRUE(s.RunToStep(step));
        // Read anew at each step, because the demonstration moves the player from (1, 1) to (2, 1)
        // between steps 3 and 6.
        const Int2 before = s.PlayerCell();
        // The cell below is free both before the demonstration, at (1, 2), and after it, at (2,
        // 2). A swipe that got through would therefore show as a move and not be hidden by the
        // board's edge.
        s.Swipe(0, -200);
        s.engine.input().PushKey({KeyCode::Down, true});
        s.loop.Step(20);
        // Released before the next round, so that no key is still held when the player's turn
        // comes.
        s.engine.input().PushKey({KeyCode::Down, false});
        s.loop.Step(20);
        EXPECT_TRUE(s.PlayerCell() == before) << "at step " << step << " the player moved from (" << before.x << ", "
                                              << before.y << ") to (" << s.PlayerCell().x << ", " << s.PlayerCell().y
                                              << ")";
    }
    // A single false also shows that the tutorial did not switch the other input on and off again
    // between steps.
    EXPECT_EQ(s.otherInput, std::vector<bool>{false}) << "taps and the like are held back with the swipes";
    ASSERT_TRUE(s.RunToStep(10));
    EXPECT_EQ(s.otherInput, (std::vector<bool>{false, true}));
    EXPECT_TRUE(s.PlayerCell() == Int2(2, 1)) << "only the demonstration moved it";
    s.Swipe(0, -200);  // the finger toward the screen's bottom: (0, 1)
    EXPECT_TRUE(s.WaitIdle());
    EXPECT_TRUE(s.PlayerCell() == Int2(2, 2)) << "swipes are the player's again";
}

TEST(Tutorial, HandHidesWhileTheFingerIsDownUntilTheObstacleMoves) {
    TutorialScene s;
    s.Start({LevelFromText(kRoomyLevel)}, 0);
    ASSERT_TRUE(s.RunToStep(10));
    s.loop.Step();
    GestureRecogniser* g = s.gestures();
    EXPECT_TRUE(s.tutorial->handShown());
    // Down and up are sent straight to the recogniser at the same point, so the finger travels no
    // distance and the pair does not amount to a swipe.
    g->OnPointerDown({100, 100});
    s.loop.Step(2);
    EXPECT_FALSE(s.tutorial->handShown()) << "finger down";
    g->OnPointerUp({100, 100});
    s.loop.Step(2);
    EXPECT_TRUE(s.tutorial->handShown()) << "finger up";

    // Steps of the player alone keep the tutorial going; the first push anywhere ends it, once.
    s.Swipe(0, -200);  // to (2, 2)
    ASSERT_TRUE(s.WaitIdle());
    s.Swipe(200, 0);  // to (3, 2), under the obstacle
    ASSERT_TRUE(s.WaitIdle());
    // Two steps by the player have ended by now without moving the obstacle, so it is not just any
    // step that finishes the tutorial.
    EXPECT_TRUE(s.tutorial->running());
    s.Swipe(0, 200);  // pushes the obstacle up to (3, 0), off the goal row
    ASSERT_TRUE(s.WaitIdle());
    s.loop.Step(2);
    EXPECT_EQ(s.grid()->GetEntity({3, 0})->type, LevelEntityType::Obstacle);
    EXPECT_EQ(s.tutorial->step(), TutorialController::kFinished);
    s.Swipe(0, -200);  // back down, pushing nothing
    ASSERT_TRUE(s.WaitIdle());
    // Compared after one more step, so an end raised again by later play would show up as an extra
    // entry or a second mark.
    EXPECT_EQ(s.hub, (std::vector<std::string>{"started 1", "ended 1"}));
    EXPECT_EQ(s.marked, 1);
    g->OnPointerDown({100, 100});
    s.loop.Step(2);
    EXPECT_FALSE(s.view->hand) << "the finished tutorial no longer listens to the finger";
}

TEST(Tutorial, RunsOnlyOnTheFirstLevelAndOnlyUntilFinished) {
    struct Case {
        const char* name;
        int32_t level;
        bool completed;
        bool runs;
    } cases[] = {{"level 0, not finished", 0, false, true},
                 {"level 1, not finished", 1, false, false},
                 {"level 0, finished before", 0, true, false}};
    // Each case gets a fresh scene. The second and third differ from the first in one condition
    // each, so a failure points at the condition that was ignored.
    for (const Case& c : cases) {
        TutorialScene s;
        // Has to be set before Start, since the tutorial decides whether to run when the level
        // starts.
        s.completed = c.completed;
        s.Start({LevelFromText(kRoomyLevel), LevelFromText(kRoomyLevel)}, c.level);
        // 120 frames are 2 s, past the first step at 1 s, so a running tutorial has pointed its
        // arrow by then and calls cannot be empty.
        s.loop.Step(120);
        EXPECT_EQ(s.tutorial->running(), c.runs) << c.name;
        EXPECT_EQ(s.gestures()->enabled(), !c.runs) << c.name;
        EXPECT_EQ(s.view->calls.empty(), !c.runs) << c.name;
        EXPECT_EQ(s.hub.size(), c.runs ? 1u : 0u) << c.name;
    }
}

TEST(Tutorial, LeavingHalfWayMarksNothingAndTheNextStartRunsItAgain) {
    TutorialScene s;
    s.Start({LevelFromText(kRoomyLevel)}, 0);
    ASSERT_TRUE(s.RunToStep(4));
    // The load builds new objects and moves s.tutorial and s.view over to them, so the checks
    // below look at the second tutorial. The hub list spans both scenes and shows no "ended" for
    // the one left half way.
    s.engine.LoadSceneNow(1);  // a restart of the level
    s.loop.Step();
    EXPECT_EQ(s.marked, 0);
    EXPECT_EQ(s.tutorial->step(), 0) << "the new scene's tutorial starts from the top";
    EXPECT_EQ(s.hub, (std::vector<std::string>{"started 1", "started 1"}));
}

TEST(Tutorial, MaskFadeFollowsItsCurveAndEndsExactly) {
    TutorialScene s;
    // Keeps the script itself from running, so the opacities recorded below come from the fades
    // started here alone.
    s.completed = true;
    s.Start({LevelFromText(kRoomyLevel)}, 0);
    s.view->opacities.clear();
    s.tutorial->StartTask(s.tutorial->showMaskAtCo({1, 2, 3}, 0.2f, 1, 0.25f, false));
    s.loop.Step(30);
    // At least three values mean that the fade passed through something between its two ends and
    // did not jump.
    ASSERT_GE(s.view->opacities.size(), 3u);
    EXPECT_FLOAT_EQ(s.view->opacities.front(), 0.2f);
    // Equal neighbours are allowed, as a curve may be flat for a frame; only a drop is an error.
    for (size_t i = 1; i < s.view->opacities.size(); ++i) EXPECT_GE(s.view->opacities[i], s.view->opacities[i - 1]);
    EXPECT_FLOAT_EQ(s.view->opacities.back(), 1.0f);
    EXPECT_NEAR(glm::length(s.view->maskAt - Vec3(1, 2, 3)), 0, 1e-6f);

    s.view->opacities.clear();
    s.tutorial->StartTask(s.tutorial->showMaskAtCo({0, 0, 0}, 0, 1, 0.25f, true));
    s.loop.Step(30);
    float peak = 0;
    for (float o : s.view->opacities) peak = std::max(peak, o);
    // The curve is sampled once a frame and the exact top can fall between two frames, so the
    // check asks for 0.9 and not 1. The final value has no such slack.
    EXPECT_GT(peak, 0.9f) << "with back it goes out to the far value";
    EXPECT_FLOAT_EQ(s.view->opacities.back(), 0.0f) << "and returns";
}

}  // namespace
}  // namespace sq
