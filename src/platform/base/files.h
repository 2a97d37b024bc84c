// Small file helpers that report failures instead of throwing.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sq {

// Reads a whole file; on failure returns nothing and sets error to "PATH: reason".
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes a whole file through a temporary and a rename, so a crash never leaves half a file.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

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
