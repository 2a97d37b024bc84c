// Listener lists: order, removal by target and handler, destroyed targets, changes while raising.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace sq {
namespace {

// Checks listener lists by having the handlers append a tag and the raised value to one shared
// vector, so a single comparison shows both which handlers ran and in what order. The fixture
// empties that vector before a test starts and makes the targets as behaviours on objects of its
// own engine.
std::vector<std::string> g_calls;

class Listener : public Behaviour {
public:
    std::string tag;
    void OnValue(int v) { g_calls.push_back(tag + std::to_string(v)); }
    void Other(int v) { g_calls.push_back(tag + "other" + std::to_string(v)); }
};

struct ListenerTest : ::testing::Test {
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    Listener* Make(std::string tag) {
        // The tag is still needed here for the object's name, so it may be moved into the listener
        // only afterwards.
        auto* l = engine.CreateObject(tag)->AddBehaviour<Listener>();
        l->tag = std::move(tag);
        return l;
    }
};

TEST_F(ListenerTest, DesignerListenersComeFirstThenRunTimeInOrderAdded) {
    ListenerList<int> list;
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* d = Make("d");
    list.Add(a, &Listener::OnValue);
    list.Add(b, &Listener::OnValue);
    list.AddDesigner(d, &Listener::OnValue);
    list.Raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"d1", "a1", "b1"}));
}

TEST_F(ListenerTest, RemovalNeedsSameTargetAndHandler) {
    ListenerList<int> list;
    Listener* a = Make("a");
    list.Add(a, &Listener::OnValue);
    list.Remove(a, &Listener::Other);  // other handler: stays
    // Same handler but a target that was not added, so a's entry has to stay.
    list.Remove(Make("b"), &Listener::OnValue);
    list.Raise(1);
    list.Remove(a, &Listener::OnValue);
    list.Raise(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(ListenerTest, DestroyedTargetsAreSkipped) {
    ListenerList<int> list;
    Listener* a = Make("a");
    Listener* b = Make("b");
    list.Add(a, &Listener::OnValue);
    // The lambda does not use b; passing b as the second argument ties the entry to it, so
    // destroying b silences the lambda too.
    list.Add([](int v) { g_calls.push_back("fn" + std::to_string(v)); }, b);
    list.Add(b, &Listener::OnValue);
    a->object().Destroy();
    b->object().Destroy();
    list.Raise(3);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ListenerTest, ChangesDuringRaising) {
    ListenerList<int> list;
    Listener* late = Make("late");
    Listener* victim = Make("victim");
    list.Add([&](int) {
        g_calls.push_back("first");
        list.Add(late, &Listener::OnValue);      // not called in this pass
        list.Remove(victim, &Listener::OnValue);  // removed before reached: not called
    });
    list.Add(victim, &Listener::OnValue);
    list.Raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first"}));
    g_calls.clear();
    // This pass adds late once more, yet late2 appears once: the new entry waits for the next
    // pass.
    list.Raise(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "late2"}));
}

TEST_F(ListenerTest, RemoveByIdAndNestedRaise) {
    ListenerList<int> list;
    int depth = 0;
    ListenerId id = list.Add([&](int v) {
        g_calls.push_back("x" + std::to_string(v));
        // The first call sees depth 0 and raises 2 from inside the handler; the nested call sees 1
        // and stops, giving x1, x2.
        if (depth++ == 0) list.Raise(v + 1);
    });
    list.Raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"x1", "x2"}));
    list.Remove(id);
    list.Raise(5);
    EXPECT_EQ(g_calls.size(), 2u);
}

}  // namespace
}  // namespace sq
