// Scratch space and run length for the fault tests: a temporary folder removed with its contents, a temporary
// name of this process's own, and whether the long run (SQUISH_LONG=1) was asked for.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace sq::testing {

inline bool LongMode() {
    const char* v = std::getenv("SQUISH_LONG");
    return v && *v && std::string(v) != "0";
}

// Several checkouts run their tests on one machine at once: a fixed name in the temp folder would be shared.
inline std::filesystem::path ProcessTempPath(const std::string& stem, const std::string& extension = "") {
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + extension);
}

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const char* prefix = "squish-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace sq::testing
