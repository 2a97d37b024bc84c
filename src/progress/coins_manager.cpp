// Coins: balance, announcements and the balance labels.
#include "progress/coins_manager.h"

#include <limits>

#include "audio/sfx.h"
#include "core/managers/game_events.h"
#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace sq {

int32_t CoinsManager::StoredBalance() { return PreferenceStore::Current().GetInt(COINS_KEY, DEFAULT_COINS); }

void CoinsManager::SetCoins(int32_t coins) {
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(COINS_KEY, coins);
    store.Flush();
}

void CoinsManager::Announce(int32_t coins) {
    if (GameEvents* events = GameEvents::Instance()) events->onCoinsChanged.Raise(coins);
}

void CoinsManager::AddCoins(int32_t coins) {
    int64_t next = int64_t(Coins()) + coins;
    if (next > std::numeric_limits<int32_t>::max()) next = std::numeric_limits<int32_t>::max();
    if (next < 0) next = 0;
    SetCoins(int32_t(next));
    Announce(int32_t(next));
}

bool CoinsManager::RemoveCoins(int32_t coins) {
    const int32_t balance = Coins();
    if (coins < 0 || coins > balance) {
        Log::Error(Log::Format("Can't spend {0} coins with a balance of {1}",
                               {std::to_string(coins), std::to_string(balance)}));
        return false;
    }
    const int32_t next = balance - coins;
    SetCoins(next);
    Announce(next);
    Sfx::Play(SfxID::CoinsRemoved);
    return true;
}

void CoinsManager::OnLevelStarted(int32_t) { Announce(Coins()); }

void CoinsManager::OnActivated() {
    if (GameEvents* events = GameEvents::Instance()) events->onLevelStarted.Add(this, &CoinsManager::OnLevelStarted);
}

void CoinsManager::OnDeactivated() {
    if (GameEvents::Spawned()) GameEvents::Instance()->onLevelStarted.Remove(this, &CoinsManager::OnLevelStarted);
}

void CoinsText::Draw() {
    if (textCoins) textCoins(Log::Format(format, {std::to_string(value)}));
}

void CoinsText::SetValue(int32_t newValue) {
    value = newValue;
    Draw();
}

void CoinsText::OnActivated() {
    if (autoSetOnEnable) Draw();
}

void Coins::OnActivated() {
    SetValue(CoinsManager::StoredBalance());
    if (GameEvents* events = GameEvents::Instance()) events->onCoinsChanged.Add(this, &Coins::OnCoinsChanged);
}

void Coins::OnDeactivated() {
    if (GameEvents::Spawned()) GameEvents::Instance()->onCoinsChanged.Remove(this, &Coins::OnCoinsChanged);
}

void Coins::OnCoinsChanged(int32_t) { SetValue(CoinsManager::StoredBalance()); }

}  // namespace sq
