// Opening an address (a web page, the app's store page) in the platform's browser or store.
#pragma once
#include <string>
#include <vector>

namespace sq {

// The app's package identifier, as the store knows it. A setting: content may replace it at start-up.
inline constexpr const char* kDefaultPackageIdentifier = "com.squish.jellypush";
std::string& AppPackageIdentifier();

class OpenAddressService {
public:
    virtual ~OpenAddressService() = default;
    // Hands the address to the platform; false when it could not even be handed over ("unsupported").
    virtual bool Open(const std::string& address) = 0;

    // The service in use: the desktop one unless content or a test set another (null restores the default).
    static OpenAddressService& Current();
    static void SetCurrent(OpenAddressService* service);
};

// The desktop: runs `xdg-open ADDRESS` directly (no shell, the address is one argument, never parsed).
class DesktopOpenAddress : public OpenAddressService {
public:
    explicit DesktopOpenAddress(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~DesktopOpenAddress() override;
    bool Open(const std::string& address) override;
    // Waits for every started opener to exit (tests); reaps finished ones otherwise.
    void WaitForAll();

private:
    void Reap(bool wait);
    std::string program_;
    std::vector<int> children_;
};

// The browser: a new tab, which the address cannot reach back from (noopener).
class BrowserOpenAddress : public OpenAddressService {
public:
    bool Open(const std::string& address) override;
};

// Records the addresses instead of opening them (tests, headless runs).
class RecordingOpenAddress : public OpenAddressService {
public:
    bool Open(const std::string& address) override {
        opened.push_back(address);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

}  // namespace sq
