// The installed rewarded-video provider.
#include "services/rewarded_video_provider.h"

namespace sq {
namespace {
// Holds one process-wide pointer to the installed provider; setting a new one hands back the old,
// so a caller can restore it.
RewardedVideoProvider* g_provider = nullptr;
}

RewardedVideoProvider* RewardedVideoProvider::Current() { return g_provider; }

RewardedVideoProvider* RewardedVideoProvider::SetCurrent(RewardedVideoProvider* provider) {
    RewardedVideoProvider* previous = g_provider;
    g_provider = provider;
    return previous;
}

}  // namespace sq
