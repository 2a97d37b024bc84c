// F12 screenshots land in the pictures folder the desktop names, as its file manager shows it.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/device/app_host.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

TEST(PicturesFolder, FollowsTheDesktopsUserDirs) {
    const fs::path home = fs::temp_directory_path() / ("squish-home-" + std::to_string(getpid()));
    struct Case {
        const char* what;
        const char* userDirs;  // the contents of user-dirs.dirs, or null for none
        bool ownConfigHome;    // user-dirs.dirs under XDG_CONFIG_HOME instead of ~/.config
        const char* env;       // XDG_PICTURES_DIR
        std::string expected;  // relative to home unless absolute
    };
    const Case cases[] = {
        {"a translated folder", "# written by the user-dirs tools\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false,
         nullptr, "Bilder"},
        {"an absolute folder", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n", false, nullptr,
         "/srv/pics"},
        {"under XDG_CONFIG_HOME", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", true, nullptr, "Fotos"},
        {"the environment first", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, "/env/pics", "/env/pics"},
        {"no setting", nullptr, false, nullptr, "Pictures"},
        {"a line it cannot read", "XDG_PICTURES_DIR=relative\n", false, nullptr, "Pictures"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        const fs::path config = c.ownConfigHome ? home / "cfg" : home / ".config";
        fs::create_directories(config);
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs;
        const fs::path got = PicturesFolder(home.c_str(), c.ownConfigHome ? config.c_str() : nullptr, c.env);
        const fs::path want = c.expected[0] == '/' ? fs::path(c.expected) : home / c.expected;
        EXPECT_EQ(got, want) << c.what;
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace sq
