// Coins: balance, announcements and the balance labels.
#include "progress/coins_manager.h"

#include "audio/sfx.h"
#include "core/managers/game_events.h"
#include "platform/base/log.h"
#include "progress/economy.h"

namespace sq {

int32_t CoinsManager::StoredBalance() { return Economy::Balance(); }

void CoinsManager::SetCoins(int32_t coins) { Economy::SetBalance(coins); }

void CoinsManager::Announce(int32_t coins) {
    if (GameEvents* events = GameEvents::Instance()) events->onCoinsChanged.Raise(coins);
}

// Economy announces only when the event hub is already spawned, so the hub is fetched before the
// balance changes.
void CoinsManager::AddCoins(int32_t coins) {
    GameEvents::Instance();  // the hub hears the change even when this is the first thing to need it
    Economy::Earn(coins);
}

bool CoinsManager::RemoveCoins(int32_t coins) {
    GameEvents::Instance();
    if (!Economy::Spend(coins)) return false;
    Sfx::Play(SfxID::CoinsRemoved);
    return true;
}

// The balance has not changed here; it is raised again for labels to redraw, whichever level
// started.
void CoinsManager::OnLevelStarted(int32_t) { Announce(Coins()); }

void CoinsManager::OnActivated() {
    if (GameEvents* events = GameEvents::Instance()) events->onLevelStarted.Add(this, &CoinsManager::OnLevelStarted);
}

void CoinsManager::OnDeactivated() {
    // The hub may already be gone during teardown, so it is asked for only while it is spawned.
    if (GameEvents::Spawned()) GameEvents::Instance()->onLevelStarted.Remove(this, &CoinsManager::OnLevelStarted);
}

void CoinsText::Draw() {
    if (textCoins) textCoins(Log::Format(format, {std::to_string(value)}));
}

// The value is kept even when no sink is set, so a later Draw shows the latest number.
void CoinsText::SetValue(int32_t newValue) {
    value = newValue;
    Draw();
}

void CoinsText::OnActivated() {
    if (autoSetOnEnable) Draw();
}

// The base version is not called, so autoSetOnEnable has no effect on this label. The balance is
// shown before listening starts, as no announcement may come for a while.
void Coins::OnActivated() {
    SetValue(CoinsManager::StoredBalance());
    if (GameEvents* events = GameEvents::Instance()) events->onCoinsChanged.Add(this, &Coins::OnCoinsChanged);
}

void Coins::OnDeactivated() {
    if (GameEvents::Spawned()) GameEvents::Instance()->onCoinsChanged.Remove(this, &Coins::OnCoinsChanged);
}

void Coins::OnCoinsChanged(int32_t) { SetValue(CoinsManager::StoredBalance()); }

}  // namespace sq
