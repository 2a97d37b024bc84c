// Rewarded videos: showing, the provider's events, analytics and the callers' callbacks.
#include "services/ad_manager.h"

#include "platform/base/log.h"
#include "services/analytics_manager.h"
#include "services/service_settings.h"

namespace sq {

void AdManager::OnManagerCreated() {
    if (!provider) provider = RewardedVideoProvider::Current();
    if (MEDIATION_APP_KEY.empty()) MEDIATION_APP_KEY = ServiceSettings::MediationAppKey();
    if (provider) provider->Init(MEDIATION_APP_KEY);
}

void AdManager::BeforeFirstFrame() { StartTask(LoadAds()); }

FrameTask AdManager::LoadAds() {
    co_await WaitRealSeconds(1.0);
    if (!provider || _detachedForGood || _attached) co_return;
    provider->onRewarded.Add(this, &AdManager::OnRVAdRewarded);
    provider->onShowFailed.Add(this, &AdManager::OnRVAdShowFailed);
    provider->onClosed.Add(this, &AdManager::OnRVAdClosedEvent);
    provider->onEnded.Add(this, &AdManager::OnRVAdEnded);
    _attached = true;
}

void AdManager::OnDeactivated() {
    engine().onApplicationPause.Remove(this, &AdManager::OnApplicationPause);
    _detachedForGood = true;
    Detach();
}

void AdManager::Detach() {
    if (!_attached || !provider) return;
    provider->onRewarded.Remove(this, &AdManager::OnRVAdRewarded);
    provider->onShowFailed.Remove(this, &AdManager::OnRVAdShowFailed);
    provider->onClosed.Remove(this, &AdManager::OnRVAdClosedEvent);
    provider->onEnded.Remove(this, &AdManager::OnRVAdEnded);
    _attached = false;
}

void AdManager::OnActivated() { engine().onApplicationPause.Add(this, &AdManager::OnApplicationPause); }

void AdManager::OnApplicationPause(bool paused) {
    if (provider) provider->OnPause(paused);
}

void AdManager::ShowRewardedAd(Action onRewarded, Action onNotRewarded) {
    if (ServiceSettings::RunsInEditor()) {
        if (onRewarded) onRewarded();
        return;
    }
    // Without attached handlers the outcome would reach nobody, and a second video would take the first
    // one's callbacks: both would lose a reward, so they count as "no video".
    if (provider && _attached && !_showing && provider->IsAvailable()) {
        // Stored before showing, in case the provider reports at once.
        _onRVRewarded = std::move(onRewarded);
        _onRVNotRewarded = std::move(onNotRewarded);
        _rewardPaid = false;
        _notRewardedRun = false;
        _showing = true;
        provider->Show();
        return;
    }
    Log::Info("Reawrd video not available");
    if (onNotRewarded) onNotRewarded();
}

void AdManager::OnRVAdRewarded(RewardedVideoPlacement) {
    Log::Info("RVAdRewardedEvent");
    AnalyticsManager::SendEvent("rv_rewarded");
    if (_rewardPaid) return;  // a repeated report, or no show waiting
    _rewardPaid = true;
    if (_onRVRewarded) _onRVRewarded();
}

void AdManager::OnRVAdClosedEvent() {
    Log::Info("OnRVAdClosedEvent");
    AnalyticsManager::SendEvent("rv_closed");
    _showing = false;
    if (_notRewardedRun) return;
    _notRewardedRun = true;
    if (_onRVNotRewarded) _onRVNotRewarded();
}

void AdManager::OnRVAdShowFailed(RewardedVideoError error) {
    const std::string code = std::to_string(error.code);
    Log::Info("Error: " + error.description + ", Error Code: " + code + ", Code: " + code);
    AnalyticsManager::SendEvent("rv_show_failed", "reason", error.description);
    _showing = false;
    _rewardPaid = true;  // nothing was shown, so nothing can be earned by this show any more
    if (_notRewardedRun) return;
    _notRewardedRun = true;
    if (_onRVNotRewarded) _onRVNotRewarded();
}

void AdManager::OnRVAdEnded() { Log::Info("OnRVAdEnded"); }

}  // namespace sq
