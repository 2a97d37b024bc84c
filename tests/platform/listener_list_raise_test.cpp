// Listener lists changed while raising: what that pass calls, and dropping removed and dead listeners afterwards.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace sq {
namespace {

class Hit : public Behaviour {
public:
    std::string tag;
    std::vector<std::string>* calls = nullptr;
    void On(int v) { calls->push_back(tag + std::to_string(v)); }
};

TEST(ListenerRaise, DeadAndRemovedListenersAreDroppedAndReleaseTheirTargets) {
    // Listeners a, then a function that changes the list during Raise(1), then b; then Raise(2).
    struct Case {
        const char* name;
        std::function<void(ListenerList<int>&, Hit* a, Hit* b)> change;
        std::vector<std::string> calls;  // both raises
        size_t countAfter;
        uint32_t held[2];  // listeners still holding a's and b's life blocks
    };
    const Case cases[] = {
        {"destroy a listener already called", [](ListenerList<int>&, Hit* a, Hit*) { a->object().Destroy(); },
         {"a1", "b1", "b2"}, 2, {0, 1}},  // the function listener stays
        {"destroy one not yet reached", [](ListenerList<int>&, Hit*, Hit* b) { b->object().Destroy(); },
         {"a1", "a2"}, 2, {1, 0}},
        {"remove by target and method", [](ListenerList<int>& l, Hit*, Hit* b) { l.Remove(b, &Hit::On); },
         {"a1", "a2"}, 2, {1, 0}},
        {"clear the run-time group", [](ListenerList<int>& l, Hit*, Hit*) { l.ClearRuntime(); }, {"a1"}, 0, {0, 0}},
        {"add one", [](ListenerList<int>& l, Hit* a, Hit*) { l.Add(a, &Hit::On); },
         {"a1", "b1", "a2", "b2", "a2"}, 4, {2, 1}},  // not called in the pass that added it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        Engine engine;
        HeadlessLoop loop(engine);
        Hit* hits[2];
        const char* tags[2] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            hits[i] = engine.CreateObject(tags[i])->AddBehaviour<Hit>();
            hits[i]->tag = tags[i];
            hits[i]->calls = &calls;
        }
        // Handles keep the life blocks readable after the targets are freed.
        Handle<Hit> ha(hits[0]), hb(hits[1]);
        LifeBlock* lives[2] = {hits[0]->lifeBlock(), hits[1]->lifeBlock()};
        uint32_t refsBefore[2] = {lives[0]->refs, lives[1]->refs};
        {
            ListenerList<int> list;
            bool once = false;
            list.Add(hits[0], &Hit::On);
            list.Add([&](int v) {
                if (v == 1 && !once) c.change(list, hits[0], hits[1]);
                once = true;
            });
            list.Add(hits[1], &Hit::On);
            list.Raise(1);
            loop.Step();  // frees what was destroyed
            list.Raise(2);
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(list.Count(), c.countAfter);
            // A dropped listener no longer holds its target's life block; a freed target gave up its own.
            for (int i = 0; i < 2; ++i) {
                uint32_t expected = refsBefore[i] - (lives[i]->alive ? 0 : 1) + c.held[i];
                EXPECT_EQ(lives[i]->refs, expected) << "target " << tags[i];
            }
        }
    }
}

TEST(ListenerRaise, ARunTimeListenerAddedByADesignerOneWaitsForTheNextRaise) {
    std::vector<std::string> calls;
    Engine engine;
    Hit* a = engine.CreateObject("a")->AddBehaviour<Hit>();
    a->tag = "a";
    a->calls = &calls;
    ListenerList<int> list;
    list.AddDesigner([&](int v) {
        calls.push_back("d" + std::to_string(v));
        if (v == 1) list.Add(a, &Hit::On);
    });
    list.Raise(1);
    list.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"d1", "d2", "a2"}));
}

}  // namespace
}  // namespace sq
