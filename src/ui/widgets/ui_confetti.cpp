// Flat confetti: a burst on activation, then ballistic flight with air drag.
#include "ui/widgets/ui_confetti.h"

#include <cmath>

#include "platform/base/random.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"

namespace sq {

// Throws a pool of flat pieces from one point and moves them itself each frame. Activation bursts
// at once or, if burstFrom is set, hides the old pieces and waits while EachFrame polls it; the
// point it yields replaces origin. Burst fills the pool up to count and resets the pieces, which
// then fly until their lifetime switches them off.
void UIConfetti::OnActivated() {
    waiting_ = bool(burstFrom);
    if (waiting_) {
        for (Piece& p : pieces_)
            if (UIRect* r = p.rect.Get()) r->object().SetActive(false);
        return;
    }
    Burst();
}

void UIConfetti::Burst() {
    Random& random = Random::Shared();
    // Only the shortfall is created, so later bursts reuse the pieces.
    while (int32_t(pieces_.size()) < count) {
        UIImage* image = UIBuild::Image(object(), "piece", {0.5f, 0.5f}, origin, pieceSize, {1, 1, 1, 1});
        image->raycastTarget = false;
        pieces_.push_back({Handle<UIRect>(image->object().GetBehaviour<UIRect>())});
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        UIRect* r = p.rect.Get();
        if (!r) continue;
        if (auto* image = r->GetBehaviour<UIImage>(); image && !colors.empty()) image->color = colors[i % colors.size()];
        // The range runs from 27 to 153 degrees, where 90 is straight up.
        const float angle = random.Range(0.15f, 0.85f) * 3.1415927f;  // mostly upward, out to both sides
        p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed * random.Range(0.55f, 1.0f);
        p.position = origin;
        p.phase = random.Range(0.0f, 6.2831853f);
        p.spin = random.Range(4.0f, 12.0f);
        p.age = 0;
        r->SetAnchoredPosition(p.position);
        r->object().SetActive(true);
    }
}

void UIConfetti::EachFrame() {
    if (waiting_) {
        const std::optional<Vec2> at = burstFrom();
        if (!at) return;
        waiting_ = false;
        origin = *at;
        Burst();
        return;
    }
    const float dt = engine().deltaTime();
    for (Piece& p : pieces_) {
        UIRect* r = p.rect.Get();
        if (!r || !r->object().activeSelf()) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            r->object().SetActive(false);
            continue;
        }
        p.velocity.y -= gravity * dt;
        // Drag balances gravity at a fall of about 2600 / 2.2, or 1180 units per second.
        p.velocity *= 1.0f - 2.2f * dt;  // air drag, so the pieces flutter down
        p.position += p.velocity * dt;
        p.phase += p.spin * dt;
        r->SetAnchoredPosition(p.position);
        // The floor of 0.15 keeps an edge-on piece visible.
        r->object().SetLocalScale({std::max(std::abs(std::cos(p.phase)), 0.15f), 1, 1});
    }
}


}  // namespace sq
