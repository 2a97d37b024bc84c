// The board rendered offscreen through scene objects and behaviours, read back and checked for what must show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "board/jelly_shader_effect.h"
#include "board/tiles/board_sketch.h"
#include "board/tiles/tile_material.h"
#include "board/tiles/tile_meshes.h"
#include "core/grid/grid_entity.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"

namespace sq {
namespace {

// Face colours far apart in hue, so lighting cannot confuse them.
BoardPalette TestPalette() {
    BoardPalette p;
    p.faceForeground = {0.15f, 0.85f, 0.2f, 1};
    p.faceBackground = {0.9f, 0.15f, 0.15f, 1};
    return p;
}

BoardLooks& Looks() {
    static std::unique_ptr<BoardLooks> looks = [] {
        std::string error;
        auto l = BoardLooks::Create(&error);
        EXPECT_NE(l, nullptr) << error;
        return l;
    }();
    return *looks;
}

// A sketched board built as scene objects, its own scene renderer and the framing camera.
class BoardScene {
public:
    BoardScene(const std::vector<std::string>& rows, Int2 screen) : sketch(BoardSketch::FromText(rows, TestPalette())) {
        renderer.SetScreenSize(screen);
        root = sketch.BuildScene(engine, Looks(), Vec2(float(screen.x), float(screen.y)));
        camera = root->GetBehaviourInChildren<Camera>();
        renderer.SetHeadless(true);  // the loop's own render pass is not needed; pictures are taken below
        loop.Step();
        renderer.SetHeadless(false);
    }

    Image Picture() { return renderer.RenderToImage(4); }
    // The image pixel showing a point of a tile's face at (u, v) across its cell.
    Int2 FacePixel(Int2 cell, float u, float v, const Image& img) const {
        const Vec3 world = sketch.CellPosition(cell) + Vec3(0.5f - u, kTileTopY, v - 0.5f);
        const Vec3 s = camera->WorldToScreenPoint(world);
        return {int(std::lround(s.x)), img.height - 1 - int(std::lround(s.y))};
    }
    Rgba FaceColor(Int2 cell, float u, float v, const Image& img) const {
        const Int2 p = FacePixel(cell, u, v, img);
        return img.ColorAt(p.x, p.y);
    }

    Engine engine;
    HeadlessLoop loop{engine};
    SceneRenderer renderer{engine};
    BoardSketch sketch;
    Camera* camera = nullptr;
    SceneObject* root = nullptr;
};

std::string Show(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Where the pixels of a jelly colour lie: their mean position in 0..1 of the image, or -1 when none.
Vec2 Centroid(const Image& img, bool (*match)(Rgba)) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (match(img.ColorAt(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 20) return {-1, -1};
    return {float(sx / n / img.width), float(sy / n / img.height)};
}
bool IsPlayerPink(Rgba c) { return c.r > 0.6f && c.g < 0.45f && c.b > 0.25f && c.b < 0.7f; }
bool IsObstacleBlue(Rgba c) { return c.b > 0.6f && c.r < 0.45f && c.g > 0.35f; }

TEST(BoardRender, BoardAppearsAsItsTextReads) {
    SQ_REQUIRE_GL();
    // Player in the text's top-left corner, an obstacle in the right column at the bottom.
    BoardScene scene({"@---", "----", "----", "---$"}, {200, 300});
    const Image img = scene.Picture();
    const Vec2 player = Centroid(img, IsPlayerPink), obstacle = Centroid(img, IsObstacleBlue);
    ASSERT_GE(player.x, 0) << "no player pixels found";
    ASSERT_GE(obstacle.x, 0) << "no obstacle pixels found";
    EXPECT_LT(player.x, 0.5f) << "player at text column 0 should be in the left half, centroid " << player.x;
    EXPECT_GT(obstacle.x, 0.5f) << "obstacle at text column 3 should be in the right half, centroid " << obstacle.x;
    EXPECT_LT(player.y, obstacle.y) << "text row 0 is above text row 3 on screen (image rows grow downward)";
    EXPECT_LT(player.y, 0.5f) << "player at text row 0 should be in the top half, centroid " << player.y;
}

TEST(BoardRender, NeighboursChangeShapeAndFace) {
    SQ_REQUIRE_GL();
    // A row of three: tileL, tileM, tileR.
    BoardScene scene({"---"}, {450, 300});
    const Image img = scene.Picture();
    auto isBorder = [](Rgba c) { return c.r > c.g * 1.5f; };
    auto isInlay = [](Rgba c) { return c.g > c.r * 1.5f; };
    // Near the left edge: the end piece keeps its border there, the middle piece's inlay runs through.
    const Rgba endEdge = scene.FaceColor({0, 0}, 0.09f, 0.5f, img);
    const Rgba midEdge = scene.FaceColor({1, 0}, 0.09f, 0.5f, img);
    EXPECT_TRUE(isBorder(endEdge)) << "left end tile near its open side: want border (red), got " << Show(endEdge);
    EXPECT_TRUE(isInlay(midEdge)) << "middle tile toward its left neighbour: want inlay (green), got " << Show(midEdge);
    // Top and bottom of the row have no neighbours: border on every tile.
    const Rgba midTop = scene.FaceColor({1, 0}, 0.5f, 0.09f, img);
    EXPECT_TRUE(isBorder(midTop)) << "middle tile on its open up side: got " << Show(midTop);
    // The end piece's outer corner is rounded away; the middle piece's matching corner is still tile.
    // (The point sits on the middle piece's flat top, just outside the end piece's large corner radius.)
    const Rgba endCorner = scene.FaceColor({0, 0}, 0.105f, 0.105f, img);
    const Rgba midCorner = scene.FaceColor({1, 0}, 0.105f, 0.105f, img);
    EXPECT_TRUE(isBorder(midCorner)) << "middle tile's corner: got " << Show(midCorner);
    EXPECT_FALSE(isBorder(endCorner) || isInlay(endCorner)) << "end tile's rounded corner: got " << Show(endCorner);
}

TEST(BoardRender, GoalTilesCarryAPatternNotJustAColour) {
    SQ_REQUIRE_GL();
    BoardScene scene({"-.-"}, {300, 200});
    const Image img = scene.Picture();
    auto lum = [](Rgba c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    // Along a radius from the face's centre: dot, gap, ring.
    const float radii[] = {0.0f, 0.17f, 0.26f};
    float goal[3], plain[3];
    for (int i = 0; i < 3; ++i) {
        goal[i] = lum(scene.FaceColor({1, 0}, 0.5f + radii[i], 0.5f, img));
        plain[i] = lum(scene.FaceColor({0, 0}, 0.5f + radii[i], 0.5f, img));
    }
    EXPECT_LT(goal[0], goal[1] - 0.08f) << "goal: the centre dot is darker than the gap around it";
    EXPECT_LT(goal[2], goal[1] - 0.08f) << "goal: the ring is darker than the gap inside it";
    EXPECT_NEAR(plain[0], plain[1], 0.05f) << "a plain tile's face is even";
    EXPECT_NEAR(plain[1], plain[2], 0.05f) << "a plain tile's face is even";
}

TEST(BoardRender, MatchesTheReferencePicture) {
    SQ_REQUIRE_GL();
    BoardScene scene({"@-$", "-.-", "---"}, {48, 64});
    const Image img = scene.Picture();
    const auto path = std::filesystem::path(SQUISH_SOURCE_DIR) / "tests/board/data/board_3x3.png";
    if (std::getenv("SQUISH_UPDATE_REFERENCES")) {
        std::string error;
        ASSERT_TRUE(WritePng(path, img, &error)) << error;
    }
    std::string error;
    const auto ref = LoadPng(path, &error);
    ASSERT_TRUE(ref) << error << " (set SQUISH_UPDATE_REFERENCES=1 to write it)";
    ASSERT_EQ(ref->width, img.width);
    ASSERT_EQ(ref->height, img.height);
    // Tolerance for rasteriser differences: small mean error, few pixels far off.
    double total = 0;
    int far = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const int d = std::abs(int(img.pixels[i]) - int(ref->pixels[i]));
        total += d;
        if (d > 48) ++far;
    }
    const double mean = total / double(img.pixels.size());
    EXPECT_LT(mean, 4.0) << "mean channel difference against " << path;
    EXPECT_LT(far, int(img.pixels.size() / 50)) << "channels more than 48 off, against " << path;
}

TEST(BoardRender, TileMaterialWritesItsParameters) {
    Engine engine;
    SceneObject* tile = engine.CreateObject("tile");
    auto* gridTile = tile->AddBehaviour<GridTile>();
    auto* top = engine.CreateObject("top", tile)->AddBehaviour<MeshRenderer>();
    auto* body = engine.CreateObject("body", tile)->AddBehaviour<MeshRenderer>();
    auto* mat = tile->AddBehaviour<TileMaterial>();
    mat->top = top;
    mat->bottom = body;
    mat->colorForeground = {1, 0, 0, 1};
    mat->colorBody = {0, 1, 0, 1};
    mat->colorBody2 = {0, 0, 1, 1};
    auto* looks = tile->AddBehaviour<GridTileLooks>();
    EXPECT_EQ(mat->colorBackground, (Rgba{0, 0, 0, 0})) << "colours default to all zero";

    // Columns 0, 1, 2, -1 stripe the body colours.
    const int columns[] = {0, 1, 2, -1};
    const Rgba want[] = {mat->colorBody, mat->colorBody2, mat->colorBody, mat->colorBody2};
    for (int i = 0; i < 4; ++i) {
        gridTile->X = columns[i];
        looks->SetTileCoords({Int2{2, 3}, {4, 4}, {4, 3}, {0, 0}, {0, 0}});
        EXPECT_EQ(body->parameters().GetColor("_BaseColor"), want[i]) << "column " << columns[i];
    }
    EXPECT_EQ(top->parameters().GetVector("_TileCoords"), Vec4(2, 3, 5, 5));
    EXPECT_EQ(top->parameters().GetVector("_TileCoords2"), Vec4(4, 4, 4, 3));
    EXPECT_EQ(top->parameters().GetVector("_TileCoords3"), Vec4(0, 0, 0, 0));

    // Colours are added before the first frame and keep the coordinates already written.
    HeadlessLoop(engine).Step();
    EXPECT_EQ(top->parameters().GetColor("_ColorForeground"), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(top->parameters().GetVector("_TileCoords"), Vec4(2, 3, 5, 5));

    LogCapture capture;
    const std::vector<Int2> shortList = {{1, 1}, {0, 0}};
    mat->SetTileCoords(std::span<const Int2>(shortList));
    EXPECT_TRUE(capture.Contains("expected 5 tile coordinates, got 2", LogLevel::Error));
    EXPECT_EQ(top->parameters().GetVector("_TileCoords"), Vec4(2, 3, 5, 5)) << "a short array changes nothing";
}

}  // namespace
}  // namespace sq
