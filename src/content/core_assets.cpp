/*
 * Lists the files a playable start needs and looks for them on disk. CheckAssetsForStart() finds
 * the assets folder and hands it to MissingCoreAssets(), which goes through the CoreAssets() list;
 * either failure becomes one logged error. RunGame then returns 1 before it makes the session.
 */
#include "content/core_assets.h"

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"

namespace sq {

// Built on the first call and kept, so the reference stays good. Each shader name adds two paths,
// its .vert and its .frag.
const std::vector<std::string>& CoreAssets() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l{"levels/levels.json", "skins/skins.json", UISystem::kDefaultFont,
                                   "atlas/tile_faces.png"};
        for (const char* shader : {"jelly", "tile_top", "tile_body", "shadow", "background", "ui"}) {
            l.push_back(std::string("shaders/") + shader + ".vert");
            l.push_back(std::string("shaders/") + shader + ".frag");
        }
        for (const char* sprite : {UIBuild::kRounded, UIBuild::kButton, UIBuild::kShadow, UIBuild::kCircle,
                                   UIBuild::kIconClose, UIBuild::kIconCheck})
            l.push_back(sprite);
        return l;
    }();
    return list;
}

std::vector<std::string> MissingCoreAssets(const std::filesystem::path& dir) {
    std::vector<std::string> missing;
    // Keeps is_regular_file from throwing: a path that cannot be examined counts as missing, as
    // does a folder in a file's place.
    std::error_code ec;
    for (const std::string& relative : CoreAssets())
        if (!std::filesystem::is_regular_file(dir / relative, ec)) missing.push_back(relative);
    return missing;
}

bool CheckAssetsForStart() {
    const AssetSearch search = FindAssets();
    if (!search.found) {
        std::string line = "cannot find the game's assets; looked in:";
        for (const std::string& place : search.tried) line += "\n  " + place;
        Log::Error(line);
        return false;
    }
    const std::vector<std::string> missing = MissingCoreAssets(*search.found);
    if (!missing.empty()) {
        std::string line = search.found->string() + ": the game's assets are incomplete; missing:";
        for (const std::string& m : missing) line += "\n  " + m;
        Log::Error(line);
        return false;
    }
    Log::Info("Assets: " + search.found->string());
    return true;
}

}  // namespace sq
