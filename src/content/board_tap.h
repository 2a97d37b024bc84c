// Tap-to-walk on the board: the cell under a screen point, and the swipe area's tap that walks the player there.
#pragma once
#include <cstdint>

#include "core/walk/tap_walk.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/ui_events.h"

namespace sq {

class LevelGrid;

// Screen pixels (origin bottom-left) to the board cell under them, through the main camera, on the plane at
// the height where taps on tiles and jellies both land. False without a camera or when the ray misses the plane.
bool ScreenToCell(const LevelGrid& grid, Vec2 screen, Vec2 screenSize, Int2* cell);

// On the swipe area: a tap (down and up with no drag) walks the player to the tile under it.
class BoardTap : public Behaviour, public PointerClickHandler {
public:
    Handle<TapWalker> walker;
    Handle<LevelGrid> grid;
    float maxTravel = 12;  // pixels: more is a swipe

    void OnPointerClick(const PointerEventData& e) override;
    void EachFrame() override { Track(); }

private:
    // How far each pointer has strayed from where it went down: a swipe that comes back is no tap.
    void Track();
    struct Press {
        Vec2 at{0, 0};
        float travel = 0;
    };
    Press presses_[8];
    uint64_t trackedFrame_ = uint64_t(-1);
};

}  // namespace sq
