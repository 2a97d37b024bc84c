// What a play session leaves in the UI atlas before the skins screen first opens: the regions (width, height,
// pad) in the order the game asked for them, recorded from the end-to-end economy run (menu, level select,
// three levels with the tutorial, completed screens and a video, the menu again).
#pragma once
#include <vector>

namespace sq::test {

struct AtlasRegion {
    int w, h, pad;
};

inline const std::vector<AtlasRegion>& SessionAtlasRegions() {
    static const std::vector<AtlasRegion> regions = {
        {192, 192, 2}, {128, 128, 2}, {128, 128, 2}, {128, 128, 2}, {120, 120, 2}, {128, 128, 2}, {96, 96, 2},
        {160, 176, 2}, {128, 128, 2}, {96, 96, 2}, {96, 96, 2}, {96, 96, 2}, {96, 96, 2}, {38, 48, 1}, {37, 47, 1},
        {35, 37, 1}, {19, 46, 1}, {32, 37, 1}, {35, 47, 1}, {35, 46, 1}, {37, 46, 1}, {43, 46, 1}, {24, 46, 1},
        {35, 46, 1}, {42, 46, 1}, {41, 46, 1}, {41, 48, 1}, {28, 44, 1}, {30, 36, 1}, {22, 46, 1}, {33, 33, 1},
        {37, 37, 1}, {37, 47, 1}, {37, 47, 1}, {37, 37, 1}, {29, 46, 1}, {36, 37, 1}, {46, 37, 1}, {36, 36, 1},
        {35, 46, 1}, {17, 46, 1}, {40, 46, 1}, {40, 46, 1}, {41, 48, 1}, {33, 46, 1}, {96, 96, 2}, {96, 96, 2},
        {160, 176, 2}, {160, 176, 2}, {34, 37, 1}, {32, 47, 1}, {32, 36, 1}, {256, 256, 2}, {120, 150, 2},
        {170, 210, 2}, {35, 46, 1}, {46, 46, 1}, {41, 47, 1}, {39, 46, 1}, {47, 48, 1}, {42, 46, 1}, {35, 37, 1},
        {37, 46, 1}, {26, 57, 1}, {36, 47, 1}, {43, 36, 1}, {34, 46, 1}, {19, 46, 1}, {37, 46, 1}, {34, 46, 1},
        {39, 46, 1}, {35, 46, 1}, {34, 36, 1}, {52, 46, 1}};
    return regions;
}

}  // namespace sq::test
