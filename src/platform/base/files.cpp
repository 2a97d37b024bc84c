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
