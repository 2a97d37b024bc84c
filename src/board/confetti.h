// The celebration burst of a won level: when its object is switched on, pieces fly up and out from it, tumble
// and fall, and switch themselves off when their lifetime ends. Pieces are made once and reused.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object_template.h"

namespace sq {

class Confetti : public Behaviour {
public:
    ObjectTemplate pieceTemplate;  // one small coloured piece
    std::vector<Rgba> colors;      // written to each piece's "_BaseColor"
    int32_t count = 60;
    float speed = 9;       // initial speed, world units per second
    float gravity = 12;    // world units per second squared
    float lifetime = 2.5f;

    void OnActivated() override;
    void EachFrame() override;

    size_t flyingCount() const;

private:
    struct Piece {
        Handle<SceneObject> object;
        Vec3 velocity{0, 0, 0};
        Vec3 spin{0, 0, 0};
        float age = 0;
    };
    std::vector<Piece> pieces_;
};

}  // namespace sq
