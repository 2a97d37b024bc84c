// Tap-to-walk: from a screen point to a board cell, and the tap that starts the walk.
#include "content/board_tap.h"

#include <algorithm>
#include <cmath>

#include "content/play_hud_style.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {
namespace {
constexpr float kTapPlaneHeight = 0.3f;  // between the tile tops and the jellies' middles
}  // namespace

bool ScreenToCell(const LevelGrid& grid, Vec2 screen, Vec2 screenSize, Int2* cell) {
    const Camera* camera = Camera::Main(grid.engine());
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
    if (ScreenToCell(*g, e.position, play_hud::ScreenSize(engine()), &cell)) w->TapCell(cell);
}

}  // namespace sq
