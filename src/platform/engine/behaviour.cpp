// Behaviour enabling and task start.
#include "platform/engine/behaviour.h"

#include "platform/engine/engine.h"

namespace sq {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine().UpdateActivation(this);
}

TaskHandle Behaviour::StartTask(FrameTask task) {
    if (!IsAlive() || !object_->activeInHierarchy()) return {};  // like the object, a stopped task
    return engine().tasks().Start(std::move(task), *object_);
}

}  // namespace sq
