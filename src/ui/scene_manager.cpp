// The faded scene transition.
#include "ui/scene_manager.h"

#include "platform/base/log.h"

#include <algorithm>

#include "platform/ui/ui_builder.h"

namespace sq {

// Runs a scene change as one frame task that starts each fade as a child task and waits for it, so
// the load cannot begin before the fade-in ends, nor the fade-out before the load is done. The
// overlay is looked up again after waits, since it may be gone by then; without one, the timing
// and the load go on unseen.
void SceneManager::LoadScene(int32_t levelIndex) {
    Log::Info(Log::Format("Transition to scene {0}", {std::to_string(levelIndex)}));
    StartTask(LoadSceneAsyncCo(levelIndex));
}

FrameTask SceneManager::LoadSceneAsyncCo(int32_t levelIndex) {
    ++running_;
    UIGroup* g = canvasGroup.Get();
    if (g) {
        g->blocksRaycasts = true;
        g->interactable = true;
    }
    // Started while game time is stopped, the fades would never move and input would stay blocked for
    // good; such a transition runs on real time instead.
    const bool realTime = engine().timeScale() <= 0;
    co_await WaitForTask(StartTask(fadeOverlay(0, 1, duration, realTime)));
    engine().LoadScene(levelIndex);  // an unknown index is logged there; the cover still lifts
    while (engine().isLoadingScene()) co_await WaitFrame();
    co_await WaitForTask(StartTask(fadeOverlay(1, 0, duration, realTime)));
    if ((g = canvasGroup.Get())) {
        g->blocksRaycasts = false;
        g->interactable = false;
    }
    --running_;
}

FrameTask SceneManager::fadeOverlay(float from, float to, float t, bool realTime) {
    float f = 0;
    while (f < t) {
        // Fading from 1 to 0 with t 0.5, an f of 0.125 gives 1 - 0.25 = 0.75.
        if (UIGroup* g = canvasGroup.Get()) g->alpha = from + (to - from) * std::clamp(f / t, 0.0f, 1.0f);
        co_await WaitFrame();
        f += realTime ? engine().realDeltaTime() : engine().deltaTime();
    }
    // The loop stops short of the end value, so it is set here; a t of 0 comes straight to this
    // line.
    if (UIGroup* g = canvasGroup.Get()) g->alpha = to;
}

ObjectTemplate SceneManager::Template() {
    return {kTypeName, [](SceneObject& root) {
                UICanvas* canvas = UIBuild::Canvas(root.engine(), "TransitionCanvas", kOverlaySortOrder, &root);
                UIImage* cover = UIBuild::Image(canvas->object(), "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0},
                                                Rgba::FromHex(0x2B1B45));
                cover->object().GetBehaviour<UIRect>()->Stretch();
                UIGroup* group = cover->object().AddBehaviour<UIGroup>();
                group->alpha = 0;
                // At rest the full-screen cover must let taps through; LoadSceneAsyncCo blocks
                // them only during a transition.
                group->blocksRaycasts = false;
                group->interactable = false;
                SceneManager* m = root.AddBehaviour<SceneManager>();
                m->canvasGroup = Handle<UIGroup>(group);
            }};
}

}  // namespace sq
