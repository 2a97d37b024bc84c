// Keys, identifiers and switches of the ad and analytics services. They are preference-store entries (a
// developer or a build script can set them) with the designer's defaults; keys are never written to the log.
#pragma once
#include <string>

namespace sq {

namespace ServiceSettings {

inline constexpr const char* MEDIATION_APP_KEY_ENTRY = "_mediationAppKey";
inline constexpr const char* ATTRIBUTION_DEV_KEY_ENTRY = "_attributionDevKey";
inline constexpr const char* REWARDED_VIDEOS_ENTRY = "_rewardedVideos";  // 1 on (default), 0 off
inline constexpr const char* EDITOR_MODE_ENTRY = "_servicesEditorMode";   // 1 on, 0 off (default)
inline constexpr const char* PACKAGE_IDENTIFIER = "org.squish.squish";

// The app key handed to the ad mediation service; empty by default.
std::string MediationAppKey();
// The attribution service's dev key; empty by default, which keeps level reports away from that service.
std::string AttributionDevKey();

// Whether rewarded videos may play: the stored switch, unless the command line turned them off.
bool RewardedVideosEnabled();
void SetRewardedVideosForcedOff(bool off);  // --no-ads

// The app's package identifier, as the store page and the attribution service know it.
std::string PackageIdentifier();

// The development stand-in for the services: videos grant at once, analytics only log. A store setting, off by
// default, so a developer can switch it on for a data folder.
bool RunsInEditor();

}  // namespace ServiceSettings

}  // namespace sq
