// Input queue.
#include "platform/engine/input.h"

namespace sq {

// Axes are matched by name in a linear scan; the first set of a name appends it, and until then
// GetAxis reads 0.
void Input::SetAxis(std::string_view name, float value) {
    for (Axis& a : axes_)
        if (a.name == name) {
            a.value = value;
            return;
        }
    axes_.push_back({std::string(name), value});
}

float Input::GetAxis(std::string_view name) const {
    for (const Axis& a : axes_)
        if (a.name == name) return a.value;
    return 0;
}

void Input::PushKey(KeyEvent e) {
    // Tracks key state as of the queue's end, ahead of held_; the range check keeps the bitset
    // index valid, yet out-of-range keys are still queued.
    if (e.key > KeyCode::Unknown && e.key < KeyCode::Count) heldQueued_.set(size_t(e.key), e.down);
    pendingKeys_.push_back(e);
}

// Reads heldQueued_, so a press still waiting in the queue gets its release too; a repeated call
// queues nothing.
void Input::ReleaseAllKeys(double time) {
    for (size_t k = 1; k < heldQueued_.size(); ++k)
        if (heldQueued_.test(k)) PushKey({KeyCode(k), false, false, false, time});
}

bool Input::KeyHeld(KeyCode key) const {
    return key > KeyCode::Unknown && key < KeyCode::Count && held_.test(size_t(key));
}

// Clearing before swapping leaves the pending lists empty and reuses both buffers' capacity.
void Input::BeginFrame() {
    framePointers_.clear();
    frameKeys_.clear();
    frameText_.clear();
    framePointers_.swap(pendingPointers_);
    frameKeys_.swap(pendingKeys_);
    frameText_.swap(pendingText_);
    for (const KeyEvent& e : frameKeys_)
        if (e.key > KeyCode::Unknown && e.key < KeyCode::Count) held_.set(size_t(e.key), e.down);
}

// Looks at events, not held_, so a repeated down event for a held key counts as well.
bool Input::KeyPressedThisFrame(KeyCode key) const {
    for (const KeyEvent& e : frameKeys_)
        if (e.key == key && e.down) return true;
    return false;
}

}  // namespace sq
