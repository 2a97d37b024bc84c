// Small file helpers that report failures instead of throwing.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace sq {

// Reads a whole file; on failure returns nothing and sets error to "PATH: reason".
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes a whole file through a temporary and a rename, so a crash never leaves half a file.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// The folder that holds assets/: SQUISH_ASSETS if set, else next to the executable, else the source tree.
std::filesystem::path AssetsDir();
std::filesystem::path AssetPath(std::string_view relative);

}  // namespace sq
