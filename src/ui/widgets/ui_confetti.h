// The celebration burst of a won level, drawn flat on a canvas of its own above the panels' dimming overlay:
// when its object is switched on, pieces fly up and out from a point, tumble and flutter down, and switch
// themselves off when their lifetime ends. Pieces are made once and reused; they never take pointers.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/handle.h"

namespace sq {

class UIRect;

class UIConfetti : public Behaviour {
public:
    std::vector<Rgba> colors;
    int32_t count = 70;
    Vec2 origin{0, 0};        // canvas units from the middle of this object's rectangle
    Vec2 pieceSize{34, 20};   // canvas units
    float speed = 2000;       // initial speed, canvas units per second
    float gravity = 2600;     // canvas units per second squared
    float lifetime = 2.5f;
    // Where to burst from, in the same units as origin, once it is known (e.g. a star on a card still flying in);
    // until then the burst waits. Unset: at once, from origin.
    std::function<std::optional<Vec2>()> burstFrom;
    bool waiting() const { return waiting_; }

    void OnActivated() override;
    void EachFrame() override;

private:
    void Burst();
    bool waiting_ = false;
    struct Piece {
        Handle<UIRect> rect;
        Vec2 position{0, 0};
        Vec2 velocity{0, 0};
        float phase = 0, spin = 0;  // the tumble, shown as a piece turning edge-on and back
        float age = 0;
    };
    std::vector<Piece> pieces_;
};

}  // namespace sq
