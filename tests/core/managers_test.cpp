// Scene-wide managers: lookup, creation from templates, slot rules, warm-up errors, hub listeners.
#include <gtest/gtest.h>

#include "core/managers/game_events.h"
#include "platform/base/log.h"

namespace sq {
namespace {

class Probe : public SingletonComponent<Probe> {
public:
    static constexpr const char* kTypeName = "Probe";
};

// No test registers a template named "Sfx", so creation has nothing to build from and the failure
// paths can be reached.
class Missing : public SingletonComponent<Missing> {
public:
    static constexpr const char* kTypeName = "Sfx";
};

// The loop is built from a reference to the engine, so the engine must be declared first.
struct ManagerTest : ::testing::Test {
    Engine engine;
    HeadlessLoop loop{engine};
    // The template name must equal Probe's kTypeName for Instance and Create to find it. The
    // survival flag is set while the object is being built, before any scene load can happen.
    void RegisterProbeTemplate(bool survives = false) {
        engine.templates().Register({"Probe", [survives](SceneObject& root) {
                                         root.AddBehaviour<Probe>()->survivesSceneLoads = survives;
                                     }});
    }
};

TEST_F(ManagerTest, ActiveInstanceInSceneIsFoundWithoutCreating) {
    RegisterProbeTemplate();
    Probe* placed = engine.CreateObject("placed")->AddBehaviour<Probe>();
    size_t objects = engine.objectCount();
    EXPECT_EQ(Probe::Instance(), placed);
    EXPECT_EQ(engine.objectCount(), objects);
}

TEST_F(ManagerTest, FindNeverCreatesAndCreateAlwaysDoes) {
    RegisterProbeTemplate();
    const size_t objects = engine.objectCount();
    EXPECT_EQ(Probe::Find(), nullptr);
    EXPECT_EQ(engine.objectCount(), objects) << "a lookup makes nothing";
    EXPECT_FALSE(Probe::Spawned());
    Probe* made = Probe::Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(engine.objectCount(), objects + 1);
    EXPECT_EQ(Probe::Find(), made);
    EXPECT_EQ(Probe::Instance(), made);
    EXPECT_EQ(engine.objectCount(), objects + 1) << "Instance finds the one made";
    Probe* placed = engine.CreateObject("placed")->AddBehaviour<Probe>();
    // Destroying the older instance empties the slot even though the newer one had claimed it, so
    // the next Find has to search.
    made->object().Destroy();
    EXPECT_EQ(Probe::Find(), placed) << "found by search once the slot is empty";
    EXPECT_EQ(Missing::Create(), nullptr) << "no template, nothing made";
}

TEST_F(ManagerTest, InactiveInstanceIsIgnoredAndTemplateUsed) {
    RegisterProbeTemplate();
    SceneObject* off = engine.CreateObject("off");
    off->SetActive(false);
    Probe* hidden = off->AddBehaviour<Probe>();
    hidden->object().Destroy();  // empties the slot it claimed when created
    EXPECT_FALSE(Probe::Spawned());
    Probe* made = Probe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, hidden);
    EXPECT_EQ(made->object().name(), "Probe");
    EXPECT_TRUE(Probe::Spawned());
}

// No template is registered here, so the last Instance call can only succeed by finding the second
// object in the scene.
TEST_F(ManagerTest, NewestInstanceOwnsSlotAndDestroyingAnyEmptiesIt) {
    EXPECT_FALSE(Probe::Spawned());
    Probe* first = engine.CreateObject("first")->AddBehaviour<Probe>();
    Probe* second = engine.CreateObject("second")->AddBehaviour<Probe>();
    EXPECT_EQ(Probe::Instance(), second);
    first->object().Destroy();
    EXPECT_FALSE(Probe::HasInstance());
    EXPECT_EQ(Probe::Instance(), second) << "found again by search";
}

TEST_F(ManagerTest, SpawnedNeverLooksUp) {
    RegisterProbeTemplate();
    EXPECT_FALSE(Probe::Spawned());
    EXPECT_FALSE(Probe::Spawned());
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(ManagerTest, WarmUpWithoutTemplateLogsError) {
    LogCapture capture;
    Missing::WarmUp();
    EXPECT_TRUE(capture.Contains("COuldn't find instance Sfx", LogLevel::Error));
}

TEST_F(ManagerTest, SurvivingManagerOutlivesSceneLoad) {
    RegisterProbeTemplate(true);
    engine.RegisterScene({0, "a", [](Engine&) {}});
    engine.RegisterScene({1, "b", [](Engine&) {}});
    engine.LoadSceneNow(0);
    Probe* p = Probe::Instance();
    engine.LoadScene(1);
    loop.Step();
    // Spawned is checked before Instance, because Instance could build a replacement from the
    // template and hide the loss of the first manager.
    EXPECT_TRUE(Probe::Spawned());
    EXPECT_EQ(Probe::Instance(), p);
}

class HubListener : public Behaviour {
public:
    int started = 0;
    void OnStarted(int) { ++started; }
    void OnActivated() override { GameEvents::Instance()->onLevelStarted.Add(this, &HubListener::OnStarted); }
    void OnDeactivated() override {
        // Without the Spawned check, Instance could create a new hub just to remove a listener
        // from it.
        if (GameEvents::Spawned()) GameEvents::Instance()->onLevelStarted.Remove(this, &HubListener::OnStarted);
    }
};

TEST_F(ManagerTest, HubListenersRemovedWithSameTargetAndHandler) {
    // The template has to be registered before the listener is added, since its activation already
    // asks for the hub.
    engine.templates().Register({"GameEvents", [](SceneObject& r) { r.AddBehaviour<GameEvents>(); }});
    auto* l = engine.CreateObject("l")->AddBehaviour<HubListener>();
    GameEvents::Instance()->onLevelStarted.Raise(0);
    l->object().SetActive(false);
    GameEvents::Instance()->onLevelStarted.Raise(0);
    EXPECT_EQ(l->started, 1);
}

}  // namespace
}  // namespace sq
