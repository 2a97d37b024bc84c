// File helpers.
#include "platform/base/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sq {

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = path.string() + ": read failed";
        return std::nullopt;
    }
    return ss.str();
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(data.data(), std::streamsize(data.size())) || !out.flush()) {
            if (error) *error = tmp.string() + ": " + std::strerror(errno);
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        if (error) *error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

namespace {

// A folder counts as the game's assets when it holds the level set, the one file every start needs.
bool HoldsAssets(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "levels" / "levels.json", ec);
}

}  // namespace

AssetSearch FindAssets() {
    namespace fs = std::filesystem;
    AssetSearch search;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path exeDir = ec ? fs::path() : exe.parent_path();
    auto consider = [&](const fs::path& dir, const char* what) {
        if (HoldsAssets(dir)) {
            search.found = dir;
            return true;
        }
        search.tried.push_back(dir.string() + " (" + what + ": no levels/levels.json)");
        return false;
    };
    if (!exeDir.empty() && consider((exeDir / ".." / "share" / "squish").lexically_normal(), "installed layout"))
        return search;
    // Taken as given once set: a test or a packager may point it at a partial folder on purpose.
    if (const char* env = std::getenv("SQUISH_ASSETS"); env && *env) {
        search.found = fs::path(env);
        return search;
    }
    search.tried.push_back("SQUISH_ASSETS (not set)");
    // The source tree: a folder above the executable (a build folder inside the tree), or the tree this was
    // built from when the executable is still in its build folder.
    for (fs::path dir = exeDir; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (HoldsAssets(dir / "assets")) {
            search.found = dir / "assets";
            return search;
        }
    const fs::path tree = fs::path(SQUISH_SOURCE_DIR) / "assets";
    if (!exeDir.empty() && fs::equivalent(exeDir, fs::path(SQUISH_BINARY_DIR), ec) && HoldsAssets(tree)) {
        search.found = tree;
        return search;
    }
    search.tried.push_back("the source tree (no assets/ in a folder above " +
                           (exeDir.empty() ? std::string("the executable") : exeDir.string()) + ")");
    return search;
}

std::filesystem::path AssetsDir() {
    AssetSearch search = FindAssets();
    return search.found ? *search.found : std::filesystem::path(SQUISH_SOURCE_DIR) / "assets";
}

std::filesystem::path AssetPath(std::string_view relative) { return AssetsDir() / std::string(relative); }

}  // namespace sq
