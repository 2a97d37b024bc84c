// The UI toolkit: layout, canvas scaling, hit testing and groups, pointer and key dispatch, buttons, toggles,
// grid layout, text layout and the panel animator.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_font.h"
#include "platform/ui_support.h"

namespace sq {
namespace {

using test::UiTest;

// Exercises the UI toolkit without a window, either by calling a layout function directly or by
// running whole frames. The frame tests build elements under a canvas, queue pointer or key events
// on the engine's input, and step the headless loop so that the UI system dispatches them before
// the checks run. On the 1080 x 1920 screen the canvas scale is 1, so offsets given to the
// builders are also pixels, with y growing upwards and the screen centre at (540, 960). Rectangles
// hold the last layout, so a test refreshes the UI or steps a frame before it reads one. This
// helper prints rectangles in failure messages.
std::string Show(const Rect2& r) {
    return "(" + std::to_string(r.min.x) + "," + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + "," +
           std::to_string(r.max.y) + ")";
}

// The rectangle's size is the span between the anchors plus the size delta, and its pivot sits at
// the anchor point plus the position. For the inset case the span is 400 x 800, so the size is 380
// x 780, centred on (300, 600): x runs 110 to 490 and y 210 to 990. For the top-left case the
// pivot lands at (100 + 10, 1000 - 20) = (110, 980), and the rectangle hangs down and to the right
// from there.
TEST(UIRectLayout, AnchorsPivotSizeAndPositionPlaceTheRectangle) {
    const Rect2 parent{{100, 200}, {500, 1000}};  // 400 x 800
    struct Case {
        const char* what;
        Vec2 aMin, aMax, pivot, size, pos;
        Rect2 expected;
    };
    const Case cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {{250, 575}, {350, 625}}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -20}, {{110, 930}, {210, 980}}},
        {"stretched, inset 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {{110, 210}, {490, 990}}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 30}, {{100, 230}, {500, 350}}},
        {"right edge, pivot right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {80, 80}, {-5, 0}, {{415, 560}, {495, 640}}},
    };
    Engine engine;
    SceneObject* o = engine.CreateObject("r");
    UIRect* r = o->AddBehaviour<UIRect>();
    // One element serves all the cases, so each pass sets all four inputs; one left out would
    // carry over from the case before.
    for (const Case& c : cases) {
        r->SetAnchors(c.aMin, c.aMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.size);
        r->SetAnchoredPosition(c.pos);
        // The parent rectangle is passed in, so neither a canvas nor a layout pass is needed.
        Rect2 got = r->Compute(parent);
        EXPECT_EQ(got, c.expected) << c.what << ": expected " << Show(c.expected) << ", got " << Show(got);
    }
}

// Shrink takes the smaller of the two ratios to the 1080 x 1920 reference. A 1920 x 1080 screen
// gives 1.778 and 0.5625, so 0.5625; a 720 x 1600 screen gives 0.667 and 0.833, so 0.667. Width
// and Height each use their own ratio, whatever the other one is.
TEST(UICanvasScale, FitsTheReferenceInPortraitAndLandscape) {
    struct Case {
        Vec2 screen;
        UICanvas::Match match;
        float scale;
    };
    const Case cases[] = {
        {{540, 960}, UICanvas::Match::Shrink, 0.5f},     {{1080, 1920}, UICanvas::Match::Shrink, 1.0f},
        {{1920, 1080}, UICanvas::Match::Shrink, 0.5625f}, {{1920, 1080}, UICanvas::Match::Width, 1.7777778f},
        {{1920, 1080}, UICanvas::Match::Height, 0.5625f}, {{720, 1600}, UICanvas::Match::Shrink, 0.6666667f},
    };
    Engine engine;
    UICanvas* c = engine.CreateObject("c")->AddBehaviour<UICanvas>();
    for (const Case& k : cases) {
        c->match = k.match;
        EXPECT_NEAR(c->ScaleFor(k.screen), k.scale, 1e-5f) << "screen " << k.screen.x << "x" << k.screen.y;
        // The canvas rectangle is in canvas units, the screen size divided by the scale: 720 x
        // 1600 at 0.6667 becomes 1080 x 2400, which has room to spare in height.
        Rect2 r = c->RectFor(k.screen);
        // The reference box always fits (Shrink) and the canvas fills the screen exactly.
        EXPECT_NEAR(r.width() * k.scale, k.screen.x, 0.01f);
        // Matching the width alone may cut the reference height: 1920 x 1080 at 1.778 leaves 607.5
        // units. That is why the fit is checked for Shrink alone. The 0.01 absorbs float rounding.
        if (k.match == UICanvas::Match::Shrink) {
            EXPECT_GE(r.width() + 0.01f, 1080.0f);
            EXPECT_GE(r.height() + 0.01f, 1920.0f);
        }
    }
}

// Counts the events a handler receives.
class Recorder : public Behaviour, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler,
                 public DragHandler {
public:
    // Runs parallel to positions: entry i of both belongs to the same event. A test that clears
    // one must clear the other, or the indexes no longer match.
    std::vector<std::string> events;
    std::vector<Vec2> positions;
    void OnPointerDown(const PointerEventData& e) override { Note("down", e.position); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e.position); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e.position); }
    void OnDragBegin(const PointerEventData& e) override { Note("dragBegin", e.position); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e.position); }
    void OnDragEnd(const PointerEventData& e) override { Note("dragEnd", e.position); }
    // Gives the events in order of arrival, separated by spaces, so one string comparison checks
    // order, count and kind together.
    std::string Joined() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

private:
    void Note(const char* what, Vec2 p) {
        events.push_back(what);
        positions.push_back(p);
    }
};

// Adds nothing to the fixture; it gives these tests their own suite name. Each test still gets a
// fresh engine, UI system and loop.
class UIHitTest : public UiTest {};

// Back covers x 240 to 840 and y 660 to 1260, front x 540 to 740, and child x 290 to 390. The
// probe at mid + (100, 0) is therefore inside both back and front, and the answer there changes
// with what front lets through.
TEST_F(UIHitTest, TopmostElementWinsAndGroupsDecideWhatPasses) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    SceneObject& root = canvas->object();
    UIImage* back = UIBuild::Image(root, "Back", {0.5f, 0.5f}, {0, 0}, {600, 600}, {1, 0, 0, 1});
    UIImage* front = UIBuild::Image(root, "Front", {0.5f, 0.5f}, {100, 0}, {200, 200}, {0, 1, 0, 1});
    UIImage* child = UIBuild::Image(back->object(), "Child", {0.5f, 0.5f}, {-200, 0}, {100, 100}, {0, 0, 1, 1});
    const Vec2 mid{540, 960};
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), front) << "a later sibling covers an earlier one";
    EXPECT_EQ(ui.HitTest(mid + Vec2(-200, 0)), child) << "a child covers its parent";
    EXPECT_EQ(ui.HitTest(mid + Vec2(0, 250)), back);
    EXPECT_EQ(ui.HitTest(mid + Vec2(0, 400)), nullptr) << "outside everything";

    // A clear image still takes pointers; one that does not take them lets them through.
    front->color.a = 0;
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), front);
    front->raycastTarget = false;
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), back);
    // Put back so that the next checks see the effect of the group alone.
    front->raycastTarget = true;

    // A group that does not catch input hides its whole subtree from pointers.
    UIGroup* g = front->object().AddBehaviour<UIGroup>();
    g->blocksRaycasts = false;
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), back);
    // A transparent or non-interactable group that catches input still covers what lies beneath.
    g->blocksRaycasts = true;
    g->alpha = 0;
    g->interactable = false;
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), front);
    // Inactive elements take nothing.
    front->object().SetActive(false);
    EXPECT_EQ(ui.HitTest(mid + Vec2(100, 0)), back);
}

// The veil is fully clear and fills the screen from a second canvas, so nothing visible tells the
// player that the button is out of reach. A tap that lands on the veil must stop there even though
// nothing on it handles the tap.
TEST_F(UIHitTest, NonInteractableGroupSwallowsTapsMeantForControlsBeneath) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIButton* button = UIBuild::Button(canvas->object(), "Button", {0.5f, 0.5f}, {0, 0}, {400, 150}, "Go",
                                       {0.3f, 0.6f, 1, 1});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    UICanvas* cover = UIBuild::Canvas(engine, "Cover", 10);
    UIImage* veil = UIBuild::Image(cover->object(), "Veil", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, {0, 0, 0, 0});
    UIGroup* group = veil->object().AddBehaviour<UIGroup>();
    group->interactable = false;
    Tap(CenterOf(*button));
    EXPECT_EQ(clicks, 0) << "the veil catches the tap";
    // Now the group lets pointers through, and the same tap reaches the button although the group
    // is still not interactable.
    group->blocksRaycasts = false;
    Tap(CenterOf(*button));
    EXPECT_EQ(clicks, 1) << "a veil that lets input through";
}

class UIPointers : public UiTest {};

TEST_F(UIPointers, PressReleaseClickAndDragReachTheHandlersWithScreenPositions) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIRect* area = UIBuild::Fill(canvas->object(), "SwipeArea");
    // The image gives the pointer something to hit; its zero alpha does not matter, since clear
    // images take pointers too.
    area->object().AddBehaviour<UIImage>()->color = {0, 0, 0, 0};
    Recorder* r = area->object().AddBehaviour<Recorder>();

    // Press and release arrive in the same frame and must both be delivered, in order. The shift
    // of (4, 2) is small enough to count as a click and not as a drag.
    Down({100, 100});
    Up({104, 102});
    loop.Step();
    EXPECT_EQ(r->Joined(), "down up click");

    r->events.clear();
    r->positions.clear();
    Down({100, 100});
    loop.Step();
    Move({105, 100});  // under the drag threshold
    loop.Step();
    // Crossing the threshold yields two events from one move: dragBegin and then the first drag,
    // both before the move to (300, 110) gives the second drag.
    Move({200, 100});
    Move({300, 110});
    loop.Step();
    Up({300, 110});
    loop.Step();
    // The click still comes after a drag, because the pointer is released over the element where
    // it was pressed. A handler that treats swipes and clicks differently has to tell them apart
    // itself.
    EXPECT_EQ(r->Joined(), "down dragBegin drag drag up dragEnd click");
    // Stops the test here if the count is off, since the next lines index into the list.
    ASSERT_EQ(r->positions.size(), 7u);
    // Entry 1 is dragBegin. It carries the position of the move that crossed the threshold, not
    // the press point (100, 100).
    EXPECT_EQ(r->positions[1], Vec2(200, 100));
    EXPECT_EQ(r->positions[3], Vec2(300, 110));
}

TEST_F(UIPointers, HandlersAreFoundOnAncestorsAndReleaseElsewhereIsNoClick) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* panel = UIBuild::Image(canvas->object(), "Panel", {0.5f, 0.5f}, {0, 0}, {600, 600}, {1, 1, 1, 1});
    UIImage* icon = UIBuild::Image(panel->object(), "Icon", {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 0, 0, 1});
    Recorder* r = panel->object().AddBehaviour<Recorder>();
    Vec2 c = CenterOf(*icon);
    Down(c);
    // The panel starts at x 240 and y 660, so this point is outside it. The handler that got the
    // press still hears the release, which lets it end its pressed state, but a click needs the
    // release over it as well.
    Up({10, 10});  // off the panel
    loop.Step();
    EXPECT_EQ(r->Joined(), "down up") << "the icon has no handler, so the panel's handles it; no click off it";
}

class UIButtons : public UiTest {};

TEST_F(UIButtons, ClickByTouchAndByEnterOrGamepadAWhenFocused) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIButton* b = UIBuild::Button(canvas->object(), "Ok", {0.5f, 0.5f}, {0, 0}, {400, 160}, "OK", {0.3f, 0.8f, 0.4f, 1});
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    loop.Step();

    Down(CenterOf(*b));
    loop.Step();
    EXPECT_TRUE(b->pressed());
    // The squash is eased in over frames, so it is measured after holding for a while and not on
    // the frame of the press.
    loop.Step(10);
    EXPECT_LT(b->GetBehaviour<UIRect>()->pressScale(), 0.99f) << "a held button squashes";
    Up(CenterOf(*b));
    loop.Step();
    EXPECT_EQ(clicks, 1);

    // The pointer click above did not leave the button focused, so Enter has nothing to press.
    Key(KeyCode::Enter);
    EXPECT_EQ(clicks, 1) << "not focused yet";
    ui.SetFocus(b);
    Key(KeyCode::Enter);
    Key(KeyCode::GamepadA);
    // One click by touch plus one for each of the two keys. Each key goes down and up within one
    // frame and must count once.
    EXPECT_EQ(clicks, 3);

    b->interactable = false;
    Tap(CenterOf(*b));
    Key(KeyCode::Enter);
    EXPECT_EQ(clicks, 3) << "a disabled button ignores taps and keys";
}

class UIFocus : public UiTest {
protected:
    // Presses a key with Shift as given and says whether the UI took it.
    bool Press(KeyCode k, bool shift = false) {
        // Down and up are queued together, so one step handles the whole press.
        engine.input().PushKey({k, true, shift});
        engine.input().PushKey({k, false, shift});
        bool used = false;
        // The used flags are read during the frame's input phase, while the events are still in
        // the input's list. Either event being used counts as the UI taking the key.
        ListenerId id = engine.onInputPhase.Add([&] {
            for (const KeyEvent& e : engine.input().keyEvents()) used = used || e.used;
        });
        loop.Step();
        // The listener holds a reference to the local variable used, so it must be gone before
        // this function returns; a later frame would otherwise write to a dead variable.
        engine.onInputPhase.Remove(id);
        return used;
    }
    // The dash stands for no focus, so tests can compare names without checking for null.
    std::string Focused() { return ui.focus() ? ui.focus()->object().name() : "-"; }
};

TEST_F(UIFocus, KeysReachWhatAClickCouldReachInReadingOrder) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    SceneObject& root = canvas->object();
    std::string pressed;
    auto button = [&](const char* name, Vec2 at) {
        UIButton* b = UIBuild::Button(root, name, {0.5f, 0.5f}, at, {200, 120}, name, {1, 1, 1, 1});
        // The name is captured by value because it is a parameter of the outer lambda and is gone
        // by the time a click comes; pressed lives as long as the test and can be held by
        // reference.
        b->onClick.Add([&pressed, name] { pressed += name; });
        return b;
    };
    // Made out of reading order on purpose: the order comes from where they are.
    button("C", {0, 0});
    button("B", {300, 600});
    button("A", {-300, 620});  // a little higher, still the same row
    UIImage* t = UIBuild::Image(root, "T", {0.5f, 0.5f}, {0, -600}, {200, 120}, {1, 1, 1, 1});
    UIToggle* toggle = t->object().AddBehaviour<UIToggle>();
    // Covers B the way a panel covers what is behind it.
    UIImage* cover = UIBuild::Image(root, "Cover", {0.5f, 0.5f}, {300, 600}, {400, 300}, {0, 0, 0, 1});

    std::string order;
    // Five steps over three reachable controls show the wrap from the last back to the first: A,
    // C, T, A, C.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Press(KeyCode::Tab)) << "Tab is the UI's";
        order += Focused();
    }
    EXPECT_EQ(order, "ACTAC") << "B is under the cover";
    EXPECT_TRUE(Press(KeyCode::Tab, true));
    EXPECT_EQ(Focused(), "A") << "Shift+Tab steps back";

    // Arrows go to the nearest control that way and stay at an edge.
    const struct {
        KeyCode key;
        const char* expected;
    } moves[] = {{KeyCode::Right, "A"}, {KeyCode::Down, "C"}, {KeyCode::PadDown, "T"}, {KeyCode::Up, "C"},
                 {KeyCode::Up, "A"}, {KeyCode::Left, "A"}};
    for (const auto& m : moves) {
        Press(m.key);
        EXPECT_EQ(Focused(), m.expected) << "after key " << int(m.key);
    }
    cover->object().SetActive(false);
    Press(KeyCode::Right);
    EXPECT_EQ(Focused(), "B") << "uncovered, B is reachable";

    Press(KeyCode::Enter);
    Press(KeyCode::Down);
    Press(KeyCode::Down);
    Press(KeyCode::Space);
    // Only B was clicked: moving the focus presses nothing, and Space went to the toggle.
    EXPECT_EQ(pressed, "B");
    EXPECT_TRUE(toggle->isOn()) << "Space pressed the focused toggle";

    // Where the arrows are someone else's (the jelly in play), the UI leaves them alone but still takes Tab.
    ui.arrowsMoveFocus = [] { return false; };
    EXPECT_FALSE(Press(KeyCode::Up));
    EXPECT_EQ(Focused(), "T");
    EXPECT_TRUE(Press(KeyCode::Tab));
    ui.arrowsMoveFocus = nullptr;

    // The focus ring is drawn only while the focused control can be reached; a pointer press hides it.
    Rect2 ring;
    EXPECT_TRUE(ui.FocusRect(&ring));
    // The corner holds no control, so the press drops the focus itself and not just its ring.
    Tap({10, 10});
    EXPECT_EQ(Focused(), "-");
    EXPECT_FALSE(ui.FocusRect(&ring));
}

// Cancel buttons are tried by what is on top and what can be reached, without regard to focus.
// Back spans y 1700 to 1820 and the panel ends at 1560, so Back is reachable all along and loses
// the first Escape purely by draw order.
TEST_F(UIFocus, EscapePressesTheTopmostCancelButtonElseTellsTheListeners) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    SceneObject& root = canvas->object();
    std::string pressed;
    int unhandled = 0;
    ui.onCancel.Add([&] { ++unhandled; });
    UIButton* back = UIBuild::Button(root, "Back", {0.5f, 0.5f}, {0, 800}, {200, 120}, "", {1, 1, 1, 1});
    back->cancel = true;
    back->onClick.Add([&] { pressed += "back "; });
    UIImage* panel = UIBuild::Image(root, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 1200}, {1, 1, 1, 1});
    UIButton* close = UIBuild::Button(panel->object(), "Close", {1, 1}, {-60, -60}, {100, 100}, "", {1, 0, 0, 1});
    close->cancel = true;
    close->onClick.Add([&] { pressed += "close "; });
    UIButton* other = UIBuild::Button(panel->object(), "Other", {0.5f, 0.5f}, {0, 0}, {200, 100}, "", {1, 0, 0, 1});
    other->onClick.Add([&] { pressed += "other "; });

    EXPECT_TRUE(Press(KeyCode::Escape));
    EXPECT_EQ(pressed, "close ") << "the panel's close is drawn later, so on top";
    panel->object().SetActive(false);
    EXPECT_TRUE(Press(KeyCode::GamepadB));
    EXPECT_EQ(pressed, "close back ");
    // Covered by a full-screen layer, the back button is out of reach: the listeners hear it instead.
    UIBuild::Image(root, "Cover", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0.5f})
        ->object().GetBehaviour<UIRect>()->Stretch();
    // The key counts as taken even when no button is pressed and just the listeners are told.
    EXPECT_TRUE(Press(KeyCode::Escape));
    EXPECT_EQ(pressed, "close back ");
    // A count of one also shows that the two presses answered by a button did not reach the
    // listeners.
    EXPECT_EQ(unhandled, 1);
}

TEST_F(UIButtons, ToggleFlipsOnClickAndReportsOnlyChanges) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIImage* bg = UIBuild::Image(canvas->object(), "Toggle", {0.5f, 0.5f}, {0, 0}, {200, 100}, {1, 1, 1, 1});
    UIImage* check = UIBuild::Image(bg->object(), "Check", {0.5f, 0.5f}, {0, 0}, {60, 60}, {0, 0, 0, 1});
    UIToggle* t = bg->object().AddBehaviour<UIToggle>();
    // Handing over the graphic brings it in line with the current state at once: the toggle starts
    // off, so the check mark is hidden before any click.
    t->SetGraphic(&check->object());
    std::vector<bool> heard;
    t->onValueChanged.Add([&](bool v) { heard.push_back(v); });
    EXPECT_FALSE(check->object().activeSelf());
    Tap(CenterOf(*bg));
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->object().activeSelf());
    t->SetIsOn(true);  // no change, no call
    // The second argument false changes the value without telling listeners, so the next tap flips
    // it from off to on.
    t->SetIsOn(false, false);
    Tap(CenterOf(*bg));
    // Two taps, two calls. Had the silent change been reported, the list would read true, false,
    // true.
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
}

// An inactive child takes no cell, so cells 0, 2 and 3 fill the first row and cell 4 opens the
// second. Columns start every 200 + 50 = 250 units, at x 190, 440 and 690; rows drop by 150 + 25 =
// 175, so the second row's top is 1310 - 175 = 1135. The grid also replaces the 1 x 1 size the
// cells were made with.
TEST_F(UIHitTest, GridLayoutPlacesActiveChildrenRowByRow) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIRect* grid = UIBuild::Rect(canvas->object(), "Grid", {0.5f, 0.5f}, {0, 0}, {700, 700});
    UIGridLayout* g = grid->object().AddBehaviour<UIGridLayout>();
    g->SetCellSize({200, 150});
    g->SetSpacing({50, 25});
    g->SetColumns(3);
    std::vector<UIImage*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(UIBuild::Image(grid->object(), "Cell" + std::to_string(i), {0, 0}, {0, 0}, {1, 1}, {1, 1, 1, 1}));
    cells[1]->object().SetActive(false);
    ui.Refresh();
    // Grid rect: 700 wide at x 190..890, top at 960 + 350 = 1310; rows of 200 + 50 + 200 + 50 + 200 = 700.
    const Rect2 expected[] = {{{190, 1160}, {390, 1310}}, {{440, 1160}, {640, 1310}}, {{690, 1160}, {890, 1310}},
                              {{190, 985}, {390, 1135}}};
    // Index k pairs a shown cell with its expected place, which skips the inactive cell 1.
    const int shown[] = {0, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        Rect2 got = cells[size_t(shown[k])]->GetBehaviour<UIRect>()->rect();
        EXPECT_EQ(got, expected[k]) << "cell " << shown[k] << ": expected " << Show(expected[k]) << ", got " << Show(got);
    }
}

class UILabels : public UiTest {};

TEST_F(UILabels, Utf8TextWithALineBreakLaysOutOnTwoLines) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UILabel* l = UIBuild::Label(canvas->object(), "Label", {0.5f, 0.5f}, {0, 0}, {900, 400}, "Grüße\nJelly ★", 60,
                                {0, 0, 0, 1});
    loop.Step();
    // Without a font there are no glyphs, and the checks that index into the quads would be
    // meaningless.
    ASSERT_FALSE(l->fontMissing());
    EXPECT_EQ(l->lineCount(), 2);
    // The glyphs of the first line sit above those of the second.
    const auto& q = l->glyphQuads();
    // The visible characters number 5 + 5 + 1 = 11, so ten is a lower bound that does not depend
    // on how the space is treated.
    ASSERT_GE(q.size(), 10u);
    float firstLineBottom = q[0].rect.min.y, lastTop = q.back().rect.max.y;
    // The first quad is the G and the last is the star. Their bottoms must differ by more than 30,
    // half the font size, which a small offset within one line would not reach.
    EXPECT_GT(firstLineBottom, q.back().rect.min.y + 30) << "second line lower than the first";
    EXPECT_LT(lastTop, q[0].rect.max.y);
}

TEST_F(UILabels, WrapsAtSpacesAlignsAndBestFitShrinksToTheBox) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UILabel* l = UIBuild::Label(canvas->object(), "Label", {0.5f, 0.5f}, {0, 0}, {500, 600},
                                "one two three four five six seven", 60, {0, 0, 0, 1});
    Rect2 box{{0, 0}, {350, 600}};
    // Lays out in the box given here and not in the label's own 500 x 600 rectangle, so wrapping
    // can be tested at a chosen width without a frame.
    l->Layout(box);
    EXPECT_GE(l->lineCount(), 3) << "wrapped at spaces";
    // The 8 units of slack allow a glyph's quad to reach a little past the measured line.
    for (const auto& q : l->glyphQuads()) EXPECT_LE(q.rect.max.x, 350 + 8) << "glyph past the right edge";

    l->SetAlignment(UILabel::HAlign::Left, UILabel::VAlign::Top);
    l->Layout(box);
    // Starting at the far extremes makes a layout without glyphs fail both checks below instead of
    // passing unnoticed.
    float left = 1e9f, top = -1e9f;
    for (const auto& q : l->glyphQuads()) {
        left = std::min(left, q.rect.min.x);
        top = std::max(top, q.rect.max.y);
    }
    EXPECT_LT(left, 12.0f);
    EXPECT_GT(top, 520.0f);

    l->SetText("A rather long sentence that has to fit into a small box");
    // With best fit the size is picked between 10 and 120 and the requested 60 no longer decides.
    // This text is too long for 300 x 120 at 60, so the result must come out smaller, yet not
    // under the minimum.
    l->SetBestFit(true, 10, 120);
    Rect2 small{{0, 0}, {300, 120}};
    l->Layout(small);
    EXPECT_LT(l->appliedSize(), 60.0f);
    EXPECT_GE(l->appliedSize(), 10.0f);
    for (const auto& q : l->glyphQuads()) {
        EXPECT_LE(q.rect.max.x, 300 + 8);
        EXPECT_GE(q.rect.min.y, -8.0f) << "best fit keeps the lines inside the box";
    }
}

TEST_F(UILabels, MissingFontIsOneErrorAndNothingDrawn) {
    LogCapture log;
    // Set before the labels exist, so that they look up the missing font and not the usual one.
    ui.SetDefaultFontPath("fonts/NoSuchFont.ttf");
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UILabel* a = UIBuild::Label(canvas->object(), "A", {0.5f, 0.5f}, {0, 0}, {400, 100}, "Hello", 40, {0, 0, 0, 1});
    UIBuild::Label(canvas->object(), "B", {0.5f, 0.5f}, {0, 200}, {400, 100}, "World", 40, {0, 0, 0, 1});
    // Two labels over three frames give several chances to report the same missing font; the count
    // below must still be one.
    loop.Step(3);
    EXPECT_TRUE(a->fontMissing());
    EXPECT_EQ(ui.drawList().quadCount(), 0u);
    int errors = 0;
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Error && line.text.find("NoSuchFont.ttf") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(a->GetBehaviour<UIRect>()->rect().width(), 400) << "layout is kept";
}

// A panel opened over the focused button (the menu's PLAY, pressed with Return) takes the next Return: the
// button beneath is not pressed again, and the focus comes to what the panel offers.
TEST_F(UIFocus, AKeyOnACoveredControlPressesNothingAndBringsTheFocusIntoReach) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    int plays = 0, closes = 0;
    UIButton* play = UIBuild::Button(canvas->object(), "Play", {0.5f, 0.5f}, {0, 0}, {300, 120}, "PLAY", {1, 1, 1, 1});
    play->onClick.Add([&] { ++plays; });
    UIImage* panel = UIBuild::Image(canvas->object(), "Panel", {0.5f, 0.5f}, {0, 0}, {800, 800}, {1, 1, 1, 1});
    UIButton* close =
        UIBuild::Button(panel->object(), "Close", {0.5f, 0.5f}, {0, 300}, {120, 120}, "X", {1, 0, 0, 1});
    close->onClick.Add([&] { ++closes; });
    // Hidden at first, so that Play can be reached for the first Enter.
    panel->object().SetActive(false);
    ui.SetFocus(play);
    EXPECT_TRUE(Press(KeyCode::Enter));
    EXPECT_EQ(plays, 1);
    panel->object().SetActive(true);  // what the press opened
    // The UI takes the key although nothing is clicked. Passing it on would let the game act on a
    // press that was meant for the panel.
    EXPECT_TRUE(Press(KeyCode::Enter));
    EXPECT_EQ(plays, 1) << "PLAY is under the panel";
    EXPECT_EQ(Focused(), "Close");
    EXPECT_EQ(closes, 0) << "the key only brought the focus";
    EXPECT_TRUE(Press(KeyCode::Enter));
    EXPECT_EQ(closes, 1);
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    std::vector<uint32_t> cps;
    // The four characters take one, two, three and four bytes. C3 BC, for example, gives 3 x 64 +
    // 0x3C = 0xFC.
    DecodeUtf8("a\xC3\xBC\xE2\x98\x85\xF0\x9F\x8D\xAD", cps);
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xFC, 0x2605, 0x1F36D}));
    // The output vector is reused: each call replaces its contents, so nothing from the first
    // string is expected here. A lead byte with no continuation becomes one U+FFFD.
    DecodeUtf8("x\xC3", cps);  // cut short
    EXPECT_EQ(cps, (std::vector<uint32_t>{'x', 0xFFFD}));
    // Taken at face value these two bytes would give 0x2F, the slash. Since a longer form than
    // needed is not valid UTF-8, each byte is replaced on its own.
    DecodeUtf8("\xC0\xAF", cps);  // overlong slash
    EXPECT_EQ(cps, (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

class UIPanelAnimator : public UiTest {};

TEST_F(UIPanelAnimator, ShowsAndHidesOverAQuarterSecondAndTakesNoTapsWhileHiding) {
    UICanvas* canvas = UIBuild::Canvas(engine, "Canvas");
    UIButton* b = UIBuild::Button(canvas->object(), "Button", {0.5f, 0.5f}, {0, 0}, {400, 160}, "Go", {1, 0.5f, 0, 1});
    PanelAnimator* anim = b->object().AddBehaviour<PanelAnimator>();
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    UIGroup* group = b->GetBehaviour<UIGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0) << "starts hidden";

    anim->SetBool("visible", true);
    int frames = 0;
    // Animating must already be true before the first step, or the loop would not run at all. The
    // limit of 100 turns an animation that does not end into a failed check instead of a hang.
    while (anim->animating() && frames < 100) {
        loop.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "0.25 s at 60 frames a second";
    EXPECT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(b->object().localScale().x, 1);
    Tap(CenterOf(*b));
    EXPECT_EQ(clicks, 1);

    anim->SetBool("visible", false);
    // Three of the fifteen frames leave the panel partly visible, which is when a stray tap could
    // still hit it.
    loop.Step(3);
    EXPECT_TRUE(anim->animating());
    Tap(CenterOf(*b));
    EXPECT_EQ(clicks, 1) << "a hiding panel takes no taps";

    // Real time by default: a paused game still animates.
    engine.SetTimeScale(0);
    anim->SetBool("visible", true);
    loop.Step(20);
    EXPECT_FALSE(anim->animating());
    // On scaled time each frame now adds nothing, so the hide is still unfinished after 20 frames,
    // where real time needs 15.
    anim->useRealTime = false;
    anim->SetBool("visible", false);
    loop.Step(20);
    EXPECT_TRUE(anim->animating()) << "on scaled time the hide waits for the game";
    engine.SetTimeScale(1);
}

}  // namespace
}  // namespace sq
