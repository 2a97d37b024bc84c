// The small widgets: pager, switcher, level-number label, click sound, rate button, once-per-run image,
// the time pause and the canvas camera switch.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sfx.h"
#include "core/progression/levels.h"
#include "platform/device/open_address.h"
#include "platform/gfx/scene_rendering.h"
#include "ui/ui_scene_support.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/ui_pager.h"

namespace sq {
namespace {

using test::ScreensTest;
using test::UiTest;

class PagerTest : public UiTest {
protected:
    void SetUp() override {
        canvas = UIBuild::Canvas(engine, "Canvas");
        SceneObject& root = canvas->object();
        // The batch stays open until the pager's handles are filled in, so it does not come to
        // life with its label and buttons missing.
        engine.BeginBatch();
        SceneObject* o = engine.CreateObject("Pager", &root);
        o->AddBehaviour<UIRect>();
        label = UIBuild::Label(*o, "Value", {0.5f, 0.5f}, {0, 0}, {400, 100}, "", 40, {0, 0, 0, 1});
        prev = UIBuild::Button(*o, "Prev", {0.5f, 0.5f}, {-300, 0}, {120, 120}, "<", {1, 1, 1, 1});
        next = UIBuild::Button(*o, "Next", {0.5f, 0.5f}, {300, 0}, {120, 120}, ">", {1, 1, 1, 1});
        spacePrev = UIBuild::Rect(*o, "SpacePrev", {0.5f, 0.5f}, {-300, 0}, {120, 120})->object().GetBehaviour<UIRect>();
        spaceNext = UIBuild::Rect(*o, "SpaceNext", {0.5f, 0.5f}, {300, 0}, {120, 120})->object().GetBehaviour<UIRect>();
        pager = o->AddBehaviour<UIPager>();
        pager->textValue = Handle<UILabel>(label);
        pager->buttonPrev = Handle<UIButton>(prev);
        pager->buttonNext = Handle<UIButton>(next);
        pager->spacePrev = Handle<SceneObject>(&spacePrev->object());
        pager->spaceNext = Handle<SceneObject>(&spaceNext->object());
        engine.EndBatch();
    }
    // prev shown, its placeholder shown, next shown, its placeholder shown.
    std::string State() {
        auto on = [](Behaviour* b) { return b->object().activeSelf() ? '1' : '0'; };
        return {on(prev), on(spacePrev), on(next), on(spaceNext)};
    }

    UICanvas* canvas = nullptr;
    UILabel* label = nullptr;
    UIButton *prev = nullptr, *next = nullptr;
    UIRect *spacePrev = nullptr, *spaceNext = nullptr;
    UIPager* pager = nullptr;
    std::vector<int32_t> heard;
};

TEST_F(PagerTest, StepsThroughItemsWithoutWrapping) {
    pager->Setup({"A", "B", "C"}, 0, [&](int32_t v) { heard.push_back(v); });
    EXPECT_EQ(label->text(), "A");
    EXPECT_EQ(State(), "0110");
    // Setup reports the first selection too, so a listener needs no separate call to learn the
    // starting value.
    EXPECT_EQ(heard, std::vector<int32_t>{0});
    // A second listener would make one tap move two items.
    EXPECT_EQ(next->onClick.Count(), 1u) << "one listener per button";
    loop.Step();
    // The two taps go from 0 through 1 to 2, the last item, where next gives way to its
    // placeholder.
    Tap(CenterOf(*next));
    Tap(CenterOf(*next));
    EXPECT_EQ(label->text(), "C");
    EXPECT_EQ(State(), "1001");
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 1, 2}));
    pager->OnButtonNextClicked();  // the button is hidden; the step itself refuses as well
    EXPECT_EQ(heard.size(), 3u);
    Tap(CenterOf(*prev));
    EXPECT_EQ(label->text(), "B");
    EXPECT_EQ(State(), "1010");
}

TEST_F(PagerTest, EdgeCasesOfTheItemList) {
    struct Case {
        std::vector<std::string> items;
        int32_t selected;
        std::string label, state;
    };
    // The selected value is kept and reported as given. With three items and 5 selected there is
    // something before it but nothing after it, hence "1001", and no item to name, hence the empty
    // label.
    const Case cases[] = {
        {{"A"}, 0, "A", "0101"},
        {{}, 0, "", "0101"},
        {{"A", "B", "C"}, 5, "", "1001"},  // unclamped: previous shows, next hides, empty label
    };
    for (const Case& c : cases) {
        heard.clear();
        // The same pager is set up again for each case, so label, buttons and listener from the
        // case before must all be replaced.
        pager->Setup(c.items, c.selected, [&](int32_t v) { heard.push_back(v); });
        EXPECT_EQ(label->text(), c.label) << c.items.size() << " items, selected " << c.selected;
        EXPECT_EQ(State(), c.state) << c.items.size() << " items, selected " << c.selected;
        EXPECT_EQ(pager->selected, c.selected);
        EXPECT_EQ(heard, std::vector<int32_t>{c.selected});
    }
}

TEST_F(UiTest, SwitcherShowsOneViewClampsAndKeepsAnEarlyChoice) {
    std::vector<SceneObject*> views;
    engine.BeginBatch();
    SceneObject* o = engine.CreateObject("Switcher");
    for (int i = 0; i < 3; ++i) views.push_back(engine.CreateObject("View" + std::to_string(i), o));
    UISwitcher* s = o->AddBehaviour<UISwitcher>();
    for (SceneObject* v : views) s->views.push_back(Handle<SceneObject>(v));
    std::vector<int32_t> heard;
    s->onValueChanged.Add([&](int32_t v) { heard.push_back(v); });
    // The batch is still open, so the switcher has not initialised yet. Its start must keep view 1
    // instead of falling back to view 0, and the false keeps listeners quiet.
    s->SetView(1, false);  // chosen before the switcher is created
    engine.EndBatch();
    auto shown = [&] {
        std::string r;
        for (SceneObject* v : views) r += v->activeSelf() ? '1' : '0';
        return r;
    };
    EXPECT_EQ(shown(), "010");
    EXPECT_TRUE(heard.empty());
    // With three views, 5 is clamped to 2 and the -3 below to -1, which shows none. Listeners hear
    // the clamped values, not the requested ones.
    s->SetView(5, true);
    EXPECT_EQ(shown(), "001");
    s->SetView(-3, true);
    EXPECT_EQ(shown(), "000");
    EXPECT_EQ(heard, (std::vector<int32_t>{2, -1}));

    // Made outside a batch, so it initialises at once. Its default of view 0 is clamped to the
    // last index of an empty list, which is -1.
    UISwitcher* fresh = engine.CreateObject("Fresh")->AddBehaviour<UISwitcher>();
    EXPECT_TRUE(fresh->didInitialize()) << "created without an earlier choice: view 0";
    EXPECT_EQ(fresh->value, -1) << "with no views, clamped to none";
}

TEST_F(UiTest, LevelNameShowsTheCurrentLevelNumberThroughItsFormat) {
    engine.BeginBatch();
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UILabel* l = UIBuild::Label(canvas->object(), "Level", {0.5f, 0.5f}, {0, 0}, {400, 100}, "", 40, {0, 0, 0, 1});
    LevelName* n = l->object().AddBehaviour<LevelName>();
    n->textLevel = Handle<UILabel>(l);
    n->format = "LEVEL {0}";
    // The index counts from 0 and the label from 1, so 4 reads as "LEVEL 5". It is set before the
    // batch ends because the label takes it up on creation. SetLevel, in contrast, shows its
    // number unchanged.
    Levels::SetLevelIndex(4);
    engine.EndBatch();
    EXPECT_EQ(l->text(), "LEVEL 5");
    n->SetLevel(12);
    EXPECT_EQ(l->text(), "LEVEL 12");
    // With this off, hiding and showing the label must not read the level index again; otherwise
    // it would go back to "LEVEL 5".
    n->autoSet = false;
    l->object().SetActive(false);
    l->object().SetActive(true);
    EXPECT_EQ(l->text(), "LEVEL 12");
}

TEST_F(ScreensTest, RateButtonOpensTheStorePageHidesAndReports) {
    // Starts with the levels panel open, so that there is a tappable button and a panel for the
    // rate button to hide.
    BuildScene(PanelManager::kPanelLevels);
    RecordingOpenAddress rec;
    // The recorder takes the place of the real opener, so the tap launches nothing and the address
    // can be examined.
    OpenAddressService::SetCurrent(&rec);
    std::string savedId = AppPackageIdentifier();
    AppPackageIdentifier() = "org.example.jelly";
    ButtonRateUs* rate = P(0).button->object().AddBehaviour<ButtonRateUs>();
    rate->hidePanels = true;
    int rated = 0;
    bool openAtRate = false;
    // The panel state is noted inside the callback, as looking afterwards could not tell whether
    // hiding came before or after it. The count proves the callback ran, since the flag is false
    // from the start.
    rate->onRated.Add([&] {
        ++rated;
        openAtRate = manager->openPanel() != nullptr;
    });
    loop.Step(30);
    Tap(CenterOf(*P(0).button));
    // Both globals are put back before the first ASSERT, which would leave the test early. The
    // recorder is a local and must not stay current after it.
    OpenAddressService::SetCurrent(nullptr);
    AppPackageIdentifier() = savedId;
    ASSERT_EQ(rec.opened.size(), 1u);
    EXPECT_NE(rec.opened[0].find("/store/apps/details?id=org.example.jelly"), std::string::npos) << rec.opened[0];
    EXPECT_EQ(rated, 1);
    EXPECT_FALSE(openAtRate) << "panels hidden before onRated";
}

TEST_F(UiTest, ButtonSoundAsksForItsEffectOnEachClick) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIButton* b = UIBuild::Button(canvas->object(), "B", {0.5f, 0.5f}, {0, 0}, {300, 120}, "B", {1, 1, 1, 1});
    ButtonSound* s = b->object().AddBehaviour<ButtonSound>();
    EXPECT_EQ(s->sfxID, SfxID::Button);
    // The one listener is the sound's own. The counter is added after it, so it also shows that
    // the click gets past the sound.
    EXPECT_EQ(b->onClick.Count(), 1u);
    // Without a sound manager in the scene the click still goes through (the effect is simply not played).
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    loop.Step();
    Tap(CenterOf(*b));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, OnlyTheFirstImageInARunShows) {
    // The flag is shared by all instances and outlives a test, so it is cleared before and after;
    // otherwise the result would depend on which tests ran earlier.
    ShowOnlyFirstTime::didShow = false;
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* a = UIBuild::Image(canvas->object(), "A", {0.5f, 0.5f}, {0, 0}, {10, 10}, {1, 1, 1, 1});
    UIImage* b = UIBuild::Image(canvas->object(), "B", {0.5f, 0.5f}, {0, 0}, {10, 10}, {1, 1, 1, 1});
    a->object().AddBehaviour<ShowOnlyFirstTime>()->image = Handle<UIImage>(a);
    b->object().AddBehaviour<ShowOnlyFirstTime>()->image = Handle<UIImage>(b);
    // The first image to come up claims the flag and stays enabled, and the second finds it taken.
    // It is the image that is disabled, not its object.
    loop.Step();
    EXPECT_TRUE(a->enabled());
    EXPECT_FALSE(b->enabled());
    // A later screen, even in another scene, hides its image too.
    UIImage* c = UIBuild::Image(canvas->object(), "C", {0.5f, 0.5f}, {0, 0}, {10, 10}, {1, 1, 1, 1});
    c->object().AddBehaviour<ShowOnlyFirstTime>()->image = Handle<UIImage>(c);
    loop.Step();
    EXPECT_FALSE(c->enabled());
    ShowOnlyFirstTime::didShow = false;
}

TEST_F(UiTest, PauseTimeSetsZeroAndThenOneNotTheEarlierScale) {
    // Starts from 0.1 so that the outcomes differ: restoring the earlier scale would give 0.1,
    // whereas the expected value after the pause is 1.
    engine.SetTimeScale(0.1f);
    SceneObject* o = engine.CreateObject("Pause");
    o->AddBehaviour<PauseTimeOnEnable>();
    EXPECT_EQ(engine.timeScale(), 0);
    o->SetActive(false);
    EXPECT_EQ(engine.timeScale(), 1);
}

TEST_F(UiTest, CanvasRenderModeSwitchesToTheMainCamera) {
    SceneObject* cam = engine.CreateObject("Main Camera");
    cam->AddBehaviour<Camera>();
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    // The canvas is off while the behaviour is added, so the switch happens at the SetActive
    // below, when the main camera is already there to be found.
    canvas->object().SetActive(false);
    canvas->object().AddBehaviour<CanvasRenderMode>();
    canvas->object().SetActive(true);
    EXPECT_EQ(canvas->renderMode(), UICanvas::RenderMode::Camera);
    EXPECT_EQ(canvas->camera(), cam);
    // Already in camera mode: left alone.
    SceneObject* other = engine.CreateObject("Other");
    // Turning the canvas off and on runs the behaviour again. If it did not check the mode first,
    // it would put the main camera back in place of this one.
    canvas->SetCamera(other);
    canvas->object().SetActive(false);
    canvas->object().SetActive(true);
    EXPECT_EQ(canvas->camera(), other);
}

}  // namespace
}  // namespace sq
