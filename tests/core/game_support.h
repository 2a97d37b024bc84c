// A headless play scene for the play controller's tests: a stand-in board builder that places tiles and jellies
// without animation, jelly templates whose obstacles report their steps to the hub as the board's feedback does,
// and hooks that record what the controller asks of the rest of the game.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/player_input.h"
#include "core/level/board_text.h"
#include "core/managers/game_events.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"

namespace sq::test {

// Stages a complete play scene in which the controller runs as in the game while everything around
// it is faked or logged. Board text becomes a Level here, and Start stores the levels and index,
// loads scene 1 and runs a frame. That load calls BuildPlayScene, which creates the grid, builder,
// gestures and controller and points the controller's services at the log. Obstacles report
// finished steps to the hub, and the hub's level events land in the same log. Settings such as
// playerMoveTime and debugOutro are read during a load, so they must be set before Start.
inline Level LevelFromText(std::string_view text, float distanceMultiplier = 1.7f) {
    Level level;
    std::string error;
    if (!ParseBoardText(text, &level.entities, &error)) ADD_FAILURE() << "bad board text: " << error;
    level.distanceMultiplier = distanceMultiplier;
    return level;
}

// Builds the whole board inside the call, so it is complete when BuildLevel returns. The outros
// keep only their duration: they wait, then shrink the object to nothing in one go.
class PlainBuilder : public LevelBuilder {
public:
    Handle<LevelGrid> grid;
    int builds = 0;

    void BuildLevel(const Level& level, const ObjectTemplate*, const ObjectTemplate*, const ObjectTemplate* player,
                    const ObjectTemplate* obstacle) override {
        ++builds;
        LevelGrid* g = grid.Get();
        // Emptying the grid first keeps a second build from finding tiles and jellies of the one
        // before.
        g->Clear();
        for (const LevelEntity& e : level.entities) {
            // An entry is either floor or jelly, so a jelly standing on a goal takes two entries
            // with the same position.
            if (IsFloor(e.type)) {
                SceneObject* o = engine().CreateObject("tile", &object());
                o->SetPosition(g->GridToWorldPoint(e.position));
                auto* tile = o->AddBehaviour<GridTile>();
                tile->type = e.type;
                g->SetTile(e.position, tile);
            } else if (IsJelly(e.type)) {
                const ObjectTemplate* t = e.type == LevelEntityType::Player ? player : obstacle;
                // Without a template the jelly is left out, while its floor tile, a separate
                // entry, is still built.
                if (!t) continue;
                SceneObject* o = engine().Instantiate(*t, &object());
                // The position must be set before SetEntity, which lifts the object by its
                // offsetY; setting it afterwards would drop the jelly back to floor height.
                o->SetPosition(g->GridToWorldPoint(e.position));
                g->SetEntity(e.position, o->GetBehaviour<GridEntity>());
            }
        }
    }
    FrameTask waitAndAnimateOutro(float delay, float t, SceneObject* go) override {
        // The coroutine outlives this call, so it keeps a handle instead of the pointer. If the
        // object is destroyed during the wait, Get returns null and the shrink is skipped.
        Handle<SceneObject> target(go);
        // Waits 0.4 s longer than the second outro: delay 0.1 and t 0.3 end after 0.8 s here and
        // after 0.4 s there.
        co_await WaitSeconds(delay + 0.4f + t);
        if (SceneObject* o = target.Get()) o->SetLocalScale({0, 0, 0});
    }
    FrameTask waitAndAnimateOutro2(float delay, float t, SceneObject* go) override {
        Handle<SceneObject> target(go);
        co_await WaitSeconds(delay + t);
        if (SceneObject* o = target.Get()) o->SetLocalScale({0, 0, 0});
    }
};

// Answers camera queries from plain fields that a test can set, and keeps the last value of
// whatever the controller assigns.
class RecordingRig : public CameraRig {
public:
    float fov = 60;
    Vec3 fwd = glm::normalize(Vec3(0, -0.8f, 0.6f));
    Vec3 pos{0, 10, -10};
    SceneObject* following = nullptr;
    bool framing = true;
    // Stays at -1 until the controller sets a distance, so an unframed camera can be told from a
    // framed one.
    float distance = -1;

    float fieldOfView() const override { return fov; }
    Vec3 forward() const override { return fwd; }
    Vec3 position() const override { return pos; }
    void SetPosition(Vec3 p) override { pos = p; }
    void Follow(SceneObject* t) override { following = t; }
    bool hasFraming() const override { return framing; }
    void SetCameraDistance(float d) override { distance = d; }
};

// What the controller asked of the game around it.
struct PlayLog {
    std::vector<int32_t> scenesLoaded;
    std::vector<std::string> panelsShown;
    // Runs in step with panelsShown: entry i is the engine time in seconds at which panel i was
    // asked for.
    std::vector<double> panelTimes;
    int outroSounds = 0;
    std::vector<double> outroSoundTimes;
    // Values in call order, so a lone false means the HUD was switched off once and not switched
    // on again.
    std::vector<bool> hud;
    std::vector<int32_t> started, completed, restarted;
};

// Member order matters: the in-memory store becomes the current one before the engine exists, and
// reverse destruction removes the engine first. The callbacks capture this, so a PlayScene must
// stay at the address where it was built.
struct PlayScene {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope storeScope{*store};
    Engine engine;
    HeadlessLoop loop{engine, 1.0 / 60.0};
    std::shared_ptr<LevelSet> levels = std::make_shared<LevelSet>();
    std::shared_ptr<RecordingRig> rig = std::make_shared<RecordingRig>();
    PlayLog log;
    float playerMoveTime = 0.15f;
    bool debugOutro = false;
    ObjectTemplate playerTemplate, obstacleTemplate;

    PlayScene() {
        playerTemplate = {"Player", [this](SceneObject& root) {
                              auto* m = root.AddBehaviour<GridMovement>();
                              m->type = LevelEntityType::Player;
                              // Read when the template is instantiated, not when it is defined, so
                              // a test can still change the move time before Start.
                              m->moveTime = playerMoveTime;
                              m->offsetY = 0.55489f;
                              root.AddBehaviour<PlayerInput>()->entity = Handle<GridMovement>(m);
                          }};
        obstacleTemplate = {"Obstacle", [this](SceneObject& root) {
                                auto* m = root.AddBehaviour<GridMovement>();
                                m->type = LevelEntityType::Obstacle;
                                m->moveTime = playerMoveTime;
                                m->offsetY = 0.55489f;
                                // This is where a win check begins: a finished obstacle step
                                // raises the hub event. The player template has no such listener,
                                // so the player's own steps report nothing.
                                m->onEnded.AddDesigner(
                                    [m](Int2) {
                                        if (GameEvents* hub = GameEvents::Instance())
                                            hub->onObstacleChangedPosition.Raise(m);
                                    },
                                    m);
                            }};
        // The hub outlives scene loads, and the listeners added to it stay with it across a
        // restart.
        engine.templates().Register({"GameEvents", [](SceneObject& root) {
                                         root.AddBehaviour<GameEvents>()->survivesSceneLoads = true;
                                     }});
        engine.templates().Register({"Levels", [this](SceneObject& root) {
                                         root.AddBehaviour<Levels>()->levels = levels;
                                     }});
        engine.RegisterScene({1, "Play", [this](Engine& e) { BuildPlayScene(e); }});
        engine.RegisterScene({0, "Menu", [](Engine& e) { e.CreateObject("menu"); }});
    }

    void BuildPlayScene(Engine& e) {
        GameEvents* hub = GameEvents::Instance();
        // Runs on each load of scene 1, but the hub persists. Without the count check, a restart
        // would add the listeners again and log each event twice.
        if (hub && hub->onLevelStarted.Count() == 0) {
            hub->onLevelStarted.Add([this](int32_t i) { log.started.push_back(i); });
            hub->onLevelCompleted.Add([this](int32_t i) { log.completed.push_back(i); });
            hub->onLevelRestarted.Add([this](int32_t i) { log.restarted.push_back(i); });
        }
        SceneObject* board = e.CreateObject("Board");
        auto* grid = board->AddBehaviour<LevelGrid>();
        auto* builder = board->AddBehaviour<PlainBuilder>();
        builder->grid = Handle<LevelGrid>(grid);
        auto* gestures = e.CreateObject("SwipeArea")->AddBehaviour<GestureRecogniser>();
        SceneObject* confetti = e.CreateObject("Confetti");
        SceneObject* target = e.CreateObject("CameraTarget");
        auto* game = e.CreateObject("Game")->AddBehaviour<Game>();
        game->grid = Handle<LevelGrid>(grid);
        game->spawner = Handle<LevelBuilder>(builder);
        game->gestureRecogniser = Handle<GestureRecogniser>(gestures);
        game->confetti = Handle<SceneObject>(confetti);
        game->cameraTarget = Handle<SceneObject>(target);
        game->virtualCamera = rig;
        game->debugOutro = debugOutro;
        // The look points at the fixture's own templates, which stay valid for as long as the
        // fixture does.
        game->services.activeTileSkin = [this] {
            TileSkinLook look;
            look.playerTemplate = &playerTemplate;
            look.obstacleTemplate = &obstacleTemplate;
            return look;
        };
        // Logs the request before passing it on. The new scene is not to be expected on return;
        // tests step the loop before looking for it.
        game->services.loadScene = [this](int32_t i) {
            log.scenesLoaded.push_back(i);
            engine.LoadScene(i);
        };
        game->services.showPanel = [this](std::string_view name) {
            log.panelsShown.emplace_back(name);
            log.panelTimes.push_back(engine.time());
        };
        game->services.playOutroSound = [this] {
            ++log.outroSounds;
            log.outroSoundTimes.push_back(engine.time());
        };
        game->services.setHudInteractable = [this](bool on) { log.hud.push_back(on); };
    }

    // Loads the play scene on the given level.
    void Start(const std::vector<Level>& set, int32_t levelIndex = 0) {
        // Levels and stored index must be in place before the load, because the scene picks its
        // level from them as it starts.
        levels->levels = set;
        PreferenceStore::Current().SetInt(Levels::kLevelIndexKey, levelIndex);
        engine.LoadSceneNow(1);
        loop.Step();
    }

    // Looked up afresh on each call, so after a restart this gives the new scene's controller, and
    // null where none is active.
    Game* game() const { return engine.FindActive<Game>(); }
    GridMovement* player() const { return game() ? game()->player() : nullptr; }
    LevelGrid* grid() const { return engine.FindActive<LevelGrid>(); }
    GestureRecogniser* gestures() const { return engine.FindActive<GestureRecogniser>(); }

    // Runs frames until no GridMovement on the grid is mid-step, and returns false if maxFrames
    // pass first; 600 frames are 10 s. A missing grid counts as idle, and a running outro is not
    // considered.
    bool WaitIdle(int maxFrames = 600) {
        return loop.RunUntil(
            [this] {
                bool idle = true;
                if (LevelGrid* g = grid()) g->EnumerateEntities([&](GridEntity& e) {
                    if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
                });
                return idle;
            },
            maxFrames);
    }
    // A quick drag on the swipe area from the screen's centre by (dx, dy) pixels, y up.
    void Swipe(float dx, float dy) {
        GestureRecogniser* g = gestures();
        Vec2 start(540, 960);
        g->OnPointerDown(start);
        g->OnBeginDrag(start);
        // One frame separates press from release, which makes the drag quick. Swipe(80, 3) goes
        // from (540, 960) to (620, 963). The caller must run the loop for the resulting step to
        // finish.
        loop.Step();
        g->OnDrag(start + Vec2(dx, dy));
        g->OnEndDrag(start + Vec2(dx, dy));
        g->OnPointerUp(start + Vec2(dx, dy));
    }
};

}  // namespace sq::test
