// The tutorial's overlay and controller in the play scene.
#include "content/tutorial_content.h"

#include <vector>

#include "content/board_tap.h"
#include "content/play_extras.h"
#include "core/tutorial/tutorial_controller.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "ui/tutorial/tutorial_flag.h"
#include "ui/tutorial/tutorial_overlay.h"

namespace sq {

TutorialController* BuildTutorial(Engine& engine, LevelGrid* grid, GestureRecogniser* gestures, Camera* camera,
                                  bool enabled) {
    engine.BeginBatch();
    TutorialOverlay* overlay = TutorialOverlay::Build(engine);
    // Points at the jelly's middle rather than its foot.
    overlay->worldToScreenOffset = {0, 0.35f, 0};
    Handle<Camera> cameraRef(camera);
    Engine* enginePtr = &engine;
    overlay->worldToScreen = [cameraRef, enginePtr](Vec3 world) {
        Camera* c = cameraRef.Get();
        if (!c) c = Camera::Main(*enginePtr);
        if (!c) return Vec2(0, 0);
        const Vec3 s = c->WorldToScreenPoint(world);
        return Vec2(s.x, s.y);
    };
    auto* tutorial = overlay->object().AddBehaviour<TutorialController>();
    tutorial->view = Handle<TutorialView>(overlay);
    tutorial->grid = Handle<LevelGrid>(grid);
    tutorial->gestures = Handle<GestureRecogniser>(gestures);
    // Taps on the board walk the player too; undo, redo and hints wait for the player's turn as well (an undo
    // would take the demonstration back).
    Engine* e = &engine;
    tutorial->setOtherInputEnabled = [e](bool on) {
        std::vector<BoardTap*> taps;
        e->FindAll(taps, true);
        for (BoardTap* t : taps) t->SetEnabled(on);
        std::vector<PlayExtras*> extras;
        e->FindAll(extras, true);
        for (PlayExtras* x : extras) x->HoldBack(!on);
    };
    tutorial->isCompleted = &TutorialFlagIsSet;
    tutorial->markCompleted = &StoreTutorialFlag;
    if (!enabled) tutorial->SetEnabled(false);
    engine.EndBatch();
    return tutorial;
}

}  // namespace sq
