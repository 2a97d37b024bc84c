// Where the game keeps its data: the preference database and anything else written per user.
#pragma once
#include <filesystem>

namespace sq {

// $XDG_DATA_HOME/squish when that is an absolute path, else ~/.local/share/squish ($HOME, then the password
// database). Empty when no home folder can be found.
std::filesystem::path DefaultDataDir();

// The preference database inside a data folder.
std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir);

}  // namespace sq
