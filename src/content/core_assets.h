// The assets without which the game cannot show a playable screen: checked once at start-up, so a broken
// install is an error naming what is missing rather than a blank window.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sq {

const std::vector<std::string>& CoreAssets();  // relative to the assets folder

// The core assets missing from dir, in CoreAssets() order.
std::vector<std::string> MissingCoreAssets(const std::filesystem::path& dir);

// Finds the assets and checks them; on failure logs an error saying what was looked for or what is missing
// and returns false.
bool CheckAssetsForStart();

}  // namespace sq
