// The opener in use.
#include "platform/device/open_address.h"

namespace sq {
namespace {
// Keeps one replaceable opener for the program: Current returns the service last set, or a
// platform default built on first use.
OpenAddressService* g_service = nullptr;
}

std::string& AppPackageIdentifier() {
    static std::string id = kDefaultPackageIdentifier;
    return id;
}

OpenAddressService& OpenAddressService::Current() {
#ifdef __EMSCRIPTEN__
    static BrowserOpenAddress platform;
#else
    static DesktopOpenAddress platform;
#endif
    return g_service ? *g_service : platform;
}

// The pointer is not owned, so a service must outlive its use here.
void OpenAddressService::SetCurrent(OpenAddressService* service) { g_service = service; }

}  // namespace sq
