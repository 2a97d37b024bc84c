// The designer's wiring of scenes and templates.
//
// Index: shared assets | manager templates | tile and jelly templates | play scene | menu scene | entry point
#include "content/game_content.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/bgm.h"
#include "audio/sfx.h"
#include "board/feedback/obstacle_changed_position_trigger.h"
#include "board/feedback/player_cant_move_trigger.h"
#include "board/feedback/trail_effect.h"
#include "board/jelly_shader_effect.h"
#include "board/level_spawner.h"
#include "board/tile_dip.h"
#include "board/tiles/board_looks.h"
#include "board/tiles/tile_material.h"
#include "content/daily_play.h"
#include "content/game_systems_starter.h"
#include "content/menu_imports.h"
#include "content/play_extras.h"
#include "content/screens.h"
#include "content/screens_looks.h"
#include "content/screens_settings.h"
#include "content/skins_screen.h"
#include "content/swipe_area.h"
#include "content/tutorial_content.h"
#include "core/input/player_input.h"
#include "core/level/board_text.h"
#include "core/level/level_file.h"
#include "core/managers/game_events.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/virtual_camera.h"
#include "platform/ui/panel_animator.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
#include "progress/best_results.h"
#include "progress/coins_manager.h"
#include "progress/skin_manager.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "ui/tutorial/tutorial_overlay.h"
#include "ui/panel_manager.h"
#include "ui/scene_manager.h"
#include "ui/settings_loader.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/ui_confetti.h"

namespace sq {
namespace {

using namespace content_names;

// ---- Shared assets ----

constexpr float kMoveTime = 0.15f;  // the obstacles' must not exceed the player's
constexpr float kCameraPitch = 58;  // degrees below the horizon
constexpr float kCameraFov = 32;
const Rgba kObstacleOnGoal = Rgba::FromHex(0x4fd67a);
const Rgba kObstacleOnGoalRim = Rgba::FromHex(0xd4ffd9);
const Rgba kButtonColor = Rgba::FromHex(0xff7aa8);
const Rgba kTextColor = Rgba::FromHex(0x5b3a6b);

// Meshes and materials are made on first need and kept for the run; without them (a missing shader or atlas,
// named in the log once) the board still plays, unseen.
BoardLooks* Looks() {
    static std::unique_ptr<BoardLooks> looks;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string error;
        looks = BoardLooks::Create(&error);
        if (!looks) Log::Error("Board looks unavailable: " + error);
    }
    return looks.get();
}

// Three small boards so a missing or broken level file still leaves a game to play.
std::shared_ptr<LevelSet> FallbackLevels() {
    auto set = std::make_shared<LevelSet>();
    for (const char* text : {"@$.", "-@-\n-$-\n-.-", "--.-\n@$$-\n--.-"}) {
        Level level;
        std::string error;
        if (ParseBoardText(text, &level.entities, &error)) set->levels.push_back(std::move(level));
    }
    return set;
}

std::shared_ptr<const LevelSet> LoadLevels(const std::string& file) {
    const std::filesystem::path path = file.empty() ? AssetPath("levels/levels.json") : std::filesystem::path(file);
    LoadResult result = LoadLevelFile(path);
    if (result.ok() && !result.set->levels.empty()) return std::make_shared<LevelSet>(std::move(*result.set));
    for (const std::string& e : result.errors) Log::Error(e);
    if (result.ok()) Log::Error(path.string() + ": no levels");
    Log::Error("Playing the built-in levels instead of " + path.string());
    return FallbackLevels();
}

void AddRenderer(SceneObject& parent, const char* name, const Mesh* mesh, Material* material, MeshRenderer** out) {
    auto* r = parent.engine().CreateObject(name, &parent)->AddBehaviour<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    if (out) *out = r;
}

SoundHook GameSound() {
    return [](SfxID id) { Sfx::Play(id); };
}

// ---- Manager templates ----

void RegisterManagers(Engine& engine, std::shared_ptr<const LevelSet> levels) {
    TemplateStore& store = engine.templates();
    store.Register({"GameEvents", [](SceneObject& root) {
                        root.AddBehaviour<GameEvents>()->survivesSceneLoads = true;
                    }});
    store.Register({"Levels", [levels](SceneObject& root) {
                        root.AddBehaviour<Levels>()->levels = levels;
                        // Results an older game kept by position now belong to the boards.
                        if (levels) BestResults::AdoptIndexed(*levels, false);
                    }});
    store.Register({"CoinsManager", [](SceneObject& root) { ConfigureSkinsEconomy(*root.AddBehaviour<CoinsManager>()); }});
    store.Register({"SkinManager", [](SceneObject& root) { root.AddBehaviour<SkinManager>(); }});
    store.Register({"PanelManager", [](SceneObject& root) { root.AddBehaviour<PanelManager>(); }});
    store.Register({"AdManager", [](SceneObject& root) { root.AddBehaviour<AdManager>(); }});
    // Lives as long as the hub it listens to.
    store.Register({"AnalyticsManager", [](SceneObject& root) {
                        root.AddBehaviour<AnalyticsManager>()->survivesSceneLoads = true;
                    }});
    store.Register(SceneManager::Template());
    store.Register(Sfx::Template());
    store.Register(Bgm::Template());
}

// ---- Tile and jelly templates ----

TileSkinColors ActiveTileColors() {
    if (SkinManager* skins = SkinManager::Instance())
        if (const Skin* skin = skins->ActiveTileSkin()) return skin->tile;
    return {};
}

// One of the level builder's nine shapes, in the colours of the selected tile skin.
ObjectTemplate TileShapeTemplate(TileShape shape) {
    return {std::string(TileShapeName(shape)), [shape](SceneObject& root) {
                root.AddBehaviour<GridTile>();
                auto* material = root.AddBehaviour<TileMaterial>();
                const TileSkinColors colors = ActiveTileColors();
                material->colorForeground = colors.foreground;
                material->colorBackground = colors.background;
                material->colorBody = colors.body;
                material->colorBody2 = colors.body2;
                if (BoardLooks* looks = Looks()) {
                    MeshRenderer *top = nullptr, *body = nullptr;
                    AddRenderer(root, "top", &looks->tileTop(shape), &looks->tileTopMaterial(), &top);
                    AddRenderer(root, "body", &looks->tileBody(shape), &looks->tileBodyMaterial(), &body);
                    material->top = Handle<MeshRenderer>(top);
                    material->bottom = Handle<MeshRenderer>(body);
                }
                root.AddBehaviour<GridTileLooks>();
                root.AddBehaviour<TileDip>();
            }};
}

// On a goal object: its tile (a child the builder adds after the goal is made) shows the target face.
class GoalTileLook : public Behaviour {
public:
    void BeforeFirstFrame() override {
        BoardLooks* looks = Looks();
        if (!looks) return;
        for (SceneObject* child : object().children())
            if (auto* tile = child->GetBehaviour<TileMaterial>())
                if (MeshRenderer* top = tile->top.Get()) top->material = &looks->goalTopMaterial();
    }
};

Curve SquashCurve() { return Curve({{0, 0}, {0.55f, -0.25f}, {0.8f, 1}, {1, 0}}); }

void BuildJelly(SceneObject& root, LevelEntityType type, const Skin& skin, const ObjectTemplate* trail) {
    const bool player = type == LevelEntityType::Player;
    auto* movement = root.AddBehaviour<GridMovement>();
    movement->type = type;
    movement->moveTime = kMoveTime;
    movement->offsetY = TileDip::REST_HEIGHT;
    if (BoardLooks* looks = Looks()) {
        AddRenderer(root, "mesh", &looks->jelly(), player ? &looks->playerMaterial() : &looks->jellyMaterial(),
                    nullptr);
        SceneObject* shadow = root.engine().CreateObject("shadow", &root);
        shadow->SetLocalPosition({0, -TileDip::REST_HEIGHT, 0});
        AddRenderer(*shadow, "quad", &looks->jellyShadow(), &looks->shadowMaterial(), nullptr);
    }
    auto* effect = root.AddBehaviour<JellyShaderEffect>();
    effect->squashCurve = SquashCurve();
    effect->squashDuration = 0.6f;
    effect->fresnelColor = skin.jelly.fresnel;
    effect->color = player ? skin.jelly.player : kObstacleOnGoal;
    movement->onStarted.AddDesigner(effect, &JellyShaderEffect::StartWithDirectionWS);
    movement->onStuck.AddDesigner(effect, &JellyShaderEffect::StartWithDirectionWS);

    auto* trailEffect = root.AddBehaviour<TrailEffect>();
    if (trail) trailEffect->trailTemplate = *trail;
    movement->onStarted.AddDesigner(trailEffect, &TrailEffect::OnStartedMoving);

    if (player) {
        auto* feedback = root.AddBehaviour<PlayerCantMoveTrigger>();
        feedback->playSound = GameSound();
        movement->onMoved.AddDesigner(feedback, &PlayerCantMoveTrigger::OnMoved);
        movement->onStuckExtra.AddDesigner(feedback, &PlayerCantMoveTrigger::OnCantMove);
        root.AddBehaviour<PlayerInput>()->entity = Handle<GridMovement>(movement);
    } else {
        effect->fresnelColor = kObstacleOnGoalRim;
        auto* glow = root.AddBehaviour<ObstacleChangedPositionTrigger>();
        glow->colorOff = skin.jelly.obstacle;
        glow->colorFresnelOff = skin.jelly.fresnel;
        glow->playSound = GameSound();
        movement->onEnded.AddDesigner(glow, &ObstacleChangedPositionTrigger::OnEndedMoving);
    }
}

void RegisterBoardTemplates(Engine& engine) {
    TemplateStore& store = engine.templates();
    store.Register({"Trail", [](SceneObject& root) {
                        root.AddBehaviour<TrailObject>();
                        if (BoardLooks* looks = Looks()) {
                            SceneObject* mark = root.engine().CreateObject("mark", &root);
                            // On the tile's face, where the jelly's own shadow lies: at the mark's height it would
                            // cut through the next jelly that steps onto the cell.
                            mark->SetLocalPosition({0, -TrailEffect::MARK_HEIGHT, 0});
                            mark->SetLocalScale({0.7f, 1, 0.7f});
                            AddRenderer(*mark, "quad", &looks->jellyShadow(), &looks->shadowMaterial(), nullptr);
                        }
                    }});
    store.Register({"ConfettiPiece", [](SceneObject& root) {
                        root.SetLocalScale({0.14f, 0.04f, 0.09f});
                        if (BoardLooks* looks = Looks())
                            AddRenderer(root, "piece", &looks->tileBody(TileShape::tileM), &looks->tileBodyMaterial(),
                                        nullptr);
                    }});
    for (const Skin& skin : LoadDefaultSkins()) {
        if (skin.type != SkinType::Tiles) continue;
        const Skin s = skin;
        store.Register({s.playerTemplate, [s, &engine](SceneObject& root) {
                            BuildJelly(root, LevelEntityType::Player, s, engine.templates().Find("Trail"));
                        }});
        store.Register({s.obstacleTemplate, [s, &engine](SceneObject& root) {
                            BuildJelly(root, LevelEntityType::Obstacle, s, engine.templates().Find("Trail"));
                        }});
        store.Register({s.tileTemplate, [](SceneObject& root) { TileShapeTemplate(TileShape::tileM).build(root); }});
        store.Register({s.goalTemplate, [](SceneObject& root) { root.AddBehaviour<GoalTileLook>(); }});
    }
}

// ---- Play scene ----

// Canvas units of the HUD's top rows (buttons and level number; balance and gear; counters) and bottom row (undo,
// hint, redo), kept clear of the board.
constexpr float kHudTopBand = 460;
constexpr float kHudBottomBand = 215;
constexpr float kHudSideBand = 24;

// In landscape the HUD keeps its portrait size (the reference turns on its side) and moves into two columns
// beside the board: the counter under the balance, the hint over redo. Portrait is the layout as built.
constexpr float kLandscapeColumn = 500;  // canvas units from each side kept for the columns
constexpr float kLandscapeTop = 240;     // the title row
constexpr float kLandscapeBottom = 30;
constexpr float kLandscapeCardTop = 185;  // the title's row alone, for the completed card's stars

bool IsLandscape(Vec2 px) { return px.x > px.y; }

Vec2 ScreenPixels(Engine& e) { return {float(e.input().screenWidth()), float(e.input().screenHeight())}; }

class HudLayout : public Behaviour {
public:
    struct Place {
        Handle<UIRect> rect;
        Vec2 anchor, position, size;  // portrait, as built
        Vec2 wideAnchor, widePosition, wideSize;
    };
    Handle<UICanvas> canvas;
    std::vector<Place> places;

    void Add(SceneObject* o, Vec2 wideAnchor, Vec2 widePosition, Vec2 wideSize = {0, 0}) {
        UIRect* r = o ? o->GetBehaviour<UIRect>() : nullptr;
        if (!r) return;
        places.push_back({Handle<UIRect>(r), r->anchorMin(), r->anchoredPosition(), r->sizeDelta(), wideAnchor,
                          widePosition, wideSize.x > 0 ? wideSize : r->sizeDelta()});
    }
    void EachFrame() override {
        UICanvas* hud = canvas.Get();
        if (!hud) return;
        const Vec2 px = ScreenPixels(engine());
        if (px.x <= 0 || px.y <= 0) return;
        const int wide = IsLandscape(px) ? 1 : 0;
        if (wide == applied_) return;
        applied_ = wide;
        hud->referenceResolution = wide ? Vec2{1920, 1080} : Vec2{1080, 1920};
        for (const Place& p : places)
            if (UIRect* r = p.rect.Get()) {
                r->SetAnchors(wide ? p.wideAnchor : p.anchor, wide ? p.wideAnchor : p.anchor);
                r->SetPivot(wide ? p.wideAnchor : p.anchor);
                r->SetAnchoredPosition(wide ? p.widePosition : p.position);
                r->SetSizeDelta(wide ? p.wideSize : p.size);
            }
        MarkUILayoutDirty();
    }

private:
    int applied_ = -1;
};

// At the level's end the jellies leap straight up and off the screen; they fade out as they near the HUD's top
// rows, gone before they reach them, instead of being seen passing behind the buttons.
class OutroFade : public Behaviour {
public:
    Handle<Game> game;
    Handle<Camera> camera;
    std::shared_ptr<CameraRig> rig;
    static constexpr float kBand = 0.1f;  // of the screen's height, below the HUD's rows, over which they fade

    // After the frame's tasks have moved the jellies.
    void AfterFrame() override {
        Game* g = game.Get();
        Camera* c = camera.Get();
        if (!g || !c || !rig || g->phase() == Game::Phase::Playing) return;
        const BoardScreen area = rig->screen();
        const Vec2 px = ScreenPixels(engine());
        if (!area.known() || px.y <= 0) return;
        const float top = (area.areaY + area.areaHeight) * px.y;  // pixels from the bottom
        for (JellyShaderEffect* jelly : JellyShaderEffect::Active()) {
            MeshRenderer* r = jelly->renderer();
            if (!r || !r->IsAlive()) continue;
            const Bounds b = r->worldBounds();
            if (!b.valid) continue;
            const float y = c->WorldToScreenPoint({b.center().x, b.max.y, b.center().z}).y;
            jelly->SetOpacity(Clamp01((top - y) / (kBand * px.y)));
        }
    }
};

// The tutorial's hint card, on its portrait canvas: as built in portrait; in landscape at the HUD's landscape size
// and lower, so that it takes about the band of the board's room it takes in portrait.
struct TutorialCardPlace {
    float scale = 1;
    float bottom = 330;  // its lower edge, canvas units from the screen's
    float top = 600;     // with a margin, the board's room starting above it
};
constexpr float kTutorialCardHeight = 250;
TutorialCardPlace TutorialCardPlaceFor(Vec2 px) {
    if (!IsLandscape(px)) return {};
    TutorialCardPlace p;
    p.scale = std::min(px.x / px.y, 1920.0f / 1080);
    p.bottom = 40;
    p.top = p.bottom + kTutorialCardHeight * p.scale + 40;
    return p;
}

class TutorialCardLayout : public Behaviour {
public:
    Handle<UIRect> card;
    Handle<TutorialMotion> breathe;
    void EachFrame() override {
        const Vec2 px = ScreenPixels(engine());
        UIRect* r = card.Get();
        if (px.x <= 0 || px.y <= 0 || !r) return;
        const TutorialCardPlace p = TutorialCardPlaceFor(px);
        if (p.scale == applied_) return;
        applied_ = p.scale;
        r->SetAnchoredPosition({r->anchoredPosition().x, p.bottom});
        if (TutorialMotion* m = breathe.Get()) m->baseScale = p.scale;
        r->object().SetLocalScale({p.scale, p.scale, 1});
        MarkUILayoutDirty();
    }

private:
    float applied_ = 0;
};

class VirtualCameraRig : public CameraRig {
public:
    VirtualCameraRig(VirtualCamera* camera, Camera* screenCamera, UICanvas* hud)
        : camera_(camera), screenCamera_(screenCamera), hud_(hud) {}
    // True while the first level's tutorial runs or is about to: its hint card, low on the screen, then takes a
    // band of the board's room too.
    std::function<bool()> tutorialShown;
    float fieldOfView() const override { return camera_ ? camera_->fieldOfView : 60; }
    Vec3 forward() const override { return camera_ ? camera_->forward() : Vec3(0, 0, 1); }
    Vec3 position() const override { return camera_ ? camera_->position() : Vec3(0); }
    void SetPosition(Vec3 p) override {
        if (camera_) camera_->SetPosition(p);
    }
    void Follow(SceneObject* target) override {
        if (camera_) camera_->SetFollow(target);
    }
    bool hasFraming() const override { return camera_ && camera_->framing(); }
    void SetCameraDistance(float d) override {
        if (camera_ && camera_->framing()) camera_->framing()->cameraDistance = d;
    }
    BoardScreen screen() const override {
        Camera* camera = screenCamera_.Get();
        if (!camera || !hud_.Get()) return {};
        const Vec2 px = ScreenPixels(camera->engine());
        if (px.x <= 0 || px.y <= 0) return {};
        BoardScreen s;
        s.aspect = px.x / px.y;
        if (IsLandscape(px)) {
            // The HUD's columns may not have turned yet this frame: the scale of the turned reference.
            const float k = std::min(px.x / 1920, px.y / 1080);
            s.areaX = kLandscapeColumn * k / px.x;
            s.areaWidth = 1 - 2 * s.areaX;
            s.areaY = kLandscapeBottom * k / px.y;
            s.areaHeight = 1 - s.areaY - kLandscapeTop * k / px.y;
            return AboveTutorialCard(s, px);
        }
        const float k = std::min(px.x / 1080, px.y / 1920);
        s.areaX = kHudSideBand * k / px.x;
        s.areaWidth = 1 - 2 * s.areaX;
        s.areaY = kHudBottomBand * k / px.y;
        s.areaHeight = 1 - s.areaY - kHudTopBand * k / px.y;
        return AboveTutorialCard(s, px);
    }

private:
    BoardScreen AboveTutorialCard(BoardScreen s, Vec2 px) const {
        if (!tutorialShown || !tutorialShown()) return s;
        const float top = 1 - s.areaY - s.areaHeight;
        // The tutorial's canvas keeps the portrait reference in either orientation.
        s.areaY = std::max(s.areaY, TutorialCardPlaceFor(px).top * std::min(px.x / 1080, px.y / 1920) / px.y);
        s.areaHeight = std::max(0.05f, 1 - s.areaY - top);
        return s;
    }
    Handle<VirtualCamera> camera_;
    Handle<Camera> screenCamera_;
    Handle<UICanvas> hud_;
};

UIButton* HudButton(SceneObject& parent, const char* name, Vec2 anchor, Vec2 position, const char* text) {
    return UIBuild::Button(parent, name, anchor, position, {230, 120}, text, kButtonColor);
}

template <class F>
void OnClick(UIButton* button, F action) {
    button->onClick.AddDesigner(std::function<void()>(action), button);
}

void BuildPlayScene(Engine& e, bool tutorial) {
    e.CreateObject("GameSystemsStarter")->AddBehaviour<GameSystemsStarter>();
    e.CreateObject("SettingsLoader")->AddBehaviour<SettingsLoader>();

    // Camera, rig and light.
    SceneObject* cameraObject = e.CreateObject("Main Camera");
    auto* camera = cameraObject->AddBehaviour<Camera>();
    camera->fieldOfView = kCameraFov;
    cameraObject->AddBehaviour<VirtualCameraBlend>()->blendTime = 0;
    SceneObject* rigObject = e.CreateObject("Virtual Camera");
    const float pitch = glm::radians(kCameraPitch);
    rigObject->SetRotation(CameraView::LookRotation(Vec3(0, -std::sin(pitch), -std::cos(pitch))));
    auto* virtualCamera = rigObject->AddBehaviour<VirtualCamera>();
    virtualCamera->fieldOfView = kCameraFov;
    rigObject->AddBehaviour<CameraFraming>();
    auto* lighting = e.CreateObject("Lighting")->AddBehaviour<SceneLighting>();

    // The board.
    SceneObject* board = e.CreateObject("Board");
    auto* grid = board->AddBehaviour<LevelGrid>();
    auto* spawner = board->AddBehaviour<LevelSpawner>();
    spawner->grid = Handle<LevelGrid>(grid);
    spawner->introScaleCurve = Curve({{0, 0}, {0.6f, 1.12f}, {0.8f, 0.96f}, {1, 1}});
    spawner->playSound = GameSound();
    for (int s = 0; s < kTileShapeCount; ++s) spawner->GetTileTemplate(TileShape(s)) = TileShapeTemplate(TileShape(s));

    SceneObject* cameraTarget = e.CreateObject("CameraTarget");

    // The HUD: the swipe layer under the buttons.
    UICanvas* hudCanvas = UIBuild::Canvas(e, "HUD Canvas", 10);
    hudCanvas->object().AddBehaviour<screens::ButtonPlaces>();
    UIImage* swipe = UIBuild::Image(hudCanvas->object(), kSwipeArea, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 0});
    swipe->object().GetBehaviour<UIRect>()->Stretch();
    auto* gestures = swipe->object().AddBehaviour<GestureRecogniser>();
    swipe->object().AddBehaviour<SwipeArea>();
    UIRect* hud = UIBuild::Fill(hudCanvas->object(), "HUD");
    auto* hudGroup = hud->object().AddBehaviour<UIGroup>();
    UIButton* restart = HudButton(hud->object(), kRestartButton, {0, 1}, {150, -110}, "RETRY");
    UIButton* menu = HudButton(hud->object(), kMenuButton, {1, 1}, {-150, -110}, "MENU");
    // The gear under the menu button, clear of the move counter below the top row.
    UIButton* settings = BuildHudSettingsButton(hud->object(), {1, 1}, {-150, -250});
    for (UIButton* b : {restart, menu, settings}) b->object().AddBehaviour<ButtonSound>();
    menu->cancel = true;  // Escape in play: straight to the menu, nothing asked, progress kept
    OnClick(restart, [] {
        if (Game* game = Game::Instance()) game->ReloadThisLevel();
    });
    OnClick(menu, [] {
        if (Game* game = Game::Instance()) game->MoveToMainMenu();
    });
    OnClick(settings, [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->toggleShowPanel(kPanelSettings);
    });
    // Between the two top buttons; two-digit levels shrink to fit instead of running under them.
    UILabel* levelLabel = UIBuild::Label(hud->object(), "LevelNumber", {0.5f, 1}, {0, -110}, {300, 110}, "", 80,
                                         kTextColor);
    levelLabel->SetBestFit(true, 40, 80);
    levelLabel->SetWrap(false);  // "MICROBAN 12" shrinks on one line instead of breaking in two
    auto* levelName = levelLabel->object().AddBehaviour<LevelName>();
    levelName->textLevel = Handle<UILabel>(levelLabel);
    levelName->format = "LEVEL {0}";

    // Panels over everything in play.
    UICanvas* panelCanvas = UIBuild::Canvas(e, "Panels Canvas", 20);
    panelCanvas->object().AddBehaviour<screens::ButtonPlaces>();
    auto* panels = panelCanvas->object().AddBehaviour<PanelManager>();
    // In play the arrows steer the jelly; only while a panel is open do they move the focus (Tab always does).
    if (UISystem* ui = UISystem::Current()) {
        Handle<PanelManager> panelsRef(panels);
        ui->arrowsMoveFocus = [panelsRef] {
            PanelManager* p = panelsRef.Get();
            const AdManager* ads = AdManager::Find();
            return !p || p->openPanel() != nullptr || (ads && ads->showing());
        };
        // The UI system outlives the scene: once the panels are gone, nothing covers.
        ui->covered = [panelsRef] {
            PanelManager* p = panelsRef.Get();
            const AdManager* ads = AdManager::Find();
            return p && (p->openPanel() != nullptr || (ads && ads->showing()));
        };
    }
    UIImage* dim = UIBuild::Image(panelCanvas->object(), "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0},
                                  Rgba::FromHex(0x2b1b45, 0.55f));
    dim->object().GetBehaviour<UIRect>()->Stretch();
    panels->overlay = Handle<UIGroup>(dim->object().AddBehaviour<UIGroup>());
    dim->object().SetActive(false);
    // The screens: level completed, level failed, the message box and the placeholder video.
    BuildPlayPanels(panelCanvas->object());
    BuildSettingsPanel(panelCanvas->object());  // opened by the HUD's settings button

    // The confetti over the completed card and its dimming overlay, from behind the stars; under the overlay
    // the pieces read as specks of dirt.
    UICanvas* confettiCanvas = UIBuild::Canvas(e, "Confetti Canvas", 30);
    UIRect* confettiRect = UIBuild::Fill(confettiCanvas->object(), "Confetti");
    SceneObject* confettiObject = &confettiRect->object();
    auto* confetti = confettiObject->AddBehaviour<UIConfetti>();
    confetti->origin = {0, 383};  // the card's big star, as built in portrait
    // From where the big star is drawn once the card has landed (its size and place follow the window and what
    // the card shows).
    SceneObject* bigStar = nullptr;
    PanelAnimator* completedMotion = nullptr;
    if (SceneObject* completed = panelCanvas->object().FindDescendant(PanelManager::kPanelLevelCompleted)) {
        completedMotion = completed->GetBehaviour<PanelAnimator>();
        if (SceneObject* card = completed->FindChild("Card"))
            for (SceneObject* child : card->children())
                if (child->name() == "Star") bigStar = child;  // built last, in front
    }
    if (bigStar && completedMotion) {
        Handle<UIRect> star(bigStar->GetBehaviour<UIRect>());
        Handle<PanelAnimator> motion(completedMotion);
        Handle<UICanvas> canvas(confettiCanvas);
        auto frames = std::make_shared<std::pair<int, int>>();  // waited, at rest
        Engine* engine = &e;
        confetti->burstFrom = [star, motion, canvas, frames, engine]() -> std::optional<Vec2> {
            const PanelAnimator* m = motion.Get();
            const UIRect* r = star.Get();
            const UICanvas* c = canvas.Get();
            // A win shown without the card (or never landing) still bursts, from the built place.
            if (!m || !r || !c || ++frames->first > 90) {
                *frames = {};
                return Vec2{0, 383};
            }
            // Two frames at rest, so the star's rectangle is the one laid out after the last step.
            frames->second = m->animating() || !m->visible() ? 0 : frames->second + 1;
            if (frames->second < 2) return std::nullopt;
            *frames = {};
            const Vec2 px{float(engine->input().screenWidth()), float(engine->input().screenHeight())};
            const float k = c->ScaleFor(px);
            if (k <= 0) return Vec2{0, 383};
            return (r->screenRect().center() - px * 0.5f) / k;
        };
    }
    confetti->colors = {Rgba::FromHex(0xff7aa8), Rgba::FromHex(0x8fd3fe), Rgba::FromHex(0xffd166),
                        Rgba::FromHex(0x5cc98a), Rgba::FromHex(0xc08bff)};

    // The tutorial overlay, before the controller so that it hears the level start.
    TutorialController* tutor = BuildTutorial(e, grid, gestures, camera, tutorial);
    if (auto* overlay = tutor ? tutor->object().GetBehaviour<TutorialOverlay>() : nullptr)
        if (SceneObject* hint = overlay->hint.Get()) {
            auto* layout = overlay->object().AddBehaviour<TutorialCardLayout>();
            layout->card = Handle<UIRect>(hint->GetBehaviour<UIRect>());
            layout->breathe = Handle<TutorialMotion>(hint->GetBehaviour<TutorialMotion>());
        }

    // The controller, last, so everything it reaches exists when it starts the level.
    auto* game = e.CreateObject("Game")->AddBehaviour<Game>();
    game->grid = Handle<LevelGrid>(grid);
    game->spawner = Handle<LevelBuilder>(spawner);
    game->cameraTarget = Handle<SceneObject>(cameraTarget);
    auto rig = std::make_shared<VirtualCameraRig>(virtualCamera, camera, hudCanvas);
    Handle<TutorialController> tutorRef(tutor);
    Handle<Game> gameRef(game);
    rig->tutorialShown = [tutorRef, gameRef] {
        const TutorialController* t = tutorRef.Get();
        const Game* g = gameRef.Get();
        return t && g && (t->running() || t->WillRunOn(g->levelIndex()));
    };
    game->virtualCamera = rig;
    auto* fade = game->object().AddBehaviour<OutroFade>();
    fade->game = Handle<Game>(game);
    fade->camera = Handle<Camera>(camera);
    fade->rig = game->virtualCamera;
    game->gestureRecogniser = Handle<GestureRecogniser>(gestures);
    game->confetti = Handle<SceneObject>(confettiObject);
    Engine* engine = &e;
    game->services.activeTileSkin = [engine] {
        TileSkinLook look;
        SkinManager* skins = SkinManager::Instance();
        const Skin* skin = skins ? skins->ActiveTileSkin() : nullptr;
        if (!skin) return look;
        look.backgroundColor = skin->backgroundColor;
        look.lightColor = skin->lightColor;
        // The chapter's board skin colours the backdrop (the shipped set only; imported sets have no chapters).
        std::string chapterSkin;
        if (Levels* levels = Levels::Instance(); levels && levels->levels && Levels::ProgressId().empty()) {
            const int32_t c = levels->levels->ChapterOf(Levels::LevelIndex());
            if (c >= 0) chapterSkin = levels->levels->chapters[size_t(c)].boardSkin;
        }
        if (const Skin* backdrop = skins->BackdropSkin(chapterSkin)) look.backgroundColor = backdrop->backgroundColor;
        TemplateStore& store = engine->templates();
        look.playerTemplate = store.Find(skin->playerTemplate);
        look.obstacleTemplate = store.Find(skin->obstacleTemplate);
        look.tileTemplate = store.Find(skin->tileTemplate);
        look.goalTemplate = store.Find(skin->goalTemplate);
        return look;
    };
    Handle<Camera> cameraRef(camera);
    Handle<SceneLighting> lightRef(lighting);
    game->services.applySkinColours = [cameraRef, lightRef](Rgba background, Rgba light) {
        if (Camera* c = cameraRef.Get()) c->backgroundColor = background;
        // Our shading adds a key light over the ambient one, so the skin's sky colour is taken at two thirds.
        if (SceneLighting* l = lightRef.Get()) l->light.ambient = {light.r * 0.66f, light.g * 0.66f, light.b * 0.66f, 1};
    };
    game->services.loadScene = [engine](int32_t index) {
        if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(index);
        else engine->LoadScene(index);
    };
    Handle<UIGroup> hudRef(hudGroup);
    // The HUD stays in sight under the panels; the level's end switched it off (setHudInteractable).
    game->services.showPanel = [](std::string_view name) {
        if (PanelManager* p = PanelManager::Instance()) p->showPanel(name);
    };
    game->services.playOutroSound = [] { Sfx::Play(SfxID::AnimationOutro); };
    game->services.setHudInteractable = [hudRef](bool on) {
        if (UIGroup* g = hudRef.Get()) g->interactable = on;
    };
    // Undo, counters, hints, tap-to-walk and imported levels.
    AddPlayExtras(hud->object(), *game, *gestures, swipe->object());

    auto* layout = hudCanvas->object().AddBehaviour<HudLayout>();
    layout->canvas = Handle<UICanvas>(hudCanvas);
    SceneObject& h = hud->object();
    layout->Add(h.FindDescendant(extras_names::kCounter), {0, 1}, {150, -395}, {360, 64});
    layout->Add(h.FindDescendant(extras_names::kHintButton), {1, 0}, {-150, 260});

    // In landscape the completed card takes the board's column, under the title: the HUD's columns stay whole.
    if (SceneObject* card = panelCanvas->object().FindChild(PanelManager::kPanelLevelCompleted))
        if (auto* fit = card->GetBehaviour<screens::LandscapeFit>())
            fit->room = [](Vec2 px) {
                const float k = std::min(px.x / 1920, px.y / 1080);
                return Rect2{{kLandscapeColumn * k, kLandscapeBottom * k},
                             {px.x - kLandscapeColumn * k, px.y - kLandscapeCardTop * k}};
            };
    // The completed card's balance, which the reward's coins fly into, lies over the HUD's own wherever the HUD
    // puts it.
    if (SceneObject* card = panelCanvas->object().FindChild(PanelManager::kPanelLevelCompleted))
        if (SceneObject* pill = card->FindChild(screen_names::kBalance))
            if (SceneObject* under = h.FindDescendant(extras_names::kHudBalance))
                pill->AddBehaviour<screens::DrawnOver>()->target = Handle<UIRect>(under->GetBehaviour<UIRect>());
}

// ---- Menu scene ----

// In landscape the menu's own elements grow to the size the HUD has there and gather into the window's height.
// The canvas keeps its portrait reference for the panels drawn on it, so each element is scaled about its pivot
// and placed by a layout for a 1920x1080 screen. Portrait is the layout as built.
class MenuLayout : public Behaviour {
public:
    struct Place {
        Handle<UIRect> rect;
        Vec2 anchor, pivot, position;  // as built
        Vec2 wideAnchor, widePosition;
    };
    std::vector<Place> places;

    void Add(SceneObject* o, Vec2 wideAnchor, Vec2 widePosition) {
        UIRect* r = o ? o->GetBehaviour<UIRect>() : nullptr;
        if (!r) return;
        places.push_back({Handle<UIRect>(r), r->anchorMin(), r->pivot(), r->anchoredPosition(), wideAnchor,
                          widePosition});
    }
    void EachFrame() override {
        const Vec2 px = ScreenPixels(engine());
        if (px.x <= 0 || px.y <= 0) return;
        // Canvas units per unit of the 1920x1080 layout: the HUD's landscape scale over the canvas's own.
        const float s = IsLandscape(px) ? std::min(px.x / px.y, 1920.0f / 1080) : 1.0f;
        if (s == applied_) return;
        applied_ = s;
        const bool wide = s > 1;
        for (const Place& p : places)
            if (UIRect* r = p.rect.Get()) {
                r->SetAnchors(wide ? p.wideAnchor : p.anchor, wide ? p.wideAnchor : p.anchor);
                r->SetPivot(wide ? p.wideAnchor : p.pivot);
                r->SetAnchoredPosition(wide ? p.widePosition * s : p.position);
                r->object().SetLocalScale({s, s, 1});
            }
        MarkUILayoutDirty();
    }

private:
    float applied_ = 0;
};

void BuildMenuScene(Engine& e) {
    e.CreateObject("GameSystemsStarter")->AddBehaviour<GameSystemsStarter>();
    e.CreateObject("SettingsLoader")->AddBehaviour<SettingsLoader>();
    SceneObject* cameraObject = e.CreateObject("Main Camera");
    auto* camera = cameraObject->AddBehaviour<Camera>();
    camera->backgroundColor = Rgba::FromHex(0xfde8ef);
    cameraObject->SetPosition({0, 0, -10});

    UICanvas* canvas = UIBuild::Canvas(e, "Menu Canvas", 10);
    canvas->object().AddBehaviour<screens::ButtonPlaces>();
    canvas->object().AddBehaviour<PanelManager>();
    UIBuild::Label(canvas->object(), "Title", {0.5f, 0.5f}, {0, 420}, {1000, 260}, "Squish", 220, kTextColor);
    UILabel* level = UIBuild::Label(canvas->object(), "LevelNumber", {0.5f, 0.5f}, {0, 120}, {800, 110}, "", 72,
                                    kTextColor);
    auto* levelName = level->object().AddBehaviour<LevelName>();
    levelName->textLevel = Handle<UILabel>(level);
    levelName->format = "LEVEL {0}";
    UIButton* play = UIBuild::Button(canvas->object(), kPlayButton, {0.5f, 0.5f}, {0, -160}, {560, 200}, "PLAY",
                                     kButtonColor);
    play->object().AddBehaviour<ButtonSound>();
    AddDailyEntry(canvas->object());
    // Imported levels: their button and the paste and drop handling, under the panels.
    AddMenuExtras(canvas->object());
    BuildSkinsOpener(canvas->object());     // the openers under the panels, like the play button
    BuildSettingsOpener(canvas->object());
    // The balance, the level select that play opens, the message box and the placeholder video.
    BuildMenuPanels(canvas->object());
    // Drawn over everything above it.
    BuildSkinsScreen(canvas->object());
    BuildSettingsPanel(canvas->object());

    auto* layout = canvas->object().AddBehaviour<MenuLayout>();
    SceneObject& c = canvas->object();
    const Vec2 middle{0.5f, 0.5f};
    layout->Add(c.FindChild("Title"), middle, {0, 330});
    layout->Add(c.FindChild("LevelNumber"), middle, {0, 140});
    layout->Add(c.FindChild(kPlayButton), middle, {0, -20});
    layout->Add(c.FindChild(DailyPlay::kMenuButton), middle, {0, -240});
    layout->Add(c.FindChild(extras_names::kImportedButton), middle, {-560, -20});
    layout->Add(c.FindChild("ImportMessage"), {0.5f, 0}, {0, 80});
    layout->Add(c.FindChild("Button-Skins"), {0, 0}, {130, 70});
    layout->Add(c.FindChild(kSettingsButton), {1, 0}, {-130, 70});
    layout->Add(c.FindChild(screen_names::kBalance), {1, 1}, {-40, -40});
}

}  // namespace

// ---- Entry point ----

void RegisterGameContent(Engine& engine, const GameContentOptions& options) {
    RegisterGameContent(engine, options, nullptr);
}

void RegisterGameContent(Engine& engine, const GameContentOptions& options, std::shared_ptr<const LevelSet> levels) {
    RegisterManagers(engine, levels ? std::move(levels) : LoadLevels(options.levelsFile));
    RegisterBoardTemplates(engine);
    RegisterScreenTemplates(engine);
    engine.RegisterScene({Game::kMenuScene, "Menu", BuildMenuScene});
    const bool tutorial = options.levelsFile.empty() || options.tutorialOnAnyLevels;
    engine.RegisterScene({Game::kPlayScene, "Play", [tutorial](Engine& e) { BuildPlayScene(e, tutorial); }});
}

}  // namespace sq
