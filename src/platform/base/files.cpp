// File helpers.
#include "platform/base/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sq {

std::string FileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error, size_t maxBytes) {
    auto fail = [&](const std::string& what) -> std::optional<std::string> {
        if (error) *error = path.string() + ": " + what;
        return std::nullopt;
    };
    // Non-blocking, so that a named pipe with no writer can't hold the caller; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int why = errno;
        ::close(fd);
        return fail(std::strerror(why));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        const std::string kind = FileKindName(st.st_mode);
        return fail(kind == "not a regular file" ? kind : "is " + kind + ", not a file");
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("too large (" + std::to_string(st.st_size) + " bytes; at most " + std::to_string(maxBytes) +
                    " are read)");
    }
    std::string out;
    out.resize(size_t(st.st_size));
    size_t done = 0;
    // A file that grows while it is read is cut at the limit rather than followed.
    for (;;) {
        if (done == out.size()) {
            if (out.size() >= maxBytes + 1) break;
            out.resize(std::min(maxBytes + 1, out.size() + 65536));
        }
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int why = errno;
            ::close(fd);
            return fail(std::string("read failed: ") + std::strerror(why));
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (done > maxBytes) return fail("too large (more than " + std::to_string(maxBytes) + " bytes)");
    out.resize(done);
    out.shrink_to_fit();  // the probe for a growing file left up to 64 KiB spare, kept as long as the text is
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error) {
    // Messages name the file the caller asked for, not the temporary beside it.
    auto fail = [&](const std::string& what) {
        if (error) *error = path.string() + ": " + what;
        return false;
    };
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::string("could not be written: ") + std::strerror(errno));
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int why = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return fail(std::string("could not be written: ") + std::strerror(why));
        }
        done += size_t(n);
    }
    // On disk before it takes the old file's place, and the rename on disk before it counts as done.
    if (::fsync(fd) != 0) {
        const int why = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(std::string("could not be written to disk: ") + std::strerror(why));
    }
    ::close(fd);
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        ::unlink(tmp.c_str());
        return fail("could not be replaced: " + ec.message());
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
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
