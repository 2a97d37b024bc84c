// The per-frame loops: creation order across behaviour types, and changes made while a loop is running.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace sq {
namespace {

// Behaviours append their tags to one shared trace while a headless loop steps the engine, and the
// tests compare the joined trace with the expected order. One group mixes behaviour types and
// checks that handlers run by creation order, not by type. The other lets a ticker change the set
// of behaviours from inside its own EachFrame, then checks both that frame and the next. The trace
// is global, so it has to be cleared before each step whose output is compared.
std::vector<std::string> g_trace;

// Puts one space between entries and none in front, so {"a", "b"} gives "a b" and an empty trace
// gives an empty string.
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

class Ticker : public Behaviour {
public:
    explicit Ticker(std::string t) : tag(std::move(t)) {}
    std::string tag;
    std::function<void()> onFrame;  // runs inside EachFrame
    void EachFrame() override {
        g_trace.push_back(tag);
        if (onFrame) onFrame();
    }
};

class Late : public Behaviour {
public:
    explicit Late(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void AfterFrame() override { g_trace.push_back(tag + ".after"); }
};

class DerivedTicker : public Ticker {  // inherits the handler without declaring it
public:
    using Ticker::Ticker;
};

class Hidden : public Behaviour {  // overrides out of reach of the engine's direct call
public:
    std::string tag = "hidden";

private:
    // Being private does not matter to a virtual call made through Behaviour, so "hidden" must
    // still appear in its creation place.
    void EachFrame() override { g_trace.push_back(tag); }
};

class Once : public Behaviour {  // gives up its per-frame call through the base handler
public:
    void EachFrame() override {
        g_trace.push_back("once");
        // Reaching the base handler ends the per-frame calls: "once" is in the first frame's trace
        // and gone from the second.
        Behaviour::EachFrame();
    }
};

class Quiet : public Behaviour {};

struct FrameLoopTest : ::testing::Test {
    void SetUp() override { g_trace.clear(); }
    Engine engine;
    HeadlessLoop loop{engine};
    template <class T>
    T* Add(std::string tag) {
        // The tag serves both as the object's name and as the behaviour's constructor argument.
        return engine.CreateObject(tag)->AddBehaviour<T>(tag);
    }
    std::string Frame() {
        g_trace.clear();
        loop.Step();
        return Join(g_trace);
    }
};

TEST_F(FrameLoopTest, MixedTypesRunInCreationOrder) {
    Add<Ticker>("a");
    engine.CreateObject("q")->AddBehaviour<Quiet>();
    Add<Ticker>("b");
    Add<DerivedTicker>("c");
    Add<Late>("l");
    engine.CreateObject("h")->AddBehaviour<Hidden>();
    engine.CreateObject("o")->AddBehaviour<Once>();
    Add<Ticker>("d");
    SceneObject* both = engine.CreateObject("both");
    both->AddBehaviour<Late>("m");
    both->AddBehaviour<Ticker>("e");
    // The after pass starts only when the frame pass is over, so m.after follows e although m was
    // added to the object first.
    EXPECT_EQ(Frame(), "a b c hidden once d e l.after m.after");
    EXPECT_EQ(Frame(), "a b c hidden d e l.after m.after");
    // Quiet and Once still count here: leaving the per-frame calls does not remove a behaviour
    // from the engine.
    EXPECT_EQ(engine.behaviourCount(), 10u);
}

TEST(FrameLoop, ChangesWhileTheLoopRuns) {
    // t0, t1 (one type), t2 (another), t3 (the first again): three runs of one type each. t1 makes the change
    // in the frame under test.
    struct Case {
        const char* name;
        int disabledBefore;  // a ticker disabled after the first frame, or -1
        std::function<void(Engine&, std::vector<Ticker*>&)> change;
        std::string thisFrame;
        std::string nextFrame;
    };
    std::string many;
    for (int i = 0; i < 200; ++i) many += " n";
    // A change ahead of the running ticker shows at once: disabling t2 from t1 drops it from this
    // frame, and enabling t3 brings it back in this frame. A change to one that has already run,
    // such as t0 or t1 itself, shows only in the next frame.
    const Case cases[] = {
        {"disable a later one", -1, [](Engine&, std::vector<Ticker*>& t) { t[2]->SetEnabled(false); },
         "t0 t1 t3", "t0 t1 t3"},
        {"disable an earlier one", -1, [](Engine&, std::vector<Ticker*>& t) { t[0]->SetEnabled(false); },
         "t0 t1 t2 t3", "t1 t2 t3"},
        {"enable a later one", 3, [](Engine&, std::vector<Ticker*>& t) { t[3]->SetEnabled(true); },
         "t0 t1 t2 t3", "t0 t1 t2 t3"},
        {"destroy a later one", -1, [](Engine&, std::vector<Ticker*>& t) { t[2]->object().Destroy(); },
         "t0 t1 t3", "t0 t1 t3"},
        {"destroy itself", -1, [](Engine&, std::vector<Ticker*>& t) { t[1]->object().Destroy(); },
         "t0 t1 t2 t3", "t0 t2 t3"},
        {"deactivate a later object", -1, [](Engine&, std::vector<Ticker*>& t) { t[3]->object().SetActive(false); },
         "t0 t1 t2", "t0 t1 t2"},
        {"add many: they wait for their first frame", -1,
         [](Engine& e, std::vector<Ticker*>&) {
             for (int i = 0; i < 200; ++i) e.CreateObject("n")->AddBehaviour<Ticker>("n");  // moves the vectors
             e.CreateObject("x")->AddBehaviour<DerivedTicker>("x");
         },
         "t0 t1 t2 t3", "t0 t1 t2 t3" + many + " x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        HeadlessLoop loop(engine);
        std::vector<Ticker*> t;
        t.push_back(engine.CreateObject("t0")->AddBehaviour<Ticker>("t0"));
        t.push_back(engine.CreateObject("t1")->AddBehaviour<Ticker>("t1"));
        t.push_back(engine.CreateObject("t2")->AddBehaviour<DerivedTicker>("t2"));
        t.push_back(engine.CreateObject("t3")->AddBehaviour<Ticker>("t3"));
        // Gets the first frame out of the way with no change hooked up, so the four tickers are
        // already running when the tested frame begins.
        loop.Step();
        if (c.disabledBefore >= 0) t[size_t(c.disabledBefore)]->SetEnabled(false);
        bool done = false;
        // The change runs once only. t1 usually ticks again in the following step, and repeating
        // "destroy a later one" there would go through a pointer to an object already freed.
        t[1]->onFrame = [&] {
            if (!done) c.change(engine, t);
            done = true;
        };
        g_trace.clear();
        loop.Step();
        EXPECT_EQ(Join(g_trace), c.thisFrame);
        g_trace.clear();
        loop.Step();
        EXPECT_EQ(Join(g_trace), c.nextFrame);
    }
}

}  // namespace
}  // namespace sq
