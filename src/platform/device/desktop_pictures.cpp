// Where the desktop's F12 screenshots go: the player's pictures folder, as the desktop names it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/device/app_host.h"

namespace sq {

std::filesystem::path PicturesFolder(const char* home, const char* configHome, const char* picturesEnv) {
    namespace fs = std::filesystem;
    if (picturesEnv && *picturesEnv) return picturesEnv;
    const fs::path homeDir = home && *home ? fs::path(home) : fs::current_path();
    // The desktop's own setting, as the user-dirs tools write it: XDG_PICTURES_DIR="$HOME/Bilder".
    const fs::path config = configHome && *configHome ? fs::path(configHome) : homeDir / ".config";
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    while (dirs && std::getline(dirs, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The size check makes sure the closing quote is not the key's own opening quote; without
        // it the length taken below would wrap around on a line that is just the key.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home /home/ada, "$HOME/Bilder" becomes /home/ada/Bilder; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) value = homeDir.string() + value.substr(5);
        // An empty or relative value is passed over and reading goes on, ending in the Pictures
        // fallback if no absolute path turns up.
        if (!value.empty() && value[0] == '/') return fs::path(value).lexically_normal();
    }
    return homeDir / "Pictures";
}

std::string NextScreenshotPath() {
    namespace fs = std::filesystem;
    fs::path dir = PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_PICTURES_DIR"));
    dir /= "Squish";
    std::error_code ec;
    // With ec a failure does not throw; a path is still returned, and the trouble shows when the
    // picture is written.
    fs::create_directories(dir, ec);
    for (int i = 1; i < 100000; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "squish-%04d.png", i);
        fs::path candidate = dir / name;
        // The lowest free number wins, so gaps are refilled: with 0001 and 0003 present, 0002
        // comes next. Nothing is reserved, so a second call before the file is written returns the
        // same name.
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return (dir / "squish-overflow.png").string();
}

}  // namespace sq
