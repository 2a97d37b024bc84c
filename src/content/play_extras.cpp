// The play scene's extras and the menu's import button.
#include "content/play_extras.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "board/feedback/obstacle_changed_position_trigger.h"
#include "board/jelly_shader_effect.h"
#include "content/collections_screen.h"
#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/lost_notice.h"
#include "content/screens_looks.h"
#include "core/grid/level_grid.h"
#include "core/input/gesture_recogniser.h"
#include "core/input/player_input.h"
#include "core/level/level_file.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/device/clipboard.h"
#include "platform/device/file_picker.h"
#include "platform/engine/engine.h"
#include "platform/gfx/image.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_system.h"
#include "progress/best_results.h"
#include "progress/economy.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "services/ad_manager.h"
#include "ui/scene_manager.h"
#include "ui/widgets/small_widgets.h"

namespace sq {
namespace {

using namespace extras_names;

const Rgba kButtonColor = Rgba::FromHex(0xff7aa8);
const Rgba kHintColor = Rgba::FromHex(0xffb938);
const Rgba kTextColor = Rgba::FromHex(0x5b3a6b);
const Rgba kToastColor = Rgba::FromHex(0xfff6f8, 0.94f);
constexpr float kTapPlaneHeight = 0.3f;  // between the tile tops and the jellies' middles

// An arrow pointing along +x of its picture, rotated for each screen direction: gold with a dark rim.
const Sprite* ArrowSprite(int quarterTurns) {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    const std::string name = "hint-arrow-" + std::to_string(quarterTurns);
    if (const Sprite* s = ui->atlas().FindSprite(name)) return s;
    constexpr int N = 96;
    Image img(N, N);
    auto inside = [](float x, float y, float grow) {
        const bool shaft = x >= -0.42f - grow && x <= 0.05f && std::fabs(y) <= 0.13f + grow;
        const bool head = x >= -0.02f - grow && x <= 0.44f + grow && std::fabs(y) <= (0.44f - x) * 1.05f + grow;
        return shaft || head;
    };
    for (int py = 0; py < N; ++py)
        for (int px = 0; px < N; ++px) {
            float rim = 0, core = 0;
            for (int s = 0; s < 16; ++s) {
                float u = (float(px) + (float(s % 4) + 0.5f) / 4) / N * 2 - 1;
                float v = -((float(py) + (float(s / 4) + 0.5f) / 4) / N * 2 - 1);  // rows grow downward
                float x = u, y = v;
                for (int q = 0; q < quarterTurns; ++q) {  // undo the turn: sample the +x arrow
                    float t = x;
                    x = y;
                    y = -t;
                }
                if (inside(x, y, 0.0f)) core += 1;
                else if (inside(x, y, 0.07f)) rim += 1;
            }
            core /= 16;
            rim /= 16;
            const float a = core + rim;
            Vec3 c = a > 0 ? (Vec3(kHintColor.r, kHintColor.g, kHintColor.b) * core +
                              Vec3(kTextColor.r, kTextColor.g, kTextColor.b) * rim) / a
                           : Vec3(1);
            uint8_t* p = img.At(px, py);
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return ui->atlas().AddSprite(name, img);
}

template <class F>
void OnClick(UIButton* button, F action) {
    button->onClick.AddDesigner(std::function<void()>(action), button);
}

UIButton* ExtraButton(SceneObject& parent, const char* name, Vec2 anchor, Vec2 position, const char* text,
                      Rgba color) {
    UIButton* b = UIBuild::Button(parent, name, anchor, position, {230, 120}, text, color);
    b->object().AddBehaviour<ButtonSound>();
    return b;
}

Vec2 ScreenSize(const Engine& e) {
    const Input& in = const_cast<Engine&>(e).input();
    return {float(in.screenWidth()), float(in.screenHeight())};
}

UICanvas* CanvasOf(SceneObject& o) {
    for (SceneObject* p = &o; p; p = p->parent())
        if (auto* c = p->GetBehaviour<UICanvas>()) return c;
    return nullptr;
}

FrameTask RestoreTimeScale(double realSeconds, float setTo) {
    co_await WaitRealSeconds(realSeconds);
    // Only if nothing else (a pause) has changed it meanwhile.
    if (Engine* e = Engine::Current(); e && e->timeScale() == setTo) e->SetTimeScale(1);
}

}  // namespace

// ---- Screen to board ----

bool ScreenToCell(const LevelGrid& grid, Vec2 screen, Vec2 screenSize, Int2* cell) {
    const Camera* camera = Camera::Main();
    if (!camera || screenSize.x <= 0 || screenSize.y <= 0) return false;
    const CameraView view = camera->View();
    const Mat4 inv = glm::inverse(view.ViewProjection(screenSize));
    const Vec2 ndc = screen / screenSize * 2.0f - Vec2(1);
    Vec4 nearH = inv * Vec4(ndc, -1, 1), farH = inv * Vec4(ndc, 1, 1);
    if (nearH.w == 0 || farH.w == 0) return false;
    const Vec3 nearP = Vec3(nearH) / nearH.w, farP = Vec3(farH) / farH.w;
    // In the board's own frame the tiles lie on y = 0 at (-x * size, 0, y * size).
    const Mat4 toBoard = grid.object().WorldToLocal();
    const Vec3 a = Vec3(toBoard * Vec4(nearP, 1)), b = Vec3(toBoard * Vec4(farP, 1));
    const float height = kTapPlaneHeight / std::max(1e-4f, grid.object().lossyScale().y);
    if (std::fabs(b.y - a.y) < 1e-6f) return false;
    const float t = (height - a.y) / (b.y - a.y);
    if (t < 0) return false;
    const Vec3 hit = a + (b - a) * t;
    const float size = grid.size != 0 ? grid.size : 1;
    *cell = {int32_t(std::lround(-hit.x / size)), int32_t(std::lround(hit.z / size))};
    return true;
}

void BoardTap::Track() {
    // Once a frame: the UI hands out this frame's events before the frame's handlers run.
    if (trackedFrame_ == engine().frameCount()) return;
    trackedFrame_ = engine().frameCount();
    for (const PointerEvent& p : engine().input().pointerEvents()) {
        if (p.pointerId < 0 || p.pointerId >= int32_t(std::size(presses_))) continue;
        Press& press = presses_[size_t(p.pointerId)];
        if (p.type == PointerEventType::Down) press = {p.position, 0};
        else press.travel = std::max(press.travel, glm::length(p.position - press.at));
    }
}

void BoardTap::OnPointerClick(const PointerEventData& e) {
    Track();
    const float travel = e.pointerId >= 0 && e.pointerId < int32_t(std::size(presses_))
                             ? presses_[size_t(e.pointerId)].travel
                             : 0.0f;
    if (std::max(travel, glm::length(e.position - e.pressPosition)) > maxTravel) return;
    TapWalker* w = walker.Get();
    LevelGrid* g = grid.Get();
    if (!w || !g || !isActiveAndEnabled()) return;
    if (const Game* g = Game::Find(); g && g->phase() != Game::Phase::Playing) return;
    Int2 cell;
    if (ScreenToCell(*g, e.position, ScreenSize(engine()), &cell)) w->TapCell(cell);
}

// ---- Imports ----

// The path in a "file://" address as file managers copy it: an optional "localhost", then the path with
// %XX escapes; only the first address of a list counts.
std::string PathFromFileAddress(std::string_view address) {
    address.remove_prefix(std::string_view("file://").size());
    if (address.substr(0, 9) == "localhost") address.remove_prefix(9);
    address = address.substr(0, address.find_first_of("\r\n"));
    std::string out;
    for (size_t i = 0; i < address.size(); ++i) {
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        if (address[i] == '%' && i + 2 < address.size() && hex(address[i + 1]) && hex(address[i + 2])) {
            out += char(std::stoi(std::string(address.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += address[i];
        }
    }
    return out;
}

ImportOutcome ImportFromInputText(const std::string& text) {
    static constexpr std::string_view kFile = "file:";
    if (text.rfind(kFile, 0) == 0) {
        // A dropped file arrives as "file:" and its path; a pasted address as "file:///...".
        const std::filesystem::path path =
            text.rfind("file://", 0) == 0 ? PathFromFileAddress(text) : text.substr(kFile.size());
        if (!ImportedLevels::IsLevelFileName(path)) {
            ImportOutcome out;
            out.errors.push_back(path.filename().string() + ": not a level file (.sok, .txt or .xsb)");
            return out;
        }
        return ImportedLevels::ImportPath(path);
    }
    return ImportedLevels::Import(text, "pasted text");
}

namespace {
// A position to put back once the reloaded level is the player's: the board's name and its steps.
struct PendingSnapshot {
    std::string board;
    std::vector<LurdStep> steps;
    uint32_t from = 0;  // the play scene that asked: the next one puts it back, not the one going away
};
uint32_t& PlayScenes() {
    static uint32_t n = 0;
    return n;
}
std::optional<PendingSnapshot>& Pending() {
    static std::optional<PendingSnapshot> p;
    return p;
}
}  // namespace

// ---- PlayExtras ----

int32_t PlayExtras::levelKey() const {
    if (DailyPlay::Playing()) return DailyPlay::LevelKey();
    if (ImportedLevels::Playing()) return -1 - ImportedLevels::Index();
    const Game* g = game.Get();
    return g ? g->levelIndex() : 0;
}

void PlayExtras::Bind() {
    Game* g = game.Get();
    PlayUndo* u = undo.Get();
    if (!g || !u || !g->player()) return;
    if (u->player.Get() != g->player()) {
        u->player = Handle<GridMovement>(g->player());
        u->grid = g->grid;
        u->levelKey = levelKey();
        if (TapWalker* w = walker.Get()) w->player = Handle<GridMovement>(g->player());
    }
    if (!bound_) {
        bound_ = true;
        scene_ = ++PlayScenes();
        startedAt_ = engine().realTime();
        playedMoves_ = playedPushes_ = 0;
        collectionId_ = DailyPlay::Playing()             ? std::string("daily")
                        : ImportedLevels::Playing()       ? ImportedLevels::PlayingId()
                        : Levels::ProgressId().empty()    ? std::string(ImportedLevels::kShippedId)
                                                          : "set." + Levels::ProgressId();
        if (UILabel* l = levelLabel.Get()) {
            if (DailyPlay::Playing()) l->SetText("DAILY " + FormatDate(DailyPlay::PlayingDate()).substr(5));
            else if (ImportedLevels::Playing()) l->SetText("IMPORTED " + std::to_string(ImportedLevels::Index() + 1));
        }
        ApplyReducedMotion();
        StartTask(MakeHintAhead());
    }
}

// The hint's arrows and the glyphs of its toasts, one a frame after the level starts, so that the tap asking for
// a hint does not make them in its own frame (without threads a glyph costs about 2 ms, an arrow more).
FrameTask PlayExtras::MakeHintAhead() {
    for (int turns = 0; turns < 4; ++turns) {
        co_await WaitFrame();
        ArrowSprite(turns);
    }
    static const char* const kTexts[] = {"Thinking...", "No hint found in time",
                                         "No way to win from here: undo a few moves",
                                         "A hint costs 0123456789 coins, or a video when one is ready"};
    std::vector<uint32_t> codepoints;
    for (const char* text : kTexts) {
        DecodeUtf8(text, codepoints);
        for (uint32_t cp : codepoints) {
            UISystem* ui = UISystem::Current();
            UIFont* font = ui ? ui->defaultFont() : nullptr;
            if (!font) co_return;
            if (font->HasGlyph(cp)) continue;
            co_await WaitFrame();
            if (UISystem* now = UISystem::Current(); now && now->defaultFont() == font) font->GetGlyph(cp);
        }
    }
}

void PlayExtras::ApplyReducedMotion() {
    if (!Settings::Instance().reducedMotion) return;
    // Smaller, shorter wobbles, and the board's entrance played faster.
    std::vector<JellyShaderEffect*> effects;
    engine().FindAll(effects, true);
    for (JellyShaderEffect* fx : effects) {
        fx->amplitude *= 0.35f;
        fx->duration *= 0.5f;
        fx->squashDuration *= 0.5f;
    }
    if (engine().timeScale() == 1.0f) {
        engine().SetTimeScale(2.5f);
        fastIntro_ = true;
        StartTask(RestoreTimeScale(0.8f, 2.5f));
    }
}

void PlayExtras::OnDeactivated() {
    hints_.Cancel();
    // This level's play counts toward its collection's totals.
    if (bound_) {
        ImportedLevels::AddPlayed(collectionId_, playedMoves_, playedPushes_,
                                  int32_t(std::min(engine().realTime() - startedAt_, 24.0 * 3600)));
        bound_ = false;
    }
    // A win no completed screen showed (the scene went first) is stored already; only its display is dropped.
    Economy::ForgetWin();
    if (fastOutro_ && engine().timeScale() == 2.0f) engine().SetTimeScale(1);
    if (fastIntro_ && engine().timeScale() == 2.5f) engine().SetTimeScale(1);
    fastOutro_ = fastIntro_ = false;
}

void PlayExtras::ShowToast(const std::string& text, float seconds) {
    FrameParts::Scope part(FramePart::Toast);
    if (UILabel* l = toast.Get()) l->SetText(text);
    if (SceneObject* o = toastObject.Get()) o->SetActive(true);
    Log::Info("Toast: " + text);
    StartTask(HideToastLater(seconds, ++toastSerial_));
}

FrameTask PlayExtras::HideToastLater(float seconds, uint32_t serial) {
    co_await WaitRealSeconds(seconds);
    if (serial == toastSerial_)
        if (SceneObject* o = toastObject.Get()) o->SetActive(false);
}

void PlayExtras::RememberBeforeRestart() {
    if (PlayUndo* u = undo.Get(); u && u->grid && !won_) PlayUndo::RememberBeforeRestart(levelKey(), u->grid->board().history().Steps());
}

void PlayExtras::CopyLevel() {
    Game* g = game.Get();
    if (!g || !g->grid) return;
    const Level* imported = DailyPlay::CurrentLevel() ? DailyPlay::CurrentLevel() : ImportedLevels::CurrentLevel();
    Levels* levels = Levels::Instance();
    Level level = imported ? *imported : levels ? levels->GetLevelByIndex(g->levelIndex()) : Level{};
    const std::string title = level.title.empty() ? "Squish " + std::to_string(g->levelIndex() + 1) : level.title;
    if (Clipboard::Current().SetText(ImportedLevels::LevelAsText(level, title))) ShowToast("Level copied");
}

void PlayExtras::CopySolution() {
    PlayUndo* u = undo.Get();
    if (!u || !u->grid) return;
    const std::string lurd = u->grid->board().history().ToLurd();
    if (lurd.empty()) {
        ShowToast("No moves to copy yet");
        return;
    }
    if (Clipboard::Current().SetText(lurd)) ShowToast("Moves copied: " + std::to_string(lurd.size()));
}

void PlayExtras::ExportCollection() {
    const bool imported = ImportedLevels::Playing();
    const Levels* levels = Levels::Find();
    std::string error;
    const std::filesystem::path file =
        ImportedLevels::ExportToFile(imported ? ImportedLevels::PlayingId() : ImportedLevels::kShippedId,
                                     levels && levels->levels ? levels->levels.get() : nullptr, &error);
    if (file.empty()) ShowToast(error.empty() ? "Nothing to export" : error, 5.0f);
    else ShowToast("Exported to exports/" + file.filename().string(), 3.0f);
}


const Level* PlayExtras::PlayedLevel() const {
    if (const Level* daily = DailyPlay::CurrentLevel()) return daily;
    if (const Level* imported = ImportedLevels::CurrentLevel()) return imported;
    const Game* g = game.Get();
    if (!g || !Levels::Spawned()) return nullptr;
    const Levels* levels = Levels::Instance();
    if (g->levelIndex() < 0 || g->levelIndex() >= levels->LevelCount()) return nullptr;
    return &levels->GetLevelByIndex(g->levelIndex());
}

std::string PlayExtras::SnapshotKey(const Level& level) { return "snapshot." + BoardId(level); }

void PlayExtras::SaveSnapshot() {
    PlayUndo* u = undo.Get();
    const Level* level = PlayedLevel();
    if (!u || !u->grid || !level || won_ || held_) return;
    const std::string lurd = u->grid->board().history().ToLurd();
    if (lurd.empty()) {
        ShowToast("Make a move first, then save the position");
        return;
    }
    PreferenceStore& store = PreferenceStore::Current();
    store.SetString(SnapshotKey(*level), lurd);
    store.Flush();
    ShowToast("Position saved: Ctrl+L brings it back");
}

void PlayExtras::LoadSnapshot() {
    const Level* level = PlayedLevel();
    Game* g = game.Get();
    if (!level || !g || won_ || held_) return;
    const std::string lurd = PreferenceStore::Current().GetString(SnapshotKey(*level));
    LurdParseResult steps = ParseLurd(lurd);
    if (lurd.empty() || !steps.ok()) {
        ShowToast("No saved position for this level (Ctrl+S saves one)");
        return;
    }
    Pending() = PendingSnapshot{BoardId(*level), std::move(steps.steps), scene_};
    RememberBeforeRestart();  // the position left is one undo away, as with a restart
    g->ReloadThisLevel();
}

void PlayExtras::PutBackSnapshot() {
    PlayUndo* u = undo.Get();
    const Level* level = PlayedLevel();
    if (!Pending() || !u || !level || Pending()->from >= scene_) return;
    const PendingSnapshot snapshot = std::move(*Pending());
    Pending().reset();
    if (snapshot.board != BoardId(*level)) return;  // another level came up meanwhile
    if (u->PlaceAtOnce(snapshot.steps)) ShowToast("Saved position back");
    else ShowToast("The saved position did not fit this board");
    Log::Info(Log::Format("Snapshot: {0} steps put back", {std::to_string(snapshot.steps.size())}));
}

void PlayExtras::Paste() {
    std::optional<std::string> text = Clipboard::Current().GetText();
    if (!text) {
        ShowToast(Clipboard::Current().HasText() ? "The clipboard's text could not be read (too large to paste?)"
                                                 : "The clipboard holds no text");
        return;
    }
    ImportOutcome out = ImportFromInputText(*text);
    ShowToast(out.Summary(), out.ok ? 2.0f : 5.0f);
    if (!out.ok || out.firstIndex < 0) return;
    ImportedLevels::PlayCollection(out.collection, out.firstIndex);
    if (Game* g = game.Get()) g->MoveToNextLevel();  // reloads the play scene on the imported level
}

// ---- Hints ----

void PlayExtras::HoldBack(bool held) {
    held_ = held;
    if (PlayUndo* u = undo.Get()) u->SetEnabled(!held);
    if (held) hintQueued_ = false;
}

void PlayExtras::RequestHint() {
    Game* g = game.Get();
    if (!g || won_ || held_ || g->phase() != Game::Phase::Playing || hints_.running() || hintShown_) return;
    if (PlayUndo* u = undo.Get(); u && u->busy()) {
        hintQueued_ = true;  // asked during a step: for the position the step ends on
        return;
    }
    hintQueued_ = false;
    CoinsManager* coins = CoinsManager::Instance();
    if (coins && coins->Coins() >= hintPrice) {
        StartHint(true);
        return;
    }
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        ShowToast("A hint costs " + std::to_string(hintPrice) + " coins");
        return;
    }
    Handle<PlayExtras> self(this);
    ads->ShowRewardedAd(
        [self] {
            if (PlayExtras* e = self.Get()) e->StartHint(false);
        },
        [self, price = hintPrice] {
            if (PlayExtras* e = self.Get())
                e->ShowToast("A hint costs " + std::to_string(price) + " coins, or a video when one is ready");
        });
}

void PlayExtras::StartHint(bool paid) {
    PlayUndo* u = undo.Get();
    Game* g = game.Get();
    if (!u || !g || !g->grid || won_) return;
    hintPaid_ = paid;
    hintForMoves_ = u->Moves();
    hints_.timeLimitSeconds = HINT_TIME_LIMIT;
    hints_.Start(LevelFromGrid(*g->grid));
    ShowToast("Thinking...", 1.0f);
}

void PlayExtras::TakeHint(const Hint& hint) {
    FrameParts::Scope part(FramePart::HintShown);
    PlayUndo* u = undo.Get();
    // The board moved on while the search ran: the answer is for another position and costs nothing.
    if (!u || u->Moves() != hintForMoves_ || u->busy() || won_) return;
    switch (hint.outcome) {
        case Hint::Outcome::Move: {
            if (hintPaid_) {
                CoinsManager* coins = CoinsManager::Instance();
                if (!coins || !coins->RemoveCoins(hintPrice)) {
                    ShowToast("A hint costs " + std::to_string(hintPrice) + " coins");
                    return;
                }
            }
            hintShown_ = true;
            hintStep_ = hint.step;
            hintShownAtMoves_ = u->Moves();
            Log::Info(Log::Format("Hint: {0} ({1} moves to go, searched for {2} ms)",
                                  {std::string(1, LurdLetter(hint.step.direction, hint.step.push)),
                                   std::to_string(hint.movesLeft), std::to_string(int(hint.seconds * 1000 + 0.5))}));
            PlaceArrow();
            if (SceneObject* o = toastObject.Get()) o->SetActive(false);
            return;
        }
        case Hint::Outcome::Unsolvable: ShowToast("No way to win from here: undo a few moves", 4.0f); return;
        case Hint::Outcome::NotFound: ShowToast("No hint found in time", 3.0f); return;
        case Hint::Outcome::Cancelled: return;
    }
}

void PlayExtras::PlaceArrow() {
    UIImage* img = arrow.Get();
    Game* g = game.Get();
    GridMovement* p = g ? g->player() : nullptr;
    if (!img || !p || !g->grid) return;
    LevelGrid& grid = *g->grid;
    Vec3 a = grid.GridToWorldPoint(p->cell()), b = grid.GridToWorldPoint(p->cell() + hintStep_.step());
    a.y = b.y = p->offsetY;
    const Camera* camera = Camera::Main();
    if (!camera) return;
    const Vec2 screen = ScreenSize(engine());
    const CameraView view = camera->View();
    const Vec3 sa = view.WorldToScreen(a, screen), sb = view.WorldToScreen(b, screen);
    const Vec3 mid = view.WorldToScreen(a + (b - a) * 0.7f, screen);  // mostly over the cell to step to
    const Vec2 d(sb.x - sa.x, sb.y - sa.y);
    // Quarter turns counter-clockwise from the screen's right.
    const int turns = std::fabs(d.x) >= std::fabs(d.y) ? (d.x >= 0 ? 0 : 2) : (d.y >= 0 ? 1 : 3);
    img->SetSprite(ArrowSprite(turns));
    UICanvas* canvas = CanvasOf(img->object());
    const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
    const float cellPixels = glm::length(d) / scale;
    if (UIRect* r = img->object().GetBehaviour<UIRect>()) {
        // Placed by its bottom-left corner: centred on that point.
        const Vec2 size(std::clamp(cellPixels * 1.4f, 100.0f, 320.0f));
        r->Place({0, 0}, Vec2(mid.x, mid.y) / scale - size * 0.5f, size);
    }
    img->object().SetActive(true);
}

void PlayExtras::HideHint() {
    hintShown_ = false;
    if (UIImage* img = arrow.Get()) img->object().SetActive(false);
}

// ---- Each frame ----

void PlayExtras::OnWon() {
    won_ = true;
    HideHint();
    hints_.Cancel();
    if (TapWalker* w = walker.Get()) w->Cancel();
    PlayUndo* u = undo.Get();
    Game* g = game.Get();
    if (u && g) {
        const int32_t moves = int32_t(u->Moves()), pushes = int32_t(u->Pushes());
        if (const Level* daily = DailyPlay::CurrentLevel()) {
            // The daily's own record: the level sets' progress and results stay as they were.
            Economy::RecordDailyWin(DailyPlay::PlayingDate(), moves, daily->par);
        } else if (const Level* level = ImportedLevels::CurrentLevel()) {
            // Kept by the board, and then the collection moves on: the completed card shows this win, without
            // coins and without touching the main progression, and its continue plays the next level.
            BestResults::Record(*level, moves, pushes, u->grid->board().history().ToLurd());
            Economy::NoteWinOutside(ImportedLevels::Index());
            ImportedLevels::Won();
        } else if (Levels::Spawned()) {
            // Stored now, not when the completed screen is left: a game killed in between keeps the win and
            // still owes its reward.
            Economy::RecordWin(Levels::Instance()->CurrentLevel(), moves, pushes, u->grid->board().history().ToLurd());
        }
        Log::Info(Log::Format("Won in {0} moves, {1} pushes", {std::to_string(moves), std::to_string(pushes)}));
    }
    // A shorter outro for reduced motion: the whole sequence at double speed.
    if (Settings::Instance().reducedMotion && engine().timeScale() == 1.0f) {
        engine().SetTimeScale(2.0f);
        fastOutro_ = true;
    }
}

void PlayExtras::HandleKeys() {
    const Input& in = engine().input();
    for (const KeyEvent& k : in.keyEvents()) {
        if (!k.down) continue;
        if (k.ctrl && k.key == KeyCode::C) {
            if (k.shift) CopySolution();
            else CopyLevel();
        } else if (k.ctrl && k.key == KeyCode::V) {
            Paste();
        } else if (k.ctrl && k.key == KeyCode::E) {
            ExportCollection();
        } else if (k.ctrl && k.key == KeyCode::S) {
            SaveSnapshot();
        } else if (k.ctrl && k.key == KeyCode::L) {
            LoadSnapshot();
        }
    }
    for (const std::string& text : in.textEvents()) {
        ImportOutcome out = ImportFromInputText(text);
        ShowToast(out.Summary(), out.ok ? 2.0f : 5.0f);
        if (out.ok && out.firstIndex >= 0) {
            ImportedLevels::PlayCollection(out.collection, out.firstIndex);
            if (Game* g = game.Get()) g->MoveToNextLevel();
            return;
        }
    }
}

void PlayExtras::EachFrame() {
    Bind();
    Game* g = game.Get();
    PlayUndo* u = undo.Get();
    if (!g || !u) return;
    // A saved position goes back once the board is the player's.
    if (Pending() && Pending()->from < scene_ && !held_ && g->phase() == Game::Phase::Playing && !u->busy() && g->player() &&
        !g->player()->isMoving)
        PutBackSnapshot();
    playedMoves_ = int32_t(u->Moves());
    playedPushes_ = int32_t(u->Pushes());
    if (!won_ && g->phase() != Game::Phase::Playing) OnWon();
    if (fastOutro_ && g->phase() == Game::Phase::Finished) {
        if (engine().timeScale() == 2.0f) engine().SetTimeScale(1);
        fastOutro_ = false;
    }
    HandleKeys();

    // Any other way of moving takes over from a tap walk.
    if (TapWalker* w = walker.Get(); w && w->walking()) {
        const Input& in = engine().input();
        bool other = !in.keyEvents().empty() ||
                     PlayerInput::DirectionFromAxes(in.GetAxis("Horizontal"), in.GetAxis("Vertical")).has_value();
        if (other) w->Cancel();
    }

    if (hintQueued_ && !u->busy()) RequestHint();
    if (std::optional<Hint> h = hints_.Poll()) TakeHint(*h);
    if (hintShown_) {
        if (u->Moves() != hintShownAtMoves_ || won_) HideHint();
        else PlaceArrow();
    }

    // While held back the tutorial's demonstration steps; its record is dropped before the player's turn, so the
    // counter waits with it and never shows that step.
    if (UILabel* c = counter.Get(); c && !held_ && (u->Moves() != shownMoves_ || u->Pushes() != shownPushes_ || c != shownOn_)) {
        shownMoves_ = u->Moves();
        shownPushes_ = u->Pushes();
        shownOn_ = c;
        char text[64];
        std::snprintf(text, sizeof text, "MOVES %zu   PUSHES %zu", shownMoves_, shownPushes_);
        c->SetText(text);
    }
    if (UIButton* b = undoButton.Get()) b->interactable = !held_ && (u->CanUndo() || u->busy());
    if (UIButton* b = redoButton.Get()) b->interactable = !held_ && u->CanRedo();
    if (UIButton* b = hintButton.Get()) b->interactable = !held_ && !won_ && !hints_.running() && !hintShown_;
}

// ---- Goal marks ----

namespace {

// A check in a green disc over every obstacle that stands on a goal: the goal glow told by shape as well as by
// colour. Hidden while the obstacle steps and once the level is over.
class GoalMarks : public Behaviour {
public:
    Handle<Game> game;

    void EachFrame() override {
        Game* g = game.Get();
        LevelGrid* grid = g ? g->grid.Get() : nullptr;
        size_t used = 0;
        const Camera* camera = Camera::Main();
        if (grid && camera && g->phase() == Game::Phase::Playing) {
            const Vec2 screen = ScreenSize(engine());
            const CameraView view = camera->View();
            UICanvas* canvas = CanvasOf(object());
            const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
            grid->EnumerateEntities([&](GridEntity& e) {
                if (e.type != LevelEntityType::Obstacle) return;
                auto* glow = e.object().GetBehaviour<ObstacleChangedPositionTrigger>();
                auto* m = dynamic_cast<GridMovement*>(&e);
                if (!glow || !glow->isOn() || (m && m->isMoving)) return;
                const Vec3 top = view.WorldToScreen(e.object().position() + Vec3(0, 0.55f, 0), screen);
                const Vec3 side = view.WorldToScreen(e.object().position() + Vec3(0, 0.55f, 0) +
                                                         grid->object().TransformDirection(Vec3(grid->size, 0, 0)),
                                                     screen);
                const float cell = glm::length(Vec2(side.x - top.x, side.y - top.y)) / scale;
                Place(used++, Vec2(top.x, top.y) / scale, std::clamp(cell * 0.42f, 36.0f, 120.0f));
            });
        }
        for (size_t i = used; i < marks_.size(); ++i)
            if (SceneObject* o = marks_[i].Get(); o && o->activeSelf()) o->SetActive(false);
    }

private:
    void Place(size_t i, Vec2 at, float size) {
        while (marks_.size() <= i) {
            UIImage* disc = UIBuild::Image(object(), "GoalMark", {0, 0}, {0, 0}, {64, 64}, Rgba::FromHex(0x2f9e5b),
                                           UIBuild::kCircle);
            disc->raycastTarget = false;
            UIImage* check = UIBuild::Image(disc->object(), "Check", {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1},
                                            UIBuild::kIconCheck);
            check->object().GetBehaviour<UIRect>()->Stretch({10, 10, 10, 10});
            check->raycastTarget = false;
            marks_.emplace_back(&disc->object());
        }
        SceneObject* o = marks_[i].Get();
        if (!o) return;
        UIRect* r = o->GetBehaviour<UIRect>();
        const Vec2 corner = at - Vec2(size * 0.5f);  // placed by its bottom-left corner
        if (r && (r->anchoredPosition() != corner || r->sizeDelta() != Vec2(size))) r->Place({0, 0}, corner, Vec2(size));
        if (!o->activeSelf()) o->SetActive(true);
    }

    std::vector<Handle<SceneObject>> marks_;
};

}  // namespace

// ---- Wiring ----

void AddPlayExtras(SceneObject& hud, Game& game, GestureRecogniser& gestures, SceneObject& swipeArea) {
    Engine& e = hud.engine();
    SceneObject* root = e.CreateObject("Extras", &hud);
    UIBuild::Fill(*root, "ExtrasLayer");
    // Under the buttons: the marks of obstacles on goals.
    UIRect* marks = UIBuild::Fill(*root, "GoalMarks");
    marks->object().AddBehaviour<GoalMarks>()->game = Handle<Game>(&game);
    auto* undo = root->AddBehaviour<PlayUndo>();
    auto* walker = root->AddBehaviour<TapWalker>();
    auto* extras = root->AddBehaviour<PlayExtras>();
    extras->game = Handle<Game>(&game);
    extras->undo = Handle<PlayUndo>(undo);
    extras->walker = Handle<TapWalker>(walker);
    undo->grid = game.grid;

    auto* tap = swipeArea.AddBehaviour<BoardTap>();
    tap->walker = Handle<TapWalker>(walker);
    tap->grid = game.grid;
    // A swipe takes over from a tap walk.
    for (Callback* list : {&gestures.onSwipeLeft, &gestures.onSwipeRight, &gestures.onSwipeUp, &gestures.onSwipeDown})
        list->Add(walker, &TapWalker::Cancel);

    UIButton* undoButton = ExtraButton(*root, kUndoButton, {0, 0}, {150, 110}, "UNDO", kButtonColor);
    UIButton* hintButton = UIBuild::Button(*root, kHintButton, {0.5f, 0}, {0, 110}, {270, 120}, "HINT", kHintColor);
    hintButton->object().AddBehaviour<ButtonSound>();
    // The price on the button, and the balance it is paid from under the top row.
    if (SceneObject* face = hintButton->object().FindChild("Face")) {
        if (SceneObject* t = face->FindChild("Text")) t->GetBehaviour<UIRect>()->Stretch({14, 10, 92, 4});
        UIImage* coin = UIBuild::Image(*face, "Coin", {1, 0.5f}, {-46, 4}, {46, 46}, {1, 1, 1, 1});
        coin->SetSprite(screens::CoinSprite());
        coin->raycastTarget = false;
        UILabel* price = UIBuild::Label(*face, kHintPrice, {1, 0.5f}, {-12, 4}, {36, 60},
                                        std::to_string(PlayExtras::HINT_PRICE), 44, {1, 1, 1, 1});
        price->raycastTarget = false;
    }
    screens::CoinPill balance = screens::BalancePill(*root, kHudBalance, {0, 1}, {150, -255}, 0.8f);
    balance.object->AddBehaviour<Coins>()->textCoins = screens::LabelSink(balance.label);
    UIButton* redoButton = ExtraButton(*root, kRedoButton, {1, 0}, {-150, 110}, "REDO", kButtonColor);
    Handle<PlayUndo> undoRef(undo);
    Handle<PlayExtras> extrasRef(extras);
    Handle<TapWalker> walkerRef(walker);
    OnClick(undoButton, [undoRef, walkerRef] {
        if (TapWalker* w = walkerRef.Get()) w->Cancel();
        if (PlayUndo* u = undoRef.Get()) u->Undo();
    });
    OnClick(redoButton, [undoRef, walkerRef] {
        if (TapWalker* w = walkerRef.Get()) w->Cancel();
        if (PlayUndo* u = undoRef.Get()) u->Redo();
    });
    OnClick(hintButton, [extrasRef] {
        if (PlayExtras* x = extrasRef.Get()) x->RequestHint();
    });
    extras->undoButton = Handle<UIButton>(undoButton);
    extras->redoButton = Handle<UIButton>(redoButton);
    extras->hintButton = Handle<UIButton>(hintButton);

    UILabel* counter = UIBuild::Label(*root, kCounter, {0.5f, 1}, {0, -410}, {600, 64}, "MOVES 0   PUSHES 0", 44,
                                      kTextColor);
    counter->SetBestFit(true, 28, 44);  // under the top row of buttons, clear of them
    counter->SetWrap(false);            // one line, also in the narrower landscape column
    extras->counter = Handle<UILabel>(counter);

    UIImage* arrow = UIBuild::Image(*root, kHintArrow, {0, 0}, {0, 0}, {140, 140}, {1, 1, 1, 1});
    arrow->raycastTarget = false;
    arrow->object().SetActive(false);
    extras->arrow = Handle<UIImage>(arrow);

    // The card's shadow is its sibling, so the pair sits in a holder that is shown and hidden as one.
    UIRect* toastHolder = UIBuild::Rect(*root, kToast, {0.5f, 0}, {0, 290}, {980, 150});
    UIImage* toastCard = UIBuild::Panel(toastHolder->object(), "Card", {0.5f, 0.5f}, {0, 0}, {980, 150}, kToastColor);
    toastCard->raycastTarget = false;
    UILabel* toast = UIBuild::Label(toastHolder->object(), "Text", {0.5f, 0.5f}, {0, 0}, {920, 130}, "", 50,
                                    kTextColor);
    toast->SetBestFit(true, 40, 50);  // still readable in the smallest window
    toastHolder->object().SetActive(false);
    extras->toast = Handle<UILabel>(toast);
    extras->toastObject = Handle<SceneObject>(&toastHolder->object());

    UIButton* hudRestart = nullptr;
    if (SceneObject* restart = hud.FindDescendant("Button-Restart")) hudRestart = restart->GetBehaviour<UIButton>();
    AddLostNotice(*root, game, *undo, undoButton, hudRestart);

    if (SceneObject* level = hud.FindDescendant("LevelNumber"))
        extras->levelLabel = Handle<UILabel>(level->GetBehaviour<UILabel>());
    // The restart button's own listener loads the scene in a later frame; the steps are kept first.
    if (SceneObject* restart = hud.FindDescendant("Button-Restart"))
        if (auto* b = restart->GetBehaviour<UIButton>())
            b->onClick.Add([extrasRef] {
                if (PlayExtras* x = extrasRef.Get()) x->RememberBeforeRestart();
            });

    // Imported levels and the daily puzzle play in place of the set's level, without the first level's tutorial.
    if (ImportedLevels::Playing() || DailyPlay::Playing()) {
        std::vector<TutorialController*> tutorials;
        e.FindAll(tutorials, true);
        for (TutorialController* t : tutorials) t->SetEnabled(false);
    }
    game.services.levelOverride = []() -> const Level* {
        if (const Level* daily = DailyPlay::CurrentLevel()) return daily;
        return ImportedLevels::CurrentLevel();
    };
}

// ---- Menu ----

namespace {

// On the menu canvas: the imported levels' button, and imports by Ctrl+V, a dropped file or the host's file
// chooser.
class MenuExtras : public Behaviour {
public:
    Handle<UIButton> importedButton;
    Handle<UILabel> message;

    void EachFrame() override {
        if (UIButton* b = importedButton.Get()) {
            const bool any = ImportedLevels::AnyCollection();
            if (b->object().activeSelf() != any) b->object().SetActive(any);
        }
        const Input& in = engine().input();
        for (const KeyEvent& k : in.keyEvents())
            if (k.down && k.ctrl && k.key == KeyCode::V) {
                if (std::optional<std::string> text = Clipboard::Current().GetText()) Take(ImportFromInputText(*text));
                else
                    Say(Clipboard::Current().HasText() ? "The clipboard's text could not be read (too large to paste?)"
                                                       : "The clipboard holds no text");
            }
        for (const std::string& text : in.textEvents()) Take(ImportFromInputText(text));
    }

    void Take(const ImportOutcome& out) {
        Say(out.Summary());
        if (!out.ok || out.firstIndex < 0) return;
        ImportedLevels::PlayCollection(out.collection, out.firstIndex);
        LoadPlay();
    }
    void Say(const std::string& text) {
        Log::Info("Menu: " + text);
        if (UILabel* l = message.Get()) l->SetText(text);
    }
    void LoadPlay() {
        if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
        else engine().LoadScene(Game::kPlayScene);
    }
};

}  // namespace

void AddMenuExtras(SceneObject& canvas) {
    // The menu is where imported and daily play end: its play button goes back to the level set.
    ImportedLevels::Stop();
    DailyPlay::Stop();
    auto* menu = canvas.AddBehaviour<MenuExtras>();
    // Between the skins and settings openers, clear of the daily puzzle's entry under play.
    UIButton* imported = UIBuild::Button(canvas, kImportedButton, {0.5f, 0}, {0, 225}, {300, 120}, "COLLECTIONS",
                                         Rgba::FromHex(0x9b7bf0));
    imported->object().AddBehaviour<ButtonSound>();
    menu->importedButton = Handle<UIButton>(imported);
    // Only the ways this device has: a phone has no Ctrl+V and nothing to drop, but the browser can open a file.
    FilePicker* picker = FilePicker::Current();
    const char* how = !picker               ? "Ctrl+V or drop a file to import levels"
                      : picker->TouchFirst() ? "Tap here to import a level file"
                                             : "Ctrl+V, drop a file or click here to import levels";
    UILabel* message = UIBuild::Label(canvas, "ImportMessage", {0.5f, 0}, {0, 405}, {940, 80}, how, 40, kTextColor);
    message->SetWrap(true);
    menu->message = Handle<UILabel>(message);
    Log::Info(std::string("Menu: ") + how);
    if (picker) {
        message->raycastTarget = true;
        UIButton* open = message->object().AddBehaviour<UIButton>();
        open->pressedScale = 0.97f;
        OnClick(open, [] {
            if (FilePicker* p = FilePicker::Current()) p->Open();
        });
    }
    OnClick(imported, [] { ShowCollections(); });
    imported->object().SetActive(ImportedLevels::AnyCollection());
}

}  // namespace sq
