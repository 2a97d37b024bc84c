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

std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("SQUISH_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "assets" / "levels", ec)) return dir / "assets";
        }
    }
    return std::filesystem::path(SQUISH_SOURCE_DIR) / "assets";
}

std::filesystem::path AssetPath(std::string_view relative) { return AssetsDir() / std::string(relative); }

}  // namespace sq
