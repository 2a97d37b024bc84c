// The flying-coins show.
#include "progress/you_got_animation.h"

#include <algorithm>
#include <limits>

#include "audio/sfx.h"
#include "platform/base/random.h"
#include "platform/engine/engine.h"

namespace sq {

// Shows a won amount and flies coin objects from an icon to a target, then updates another coin
// text to the balance it should reach. Starting the animation sets the value and runs AnimateCo,
// which draws, waits, launches the coins and waits again for their flight. Each coin runs its own
// task along a curved path and is switched off on arrival. Objects are reached through handles
// that are looked up again after waits, since they may be gone by then.
void YouGotAnimation::SetValue(int32_t newValue) {
    value = newValue;
    toCredit_ = newValue;
    Draw();
}

void YouGotAnimation::OnActivated() {
    if (autoSetOnEnable && textCoins) StartTask(AnimateCo());
}

TaskHandle YouGotAnimation::StartAnimation(int32_t newValue) { return StartAnimation(newValue, newValue); }

TaskHandle YouGotAnimation::StartAnimation(int32_t newValue, int32_t stillToCredit) {
    SetValue(newValue);
    // Must follow SetValue, which sets toCredit_ to the full amount. With 50 shown and 0 still to
    // credit, the other text ends at the stored balance alone.
    toCredit_ = stillToCredit;
    return StartTask(AnimateCo());
}

int32_t YouGotAnimation::ProspectiveBalance(int32_t amount) {
    // Added in 64 bits so the sum can't overflow before clamping: 2147483600 + 100 ends as
    // 2147483647.
    const int64_t next = int64_t(CoinsManager::StoredBalance()) + amount;
    return int32_t(std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max()));
}

Vec3 YouGotAnimation::WorldPosition(SceneObject& o) const {
    return hooks.worldPosition ? hooks.worldPosition(o) : o.position();
}

void YouGotAnimation::SetWorldPosition(SceneObject& o, Vec3 p) const {
    if (hooks.setWorldPosition) hooks.setWorldPosition(o, p);
    else o.SetPosition(p);
}

FrameTask YouGotAnimation::AnimateCo() {
    Draw();
    co_await WaitSeconds(START_DELAY);
    Sfx::Play(SfxID::CoinsAdd);
    // Zero or a negative value launches no coins, but the sound and the waits still run.
    LaunchCoins(std::min(MAX_COINS, value));
    co_await WaitSeconds(FLIGHT_TIME);
    // This wait matches the coins' flight time, so the number changes about when they land.
    // toCredit_ is read now, not at the start.
    if (CoinsText* other = coinsTextOther.Get()) other->SetValue(ProspectiveBalance(toCredit_));
    co_await WaitSeconds(END_PAUSE);
}

void YouGotAnimation::LaunchCoins(int32_t n) {
    SceneObject* icon = coin.Get();
    SceneObject* goal = target.Get();
    if (!icon || !goal) return;
    // Taken once for all coins, so they don't follow a target that moves during the flight.
    const Vec3 to = WorldPosition(*goal);
    for (int32_t i = 0; i < n; ++i) {
        SceneObject* flying = engine().CreateObject(COIN_NAME, icon->parent());
        flying->SetLocalScale({1, 1, 1});
        flying->SetLocalRotation(Quat(1, 0, 0, 0));
        if (hooks.dressCoin) hooks.dressCoin(*icon, *flying);
        SetWorldPosition(*flying, WorldPosition(*icon));
        StartTask(MoveFromToAndDestroyCo(Handle<SceneObject>(flying), WorldPosition(*flying), to, FLIGHT_TIME));
    }
}

FrameTask YouGotAnimation::MoveFromToCo(Handle<SceneObject> element, Vec3 from, Vec3 to, float t) {
    const float d = glm::length(Vec2(to.x - from.x, to.y - from.y));
    const Vec3 r = Random::Shared().InsideUnitSphere();
    // The control point of the curve: the midpoint shifted at random in x and y by up to the flat
    // distance d, so longer flights bend more and coins spread out.
    const Vec3 mid = (from + to) * 0.5f + Vec3(r.x * d, r.y * d, 0);
    float elapsed = 0;
    while (elapsed < t) {
        float p = std::clamp(elapsed / t, 0.0f, 1.0f);
        // Cubing makes a slow start and a fast finish: at half the time p is 0.125.
        p = p * p * p;
        // Mixing the two legs and then mixing the results gives a quadratic Bezier curve from from
        // to to.
        if (SceneObject* o = element.Get()) SetWorldPosition(*o, glm::mix(glm::mix(from, mid, p), glm::mix(mid, to, p), p));
        else co_return;
        co_await WaitFrame();
        elapsed += engine().deltaTime();
    }
    // The loop ends without drawing p = 1, so the coin is placed exactly on the target here. A t
    // of zero comes straight to this line.
    if (SceneObject* o = element.Get()) SetWorldPosition(*o, to);
}

FrameTask YouGotAnimation::MoveFromToAndDestroyCo(Handle<SceneObject> element, Vec3 from, Vec3 to, float t) {
    co_await WaitForTask(StartTask(MoveFromToCo(element, from, to, t)));
    // Kept, inactive, until the scene goes: a show makes at most ten.
    if (SceneObject* o = element.Get()) o->SetActive(false);
}

}  // namespace sq
