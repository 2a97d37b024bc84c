// Service settings read from the current preference store.
#include "services/service_settings.h"

#include "platform/store/preference_store.h"

namespace sq::ServiceSettings {
namespace {
// Looks stored settings up in the current preference store on each call and keeps no copy; this
// process-wide flag lives in memory only, so it leaves the stored switch untouched.
bool g_forcedOff = false;
}  // namespace

std::string MediationAppKey() { return PreferenceStore::Current().GetString(MEDIATION_APP_KEY_ENTRY, ""); }
std::string AttributionDevKey() { return PreferenceStore::Current().GetString(ATTRIBUTION_DEV_KEY_ENTRY, ""); }

bool RewardedVideosEnabled() {
    // Forced off wins over a stored 1; a missing entry counts as on.
    return !g_forcedOff && PreferenceStore::Current().GetInt(REWARDED_VIDEOS_ENTRY, 1) != 0;
}
void SetRewardedVideosForcedOff(bool off) { g_forcedOff = off; }

std::string PackageIdentifier() { return PACKAGE_IDENTIFIER; }

bool RunsInEditor() { return PreferenceStore::Current().GetInt(EDITOR_MODE_ENTRY, 0) != 0; }

}  // namespace sq::ServiceSettings
