// The goal marks: a check in a green disc over each obstacle on a goal, placed from the camera every frame.
#include "content/goal_marks.h"

#include <algorithm>
#include <vector>

#include "board/feedback/obstacle_changed_position_trigger.h"
#include "content/play_hud_style.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {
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
        const Camera* camera = Camera::Main(engine());
        if (grid && camera && g->phase() == Game::Phase::Playing) {
            const Vec2 screen = play_hud::ScreenSize(engine());
            const CameraView view = camera->View();
            UICanvas* canvas = play_hud::CanvasOf(object());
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

void AddGoalMarks(SceneObject& parent, Game& game) {
    UIRect* marks = UIBuild::Fill(parent, "GoalMarks");
    marks->object().AddBehaviour<GoalMarks>()->game = Handle<Game>(&game);
}

}  // namespace sq
