// The frame contract, object lifetime, scenes and templates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace sq {
namespace {

// A tracing behaviour logs each lifecycle handler to a shared global list, and the tests compare
// that list with the order the engine promises. Engine calls made directly, such as adding a
// behaviour or destroying an object, log at once; frame handlers and scene loads queued with
// LoadScene need a loop step. Tests often clear the list after setup so that only the calls under
// test remain. Further tests cover handles, templates, transforms and time scaling through the
// engine's getters rather than the trace.
std::vector<std::string> g_trace;

class Tracer : public Behaviour {
public:
    std::string tag;
    explicit Tracer(std::string t = "t") : tag(std::move(t)) {}
    void OnCreated() override { g_trace.push_back(tag + ".created"); }
    void OnActivated() override { g_trace.push_back(tag + ".activated"); }
    void OnDeactivated() override { g_trace.push_back(tag + ".deactivated"); }
    void BeforeFirstFrame() override { g_trace.push_back(tag + ".first"); }
    void EachFrame() override { g_trace.push_back(tag + ".frame"); }
    void AfterFrame() override { g_trace.push_back(tag + ".after"); }
    void OnDestroyed() override { g_trace.push_back(tag + ".destroyed"); }
};

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_trace.clear(); }
    Engine engine;
    HeadlessLoop loop{engine};
};

TEST_F(EngineTest, HandlersRunInFrameContractOrder) {
    SceneObject* a = engine.CreateObject("a");
    a->AddBehaviour<Tracer>("a");
    SceneObject* b = engine.CreateObject("b");
    b->AddBehaviour<Tracer>("b");
    engine.onRender.Add([] { g_trace.push_back("render"); });
    // Outside a scene load, created and activated both run inside AddBehaviour, so a is fully
    // active before b exists.
    EXPECT_EQ(Join(g_trace), "a.created a.activated b.created b.activated");
    g_trace.clear();
    loop.Step();
    // Each phase finishes for both objects before the next one starts, and the render callback
    // comes last. BeforeFirstFrame is missing from the second step because it runs once per
    // behaviour.
    EXPECT_EQ(Join(g_trace), "a.first b.first a.frame b.frame a.after b.after render");
    g_trace.clear();
    loop.Step();
    EXPECT_EQ(Join(g_trace), "a.frame b.frame a.after b.after render");
}

TEST_F(EngineTest, BatchRunsEveryCreatedHandlerBeforeAnyActivation) {
    engine.RegisterScene({0, "menu", [](Engine& e) {
                              SceneObject* root = e.CreateObject("root");
                              root->AddBehaviour<Tracer>("root");
                              SceneObject* child = e.CreateObject("child", root);
                              child->AddBehaviour<Tracer>("child");
                              SceneObject* off = e.CreateObject("off");
                              // Switched off before the behaviour is added, so Tracer gets its
                              // created call but no activation.
                              off->SetActive(false);
                              off->AddBehaviour<Tracer>("off");
                          }});
    ASSERT_TRUE(engine.LoadScene(0));
    EXPECT_TRUE(g_trace.empty()) << "a load finishes in a later frame";
    loop.Step();
    // Guards the iterator range below, which would run past the end of a shorter trace. Only the
    // first five entries are compared because the same step goes on to log frame handlers.
    ASSERT_GE(g_trace.size(), 5u);
    EXPECT_EQ(Join({g_trace.begin(), g_trace.begin() + 5}),
              "root.created child.created off.created root.activated child.activated");
}

TEST_F(EngineTest, SceneLoadReplacesSceneAndKeepsSurvivors) {
    engine.RegisterScene({0, "a", [](Engine& e) {
                              e.CreateObject("plain")->AddBehaviour<Tracer>("plain");
                              SceneObject* keep = e.CreateObject("keep");
                              keep->AddBehaviour<Tracer>("keep");
                              e.MarkSurvivesLoad(keep);
                          }});
    engine.RegisterScene({1, "b", [](Engine& e) { e.CreateObject("fresh"); }});
    // Loads without waiting for a step, so the roots can be read on the next lines.
    engine.LoadSceneNow(0);
    // Handles rather than raw pointers, because plain is destroyed by the second load and must
    // still be asked whether it exists. The surviving object has moved to the persistent scene,
    // which leaves plain as the first root of the active one.
    Handle<SceneObject> plain = engine.activeScene()->roots()[0];
    Handle<SceneObject> keep = engine.persistentScene()->roots()[0];
    engine.LoadScene(1);
    loop.Step();
    EXPECT_FALSE(plain.Exists());
    EXPECT_TRUE(keep.Exists());
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    // No scene is registered under 7, so the request is refused at the call.
    EXPECT_FALSE(engine.LoadScene(7));
}

TEST_F(EngineTest, DestroyIsImmediateForExistsAndDeferredForMemory) {
    SceneObject* parent = engine.CreateObject("parent");
    SceneObject* child = engine.CreateObject("child", parent);
    child->AddBehaviour<Tracer>("child");
    Handle<SceneObject> hp(parent), hc(child);
    // Counts parent and child together. The count stays the same after Destroy and falls by two
    // once the step has freed them.
    size_t before = engine.objectCount();
    g_trace.clear();
    parent->Destroy();
    EXPECT_FALSE(hp.Exists());
    EXPECT_FALSE(hc.Exists());
    // Destroying the parent takes the child along, and the child's behaviour is deactivated before
    // it is destroyed. The parent has no behaviour, so it logs nothing.
    EXPECT_EQ(Join(g_trace), "child.deactivated child.destroyed");
    EXPECT_EQ(engine.objectCount(), before) << "memory is freed at the end of the frame";
    loop.Step();
    EXPECT_EQ(engine.objectCount(), before - 2);
}

TEST_F(EngineTest, ActivationFollowsHierarchyAndEnabledFlag) {
    SceneObject* parent = engine.CreateObject("parent");
    SceneObject* child = engine.CreateObject("child", parent);
    auto* t = child->AddBehaviour<Tracer>("c");
    g_trace.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched by the parent; only the combined state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());
    // Disabled while already inactive, so no second deactivation is logged. Reactivating the
    // parent then logs nothing either, because a behaviour needs both an active hierarchy and its
    // own enabled flag.
    t->SetEnabled(false);
    parent->SetActive(true);
    EXPECT_TRUE(g_trace.size() == 1);
    t->SetEnabled(true);
    EXPECT_EQ(Join(g_trace), "c.deactivated c.activated");
    loop.Step();
    EXPECT_EQ(g_trace.back(), "c.after");
}

TEST_F(EngineTest, TemplatesInstantiateByValueAndByName) {
    ObjectTemplate tpl{"Jelly", [](SceneObject& root) {
                           root.AddBehaviour<Tracer>("jelly");
                           root.engine().CreateObject("eyes", &root);
                       }};
    engine.templates().Register(tpl);
    SceneObject* byName = engine.Instantiate("Jelly");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->name(), "Jelly");
    EXPECT_NE(byName->FindChild("eyes"), nullptr);
    // A template passed by value needs no lookup by name; an unknown name gives null instead of an
    // object.
    EXPECT_NE(engine.Instantiate(tpl), nullptr);
    EXPECT_EQ(engine.Instantiate("Missing"), nullptr);
    EXPECT_EQ(Join(g_trace), "jelly.created jelly.activated jelly.created jelly.activated");
}

TEST_F(EngineTest, FindActiveSkipsInactiveObjects) {
    SceneObject* off = engine.CreateObject("off");
    off->AddBehaviour<Tracer>("off");
    off->SetActive(false);
    // The only Tracer so far sits on an inactive object, so the search finds nothing even though
    // the behaviour exists.
    EXPECT_EQ(engine.FindActive<Tracer>(), nullptr);
    SceneObject* on = engine.CreateObject("on");
    auto* t = on->AddBehaviour<Tracer>("on");
    EXPECT_EQ(engine.FindActive<Tracer>(), t);
}

TEST_F(EngineTest, TransformsComposeThroughParents) {
    SceneObject* parent = engine.CreateObject("p");
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalScale({2, 2, 2});
    SceneObject* child = engine.CreateObject("c", parent);
    child->SetLocalPosition({1, 0, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: x is
    // 1 + 2 * 1 = 3, and y is 2 + 2 * 0 = 2.
    Vec3 p = child->position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // Setting a world position solves for the local one: (0 - 1) / 2 = -0.5 on x.
    child->SetPosition({0, 0, 0});
    EXPECT_NEAR(child->localPosition().x, -0.5f, 1e-5);
    // Angles are in degrees. The parent is not rotated, so world and local angles agree here.
    child->SetEulerAngles({90, 0, 0});
    Vec3 e = child->eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-3);
}

TEST_F(EngineTest, TimeScaleScalesDeltaButNotRealDelta) {
    engine.SetTimeScale(0.5f);
    loop.Step();
    // The loop's default step is 1/60 second; half scale halves the game delta and leaves the real
    // one alone.
    EXPECT_NEAR(engine.deltaTime(), 0.5 / 60, 1e-7);
    EXPECT_NEAR(engine.realDeltaTime(), 1.0 / 60, 1e-7);
    engine.SetTimeScale(0);
    loop.Step();
    EXPECT_EQ(engine.deltaTime(), 0);
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

class Quiet : public Behaviour {};  // no per-frame work: dropped from the frame lists

TEST(EngineLifetime, DestroyingBehavioursWithoutFrameWorkFreesCleanly) {
    Engine engine;
    HeadlessLoop loop(engine);
    std::vector<Handle<SceneObject>> objects;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = engine.CreateObject("q");
        o->AddBehaviour<Quiet>();
        // Handles stay usable after the objects are freed, and declared after the engine they are
        // released before it goes away.
        objects.emplace_back(o);
    }
    loop.Step(2);  // the base handlers ran once and marked the lists for compaction
    // Only ends the objects' existence; their memory goes during the steps that follow, while the
    // frame lists are being walked.
    for (auto& h : objects) h->Destroy();
    loop.Step(3);  // under the address sanitizer, a read of freed behaviours fails here
    EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
}  // namespace sq
