// Confetti pieces: a burst on activation, then simple ballistic flight.
#include "board/confetti.h"

#include <cmath>

#include "platform/base/random.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"

namespace sq {

// Launches a pool of pieces upward and moves them by simple integration. OnActivated tops the pool
// up to count and then relaunches the pieces from the centre, including those still flying;
// EachFrame ages and moves the ones switched on. A spent piece is only switched off, which keeps
// it for the next burst.
void Confetti::OnActivated() {
    if (!pieceTemplate) return;
    Random& random = Random::Shared();
    while (int32_t(pieces_.size()) < count) {
        SceneObject* o = engine().Instantiate(pieceTemplate, &object());
        if (!o) return;
        pieces_.push_back({Handle<SceneObject>(o)});
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        SceneObject* o = p.object.Get();
        if (!o) continue;
        Vec3 dir = random.InsideUnitSphere();
        dir.y = std::abs(dir.y) + 0.8f;  // mostly upward
        // With y at 0.8 or more, normalize can't be given a zero vector.
        p.velocity = glm::normalize(dir) * speed * random.Range(0.6f, 1.0f);
        p.spin = random.InsideUnitSphere() * 720.0f;
        p.age = 0;
        o->SetLocalPosition({0, 0, 0});
        o->SetActive(true);
        // Colours repeat in order: with three of them, piece 4 takes colors[1].
        if (!colors.empty())
            if (auto* r = o->GetBehaviourInChildren<MeshRenderer>())
                r->mutableParameters().SetColor("_BaseColor", colors[i % colors.size()]);
    }
}

void Confetti::EachFrame() {
    const float dt = engine().deltaTime();
    for (Piece& p : pieces_) {
        SceneObject* o = p.object.Get();
        if (!o || !o->activeSelf()) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            o->SetActive(false);
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.velocity *= 1.0f - 0.8f * dt;  // air drag, so the pieces flutter down
        // Velocity is updated first, so this frame's gravity and drag already count in the move.
        o->SetLocalPosition(o->localPosition() + p.velocity * dt);
        o->SetEulerAngles(o->eulerAngles() + p.spin * dt);
    }
}

size_t Confetti::flyingCount() const {
    size_t n = 0;
    for (const Piece& p : pieces_)
        if (SceneObject* o = p.object.Get(); o && o->activeSelf()) ++n;
    return n;
}

}  // namespace sq
