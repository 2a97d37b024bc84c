// Skin records and their loader: titles, colours and the names of the object templates a skin builds from.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/skin_type.h"
#include "platform/base/math.h"

namespace sq {

// Tile materials: the top's foreground and background tint, the body colour of even and odd columns.
struct TileSkinColors {
    Rgba foreground{1, 1, 1, 1};
    Rgba background{1, 1, 1, 1};
    Rgba body{1, 1, 1, 1};
    Rgba body2{1, 1, 1, 1};
    bool operator==(const TileSkinColors&) const = default;
};

struct JellySkinColors {
    Rgba player{1, 1, 1, 1};
    Rgba obstacle{1, 1, 1, 1};
    Rgba fresnel{1, 1, 1, 1};
    bool operator==(const JellySkinColors&) const = default;
};

// The board backdrop: a vertical gradient behind the board (the camera clears to backgroundColor).
struct BoardSkinColors {
    Rgba gradientTop{1, 1, 1, 1};
    Rgba gradientBottom{1, 1, 1, 1};
    bool operator==(const BoardSkinColors&) const = default;
};

struct Skin {
    std::string title;
    SkinType type = SkinType::Tiles;
    Rgba backgroundColor{1, 1, 1, 1};  // camera background and the background quad
    Rgba lightColor{1, 1, 1, 1};       // ambient light
    // Object template names; the board code registers templates under these names.
    std::string playerTemplate;
    std::string obstacleTemplate;
    std::string tileTemplate;
    std::string goalTemplate;
    // Type-specific looks. Tile skins carry jelly colours too: their player and obstacle templates use them.
    TileSkinColors tile;
    JellySkinColors jelly;
    BoardSkinColors board;
    bool operator==(const Skin&) const = default;
};

// Parses the skins file text ({"skins": [...]}); fileName names the file in the error. The whole file is
// rejected on the first problem, since a skin's position in the list is its identity in stored progress.
std::optional<std::vector<Skin>> ParseSkins(std::string_view text, std::string_view fileName,
                                            std::string* error = nullptr);
std::optional<std::vector<Skin>> LoadSkinsFile(const std::filesystem::path& path, std::string* error = nullptr);

// The shipped list (assets/skins/skins.json); on a load problem the error is logged and FallbackSkins() used.
std::vector<Skin> LoadDefaultSkins();

// One plain skin per type, in the fresh-install order, so the game still runs without its skins file.
std::vector<Skin> FallbackSkins();

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Rgba> ParseHexColor(std::string_view text);
std::string ToHexColor(Rgba color);

}  // namespace sq
