// The level-completed screen's coin amount label with its show: after a pause up to ten coins fly from the
// label's coin icon to a target along random arcs, the coin sound plays, and a second label is set to the
// balance the player will have once the reward is credited. It never changes the balance itself.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/base/math.h"
#include "progress/coins_manager.h"

namespace sq {

// How the show reads and moves its elements. The screens supply the UI's version (canvas positions, an
// image with the coin's sprite); unset hooks use the scene objects' own world positions and bare objects.
struct CoinShowHooks {
    std::function<Vec3(SceneObject& element)> worldPosition;
    std::function<void(SceneObject& element, Vec3 world)> setWorldPosition;
    // Gives a new flying coin its UI element and an image showing the coin icon's sprite.
    std::function<void(SceneObject& coinIcon, SceneObject& flying)> dressCoin;
};

class YouGotAnimation : public CoinsText {
public:
    static constexpr int32_t MAX_COINS = 10;
    static constexpr float START_DELAY = 1.0f;  // seconds of scaled time
    static constexpr float FLIGHT_TIME = 0.5f;
    static constexpr float END_PAUSE = 1.0f;
    static constexpr const char* COIN_NAME = "coin";

    // Designer-set.
    Handle<SceneObject> coin;    // the coin icon next to the amount
    Handle<SceneObject> target;  // where the coins end
    Handle<CoinsText> coinsTextOther;  // receives the prospective balance
    CoinShowHooks hooks;

    void SetValue(int32_t newValue) override;
    void OnActivated() override;  // starts the show when autoSetOnEnable (the base only redraws)

    // SetValue, then the show; returns its handle. The balance label is set to the stored balance plus
    // stillToCredit: the amount shown less any part of it already paid (all of it when not given).
    TaskHandle StartAnimation(int32_t newValue);
    TaskHandle StartAnimation(int32_t newValue, int32_t stillToCredit);

    FrameTask AnimateCo();
    FrameTask MoveFromToCo(Handle<SceneObject> element, Vec3 from, Vec3 to, float t);
    FrameTask MoveFromToAndDestroyCo(Handle<SceneObject> element, Vec3 from, Vec3 to, float t);

    // The balance plus an amount, as AddCoins will store it (held within 0 and the 32-bit limit).
    static int32_t ProspectiveBalance(int32_t amount);

private:
    Vec3 WorldPosition(SceneObject& o) const;
    void SetWorldPosition(SceneObject& o, Vec3 p) const;
    void LaunchCoins(int32_t n);
    int32_t toCredit_ = 10;  // what the show adds to the stored balance for the balance label
};

}  // namespace sq
