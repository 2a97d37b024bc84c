// Scene transitions: input is blocked and a full-screen overlay fades in, the scene loads behind it, the
// overlay fades out and input is let through again. The manager and its overlay survive scene loads.
#pragma once
#include <cstdint>

#include "core/managers/singleton_component.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_rect.h"

namespace sq {

class SceneManager : public SingletonComponent<SceneManager> {
public:
    static constexpr const char* kTypeName = "SceneManager";
    static constexpr int32_t kOverlaySortOrder = 1000;  // above every other canvas

    SceneManager() { survivesSceneLoads = true; }

    // Designer-set.
    Handle<UIGroup> canvasGroup;
    float duration = 0.5f;

    // Starts a transition to the scene with that build index (0 menu, 1 play) and returns at once.
    void LoadScene(int32_t levelIndex);
    bool transitionRunning() const { return running_ > 0; }

    // The manager with its overlay canvas (a dark full-screen layer, transparent and letting input through).
    static ObjectTemplate Template();

private:
    FrameTask LoadSceneAsyncCo(int32_t levelIndex);
    FrameTask fadeOverlay(float from, float to, float t, bool realTime);
    int running_ = 0;
};

}  // namespace sq
