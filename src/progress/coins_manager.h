// Coins: the balance in the preference store ("_coins", 10 when absent), written through and flushed on every
// change and announced on the event hub, all by the economy (progress/economy.h); CoinsText shows a number
// through a format, Coins shows the balance.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/managers/singleton_component.h"
#include "progress/economy.h"

namespace sq {

class CoinsManager : public SingletonComponent<CoinsManager> {
public:
    static constexpr const char* kTypeName = "CoinsManager";
    static constexpr const char* COINS_KEY = Economy::COINS_KEY;
    static constexpr int32_t DEFAULT_COINS = Economy::DEFAULT_COINS;

    // Designer tuning.
    int32_t rewardCoinsForFailed = 0;  // shown on the level-failed screen
    int32_t rewardWatchAdd = 0;        // paid by the skins screen's coin video
    int32_t priceUnlockRandom = 0;     // price of a random skin

    // The stored balance; nothing is cached, so every label and manager sees the same value.
    static int32_t StoredBalance();

    int32_t Coins() const { return StoredBalance(); }
    void SetCoins(int32_t coins);  // writes and flushes; announces nothing

    // Adds (saturating at the 32-bit limit, never below 0), stores with a flush, announces the new balance.
    void AddCoins(int32_t coins);
    // Spends coins when the balance covers them: stores with a flush, announces, plays the coins-removed sound.
    // A negative amount or one larger than the balance changes nothing and returns false.
    bool RemoveCoins(int32_t coins);

    // onLevelStarted listener: re-announces the balance so every label refreshes.
    void OnLevelStarted(int32_t levelIndex);

    void OnActivated() override;
    void OnDeactivated() override;

private:
    static void Announce(int32_t coins);
};

// Receives a label's text; the UI wraps its text widget in one. Empty: nothing is drawn.
using TextSink = std::function<void(const std::string&)>;

// A number label: "{0}" in format becomes the value in plain decimal digits.
class CoinsText : public Behaviour {
public:
    TextSink textCoins;
    std::string format = "{0}";
    int32_t value = 10;
    bool autoSetOnEnable = false;

    virtual void SetValue(int32_t newValue);
    void OnActivated() override;  // redraws from value when autoSetOnEnable

protected:
    void Draw();
};

// The label bound to the balance: current when activated and after every announcement while active.
class Coins : public CoinsText {
public:
    void OnActivated() override;
    void OnDeactivated() override;
    void OnCoinsChanged(int32_t coins);  // the argument is ignored: the store is read again
};

}  // namespace sq
