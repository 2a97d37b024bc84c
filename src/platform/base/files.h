// Small file helpers that report failures instead of throwing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sq {

// Files the game reads are at most this large unless the caller says otherwise.
inline constexpr size_t kMaxReadBytes = size_t(64) << 20;

// Reads a whole regular file of at most maxBytes; on failure returns nothing and sets error to "PATH: reason".
// A folder, a named pipe or a device is refused at once (never waited on), and so is a larger file, before
// anything is read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr,
                                        size_t maxBytes = kMaxReadBytes);

// Writes a whole file through a temporary and a rename, so a crash never leaves half a file; the file and its
// folder are synced to disk before this returns true. Errors name path, not the temporary.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// The checksum and key of the files the game keeps for itself (64-bit FNV-1a), chained from h.
inline constexpr uint64_t kChecksumStart = 14695981039346656037ull;
inline uint64_t Checksum(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Where the game's assets are, in this order: the installed layout (../share/squish beside the executable), the
// SQUISH_ASSETS folder when set, then the source tree when the executable is in it or in its build folder.
struct AssetSearch {
    std::optional<std::filesystem::path> found;
    std::vector<std::string> tried;  // each place looked at, with why it did not count, for the error message
};
AssetSearch FindAssets();

// The folder FindAssets found, or the source tree's when it found none (then nothing loads, and the game's
// start-up has already said so).
std::filesystem::path AssetsDir();
std::filesystem::path AssetPath(std::string_view relative);

}  // namespace sq
