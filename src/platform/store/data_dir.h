// Where the game keeps its data: the preference database and anything else written per user.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace sq {

// $XDG_DATA_HOME/squish when that is an absolute path, else ~/.local/share/squish ($HOME, then the password
// database). Empty when no home folder can be found.
std::filesystem::path DefaultDataDir();

// The preference database inside a data folder.
std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir);

// One game per data folder: an advisory lock on "squish.lock" in the folder, held while this object lives and
// let go by the system when the process dies, so a killed game never leaves the folder locked. The level tool
// takes the same lock before writing into a data folder. A host without processes to exclude (the browser)
// has a lock that always succeeds.
class DataDirLock {
public:
    static constexpr const char* kFileName = "squish.lock";
    // Null, with error set ("FOLDER is in use by another Squish (process N)" or why it could not be locked),
    // when the folder is held by someone else or cannot be locked.
    static std::unique_ptr<DataDirLock> Acquire(const std::filesystem::path& dataDir, std::string* error);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Makes a data folder usable: creates it (and its parents) when missing. False, with error naming the folder
// and what is wrong (empty name, a file in the way, a dangling link, no permission), when it can't be used.
bool PrepareDataDir(const std::filesystem::path& dataDir, std::string* error);

}  // namespace sq
