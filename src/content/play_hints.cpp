// Hints on the board: asked for coins or a video, searched over a few frames, shown as an arrow over the cell.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/play_extras.h"
#include "content/play_hud_style.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/gfx/image.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_system.h"
#include "progress/coins_manager.h"
#include "services/ad_manager.h"

namespace sq {
namespace {

// An arrow pointing along +x of its picture, rotated for each screen direction: gold with a dark rim.
Image PaintArrow(int quarterTurns) {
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
            Vec3 c = a > 0 ? (Vec3(play_hud::kHintColor.r, play_hud::kHintColor.g, play_hud::kHintColor.b) * core +
                              Vec3(play_hud::kTextColor.r, play_hud::kTextColor.g, play_hud::kTextColor.b) * rim) / a
                           : Vec3(1);
            uint8_t* p = img.At(px, py);
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
            p[3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return img;
}

const Sprite* ArrowSprite(int quarterTurns) {
    UISystem* ui = UISystem::Current();
    if (!ui) return nullptr;
    const std::string name = "hint-arrow-" + std::to_string(quarterTurns);
    if (const Sprite* s = ui->atlas().FindSprite(name)) return s;
    // Painted again for a new context rather than kept.
    return ui->atlas().AddSprite(name, [quarterTurns] { return PaintArrow(quarterTurns); });
}

}  // namespace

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
    // The video's close reports "not rewarded" after a reward too; the price is news only without one.
    auto rewarded = std::make_shared<bool>(false);
    ads->ShowRewardedAd(
        [self, rewarded] {
            *rewarded = true;
            if (PlayExtras* e = self.Get()) e->StartHint(false);
        },
        [self, rewarded, price = hintPrice] {
            if (PlayExtras* e = self.Get(); e && !*rewarded)
                e->ShowToast("A hint costs " + std::to_string(price) + " coins, or a video when one is ready");
        });
}

void PlayExtras::StartHint(bool paid) {
    PlayUndo* u = undo.Get();
    Game* g = game.Get();
    if (!u || !g || !g->grid || won_) return;
    hintPaid_ = paid;
    const auto steps = g->grid->board().history().Steps();
    hintFor_.assign(steps.begin(), steps.end());
    hints_.timeLimitSeconds = HINT_TIME_LIMIT;
    hints_.Start(LevelFromGrid(*g->grid));
    ShowToast("Thinking...", 1.0f);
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

void PlayExtras::TakeHint(const Hint& hint) {
    FrameParts::Scope part(FramePart::HintShown);
    PlayUndo* u = undo.Get();
    // The board moved on while the search ran: the answer is for another position and costs nothing.
    if (!u || !u->grid || u->busy() || won_) return;
    const auto steps = u->grid->board().history().Steps();
    if (!std::equal(steps.begin(), steps.end(), hintFor_.begin(), hintFor_.end())) return;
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
    const Camera* camera = Camera::Main(engine());
    if (!camera) return;
    const Vec2 screen = play_hud::ScreenSize(engine());
    const CameraView view = camera->View();
    const Vec3 sa = view.WorldToScreen(a, screen), sb = view.WorldToScreen(b, screen);
    const Vec3 mid = view.WorldToScreen(a + (b - a) * 0.7f, screen);  // mostly over the cell to step to
    const Vec2 d(sb.x - sa.x, sb.y - sa.y);
    // Quarter turns counter-clockwise from the screen's right.
    const int turns = std::fabs(d.x) >= std::fabs(d.y) ? (d.x >= 0 ? 0 : 2) : (d.y >= 0 ? 1 : 3);
    img->SetSprite(ArrowSprite(turns));
    UICanvas* canvas = play_hud::CanvasOf(img->object());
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

}  // namespace sq
