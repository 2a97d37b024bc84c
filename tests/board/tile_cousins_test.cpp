// The two neighbour tables: shape templates from edge neighbours, face cells from edge and diagonal neighbours.
#include <gtest/gtest.h>

#include <sstream>

#include "board/tiles/tile_cousins.h"

namespace sq {
namespace {

// Writes the five cells for failure messages, such as "[(0, 2), (4, 4), (0, 0), (0, 0), (0, 0)]".
std::string Show(const TileCoords& c) {
    std::ostringstream s;
    s << "[";
    for (size_t i = 0; i < c.size(); ++i) s << (i ? ", " : "") << "(" << c[i].x << ", " << c[i].y << ")";
    return s.str() + "]";
}

// One combination of edge neighbours (left, right, up, down) with the template it selects and the
// face cell expected in slot 0.
struct ShapeCase {
    bool l, r, u, d;
    TileShape shape;
    Int2 main;
};

// Every row of both edge tables.
const ShapeCase kEdgeRows[] = {
    {0, 0, 0, 0, TileShape::tileM, {1, 3}},  {0, 0, 0, 1, TileShape::tileU, {1, 4}},
    {0, 0, 1, 0, TileShape::tileD, {0, 3}},  {0, 0, 1, 1, TileShape::tileM, {2, 1}},
    {0, 1, 0, 0, TileShape::tileL, {2, 4}},  {0, 1, 0, 1, TileShape::tileUL, {2, 2}},
    {0, 1, 1, 0, TileShape::tileDL, {2, 3}}, {0, 1, 1, 1, TileShape::tileM, {3, 1}},
    {1, 0, 0, 0, TileShape::tileR, {0, 4}},  {1, 0, 0, 1, TileShape::tileUR, {0, 2}},
    {1, 0, 1, 0, TileShape::tileDR, {1, 2}}, {1, 0, 1, 1, TileShape::tileM, {3, 2}},
    {1, 1, 0, 0, TileShape::tileM, {1, 1}},  {1, 1, 0, 1, TileShape::tileM, {3, 3}},
    {1, 1, 1, 0, TileShape::tileM, {3, 4}},  {1, 1, 1, 1, TileShape::tileM, {0, 0}},
};

// The 16 rows cover all combinations of four flags, so a changed entry in either table is caught
// here. The input is spelled out in words because a bare row of flags is hard to trace from a
// failure.
TEST(TileCousins, EveryEdgeRowGivesItsShapeAndMainCell) {
    for (const auto& c : kEdgeRows) {
        const std::string in = "left " + std::to_string(c.l) + " right " + std::to_string(c.r) + " up " +
                               std::to_string(c.u) + " down " + std::to_string(c.d);
        const TileShape shape = GetTileTemplateByCousins(c.l, c.r, c.u, c.d);
        EXPECT_EQ(shape, c.shape) << in << ": expected " << TileShapeName(c.shape) << ", got " << TileShapeName(shape);
        // All diagonals present: no inner corner, so only the main cell is set.
        const TileCoords got = GetTileCoordByCousins(c.l, c.r, c.u, c.d, true, true, true, true);
        // The empty braces are (0, 0), the mark of an unused overlay slot. In slot 0 the same
        // value is a real cell: the one for a tile with all four neighbours.
        const TileCoords want = {c.main, {}, {}, {}, {}};
        EXPECT_EQ(got, want) << in << ": expected " << Show(want) << ", got " << Show(got);
    }
}

// The flags are in the argument order of GetTileCoordByCousins: four edges, then left-down,
// left-up, right-down, right-up.
struct CornerCase {
    const char* what;
    bool l, r, u, d, ld, lu, rd, ru;
    TileCoords want;
};

// A diagonal counts as missing only when both edges beside it are present. With right, up and down
// set, the left corners are out, so (4, 2) and (4, 1) move up into slots 1 and 2 without a gap.
// With left and up set, only left-up can matter and gives (4, 3).
const CornerCase kCorners[] = {
    {"all neighbours", 1, 1, 1, 1, 1, 1, 1, 1, {Int2{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"all edges, no diagonal", 1, 1, 1, 1, 0, 0, 0, 0, {Int2{0, 0}, {4, 4}, {4, 3}, {4, 2}, {4, 1}}},
    {"left and down, no left-down", 1, 0, 0, 1, 0, 0, 0, 0, {Int2{0, 2}, {4, 4}, {0, 0}, {0, 0}, {0, 0}}},
    {"left and down with left-down", 1, 0, 0, 1, 1, 0, 0, 0, {Int2{0, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"right, up, down, no right diagonals", 0, 1, 1, 1, 0, 0, 0, 0, {Int2{3, 1}, {4, 2}, {4, 1}, {0, 0}, {0, 0}}},
    {"only a left-down diagonal", 0, 0, 0, 0, 1, 0, 0, 0, {Int2{1, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {"diagonals without their edges", 1, 0, 1, 0, 1, 0, 1, 1, {Int2{1, 2}, {4, 3}, {0, 0}, {0, 0}, {0, 0}}},
    {"edges up only but right-up missing", 0, 0, 1, 0, 0, 0, 0, 0, {Int2{0, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
};

// The stale (9, 9) would survive in slot 2 if the function wrote only the slots it fills, as in
// the rows with fewer than two overlays.
TEST(TileCousins, InnerCornersArePackedInTestOrder) {
    for (const auto& c : kCorners) {
        TileCoords got{};
        got[2] = {9, 9};  // the out-parameter form must hand back a fresh array
        GetTileCoordByCousins(c.l, c.r, c.u, c.d, c.ld, c.lu, c.rd, c.ru, got);
        EXPECT_EQ(got, c.want) << c.what << ": expected " << Show(c.want) << ", got " << Show(got);
    }
}

// Spells out what the flags mean on a board: the left end of a row has only a right neighbour, the
// top of a column only one below.
TEST(TileCousins, RunsOfThreePickEndsAndMiddle) {
    // A row at x = 0, 1, 2 and a column at y = 0, 1, 2.
    EXPECT_EQ(GetTileTemplateByCousins(false, true, false, false), TileShape::tileL);
    EXPECT_EQ(GetTileTemplateByCousins(true, true, false, false), TileShape::tileM);
    EXPECT_EQ(GetTileTemplateByCousins(true, false, false, false), TileShape::tileR);
    EXPECT_EQ(GetTileTemplateByCousins(false, false, false, true), TileShape::tileU);
    EXPECT_EQ(GetTileTemplateByCousins(false, false, true, true), TileShape::tileM);
    EXPECT_EQ(GetTileTemplateByCousins(false, false, true, false), TileShape::tileD);
}

TEST(TileCousins, OverlayCellsNeverCollideWithMainCells) {
    // The face shader treats (0, 0) in an overlay slot as empty; that only works if no overlay is (0, 0)
    // and every main cell lies in columns 0 to 3.
    for (const auto& c : kEdgeRows) EXPECT_LT(c.main.x, 4) << "main cell of row " << TileShapeName(c.shape);
    // The four overlays sit in column 4, so none can equal (0, 0) or a main cell. Moving one to
    // another column breaks both conditions.
    for (Int2 o : {tile_tables::kCornerLeftDown, tile_tables::kCornerLeftUp, tile_tables::kCornerRightDown,
                   tile_tables::kCornerRightUp})
        EXPECT_EQ(o.x, 4);
}

}  // namespace
}  // namespace sq
