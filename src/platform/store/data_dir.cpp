// Data folder lookup.
#include "platform/store/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sq {

// Finds the per-user data folder, makes it usable and keeps a second process out of it.
// PrepareDataDir has to succeed before DataDirLock::Acquire, which creates the lock file but not
// the folder around it. When no home is found the path is empty, and PrepareDataDir turns that
// into an error.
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
        // A return of 0 with found still null means the user has no entry. The strings in entry
        // point into buffer, so home takes its copy before buffer goes away.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) return {};
    return home / ".local" / "share" / "squish";
}

std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir) { return dataDir / "prefs.db"; }

bool PrepareDataDir(const std::filesystem::path& dataDir, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    if (dataDir.empty()) return fail("the data folder name is empty");
    std::error_code ec;
    // symlink_status looks at the link itself. The later status call follows it, so a dangling
    // link would pass for a missing folder and get a misleading error from the creation step.
    const auto link = std::filesystem::symlink_status(dataDir, ec);
    if (link.type() == std::filesystem::file_type::symlink && !std::filesystem::exists(dataDir, ec))
        return fail(dataDir.string() + ": is a link to " + std::filesystem::read_symlink(dataDir, ec).string() +
                    ", which does not exist");
    const auto st = std::filesystem::status(dataDir, ec);
    if (st.type() == std::filesystem::file_type::not_found) {
        std::filesystem::create_directories(dataDir, ec);
        if (ec) return fail(dataDir.string() + ": could not be made: " + ec.message());
        return true;
    }
    if (st.type() != std::filesystem::file_type::directory)
        return fail(dataDir.string() + ": is not a folder");
    // Adding files to a folder takes both write and search permission.
    if (::access(dataDir.c_str(), W_OK | X_OK) != 0)
        return fail(dataDir.string() + ": can't be written: " + std::strerror(errno));
    return true;
}

std::unique_ptr<DataDirLock> DataDirLock::Acquire(const std::filesystem::path& dataDir, std::string* error) {
#ifdef __EMSCRIPTEN__
    // One page owns its storage; there is no second process to keep out.
    (void)dataDir;
    (void)error;
    return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
#endif
    const std::filesystem::path file = dataDir / kFileName;
    // The lock belongs to the open file, so a descriptor inherited by a started program would keep
    // it held; O_CLOEXEC prevents that.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = file.string() + ": could not be opened to lock the data folder: " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since the read and close below may change errno.
        const int why = errno;
        std::string holder;
        char buf[32] = {};
        // One byte less than the zeroed buffer is read, so the text stays NUL-terminated. "1234\n"
        // gives "1234"; an empty file leaves holder empty and the message goes without a number.
        if (::pread(fd, buf, sizeof buf - 1, 0) > 0) holder = std::string(buf).substr(0, std::string(buf).find('\n'));
        ::close(fd);
        if (error) {
            if (why == EWOULDBLOCK)
                *error = dataDir.string() + " is in use by another Squish" +
                         (holder.empty() ? std::string() : " (process " + holder + ")") +
                         "; close it first, or give this one another folder with --data-dir";
            else
                *error = file.string() + ": could not be locked: " + std::strerror(why);
        }
        return nullptr;
    }
    // Who holds it, for the message another instance prints.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Touched only once the lock is held, so a failed attempt leaves the holder's number readable.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The number is only a courtesy; the lock holds without it.
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

// Closing the descriptor releases the lock, while the file stays for the next run. The browser's
// -1 has nothing to close.
DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace sq
