// Data folder lookup.
#include "platform/store/data_dir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace sq {

std::filesystem::path DefaultDataDir() {
    // Relative XDG paths are invalid by the base-directory rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "squish";
    }
    std::filesystem::path home;
    if (const char* env = std::getenv("HOME"); env && env[0]) {
        home = env;
    } else {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) return {};
    return home / ".local" / "share" / "squish";
}

std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir) { return dataDir / "prefs.db"; }

}  // namespace sq
