// The UI atlas packer: regions stay inside the picture and apart, and the room a play session leaves is enough
// for the sprites that come later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/random.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui_atlas_session.h"

namespace sq {
namespace {

// Packs regions into a fresh atlas, marking every pixel each one takes (pad included); fails the test on a region
// outside the picture or over another one. Returns how many were placed before the first refusal.
struct Packing {
    explicit Packing(int size) : atlas(size), owner(size_t(size) * size_t(size), -1) {
        // The atlas's own white square sits at the top-left.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) owner[size_t(y) * size_t(size) + size_t(x)] = 0;
    }
    bool Add(int w, int h, int pad) {
        int x = 0, y = 0;
        if (!atlas.Allocate(w, h, pad, &x, &y)) return false;
        const int size = atlas.size(), id = ++count;
        const std::string what = std::to_string(w) + "x" + std::to_string(h) + " pad " + std::to_string(pad) +
                                 " at " + std::to_string(x) + "," + std::to_string(y);
        EXPECT_TRUE(x - pad >= 0 && y - pad >= 0 && x + w + pad <= size && y + h + pad <= size)
            << "region " << id << " " << what << " leaves the " << size << " px atlas";
        for (int py = std::max(0, y - pad); py < std::min(size, y + h + pad); ++py)
            for (int px = std::max(0, x - pad); px < std::min(size, x + w + pad); ++px) {
                int& o = owner[size_t(py) * size_t(size) + size_t(px)];
                if (o >= 0) {
                    ADD_FAILURE() << "region " << id << " " << what << " overlaps region " << o << " at " << px << ","
                                  << py;
                    return true;
                }
                o = id;
            }
        used += size_t(w + 2 * pad) * size_t(h + 2 * pad);
        return true;
    }
    UIAtlas atlas;
    std::vector<int> owner;
    int count = 0;
    size_t used = 64;
};

TEST(UIAtlasPacking, ASessionsRegionsLeaveRoomForTheSpritesOpenedLater) {
    Packing p(1024);
    for (const test::AtlasRegion& r : test::SessionAtlasRegions())
        ASSERT_TRUE(p.Add(r.w, r.h, r.pad)) << "session region " << p.count + 1 << " (" << r.w << "x" << r.h
                                            << ") refused";
    // The skins screen's ring and a few more screens' worth of sprites still fit (shelves refused the ring).
    int later = 0;
    while (later < 12 && p.Add(128, 128, 2)) ++later;
    EXPECT_EQ(later, 12) << "128 px sprites that fit after the session: expected 12, got " << later;
}

TEST(UIAtlasPacking, MixedSizesFillMostOfThePictureBeforeTheFirstRefusal) {
    // Glyph-sized regions with a tall sprite now and then: rows of mixed heights, where shelves waste the most
    // (they stopped at 45% of the picture, skyline packing gets past 70%).
    for (uint64_t seed : {1u, 2u, 3u}) {
        Random rng(seed);
        Packing p(1024);
        while (true) {
            const bool tall = rng.Range(0, 10) == 0;
            const int w = tall ? rng.Range(100, 260) : rng.Range(16, 52);
            const int h = tall ? rng.Range(100, 260) : rng.Range(30, 58);
            if (!p.Add(w, h, tall ? 2 : 1)) break;
        }
        const double share = double(p.used) / (1024.0 * 1024.0);
        EXPECT_GT(share, 0.65) << "seed " << seed << ": " << p.count << " regions took " << share * 100
                              << "% of the atlas before one was refused";
    }
}

TEST(UIAtlasPacking, RefusalsLeaveThePackerWorking) {
    Packing p(256);
    EXPECT_FALSE(p.Add(257, 10, 0)) << "wider than the atlas";
    EXPECT_FALSE(p.Add(10, 253, 2)) << "taller than the atlas with its pad";
    EXPECT_FALSE(p.Add(0, 10, 0)) << "empty";
    ASSERT_TRUE(p.Add(248, 200, 0));  // beside the white square, down to row 200
    EXPECT_FALSE(p.Add(100, 100, 0)) << "only 56 rows are left";
    EXPECT_TRUE(p.Add(256, 56, 0)) << "the full-width strip under both";
    EXPECT_FALSE(p.Add(1, 1, 0)) << "nothing is left";
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// The renderer uploads only the rows changed since its last upload: the band must cover every blit since then
// (pad included), and a version too old to know must say so rather than give a short band.
TEST(UIAtlasChanges, RowsChangedSinceAVersionCoverEveryBlitAfterIt) {
    UIAtlas atlas(256);
    const std::vector<uint8_t> px(16 * 16 * 4, 255);
    const uint32_t start = atlas.dirtyVersion();
    atlas.Blit(10, 40, 16, 8, px.data(), 1);   // rows 39..48
    const uint32_t afterFirst = atlas.dirtyVersion();
    atlas.Blit(100, 200, 8, 16, px.data(), 2);  // rows 198..217
    int top = -1, bottom = -1;
    struct Case {
        uint32_t since;
        int top, bottom;
    };
    for (Case c : {Case{start, 39, 218}, Case{afterFirst, 198, 218}}) {
        ASSERT_TRUE(atlas.ChangedRowsSince(c.since, &top, &bottom)) << c.since;
        EXPECT_EQ(top, c.top) << c.since;
        EXPECT_EQ(bottom, c.bottom) << c.since;
    }
    ASSERT_TRUE(atlas.ChangedRowsSince(atlas.dirtyVersion(), &top, &bottom));
    EXPECT_LE(bottom, top) << "nothing changed since the latest version";
    atlas.Blit(4, 248, 4, 4, px.data(), 4);  // its pad reaches the last row
    ASSERT_TRUE(atlas.ChangedRowsSince(atlas.dirtyVersion() - 1, &top, &bottom));
    EXPECT_EQ(top, 244);
    EXPECT_EQ(bottom, 256);
    for (int i = 0; i < 100; ++i) atlas.Blit(0, 0, 2, 2, px.data(), 0);
    EXPECT_FALSE(atlas.ChangedRowsSince(start, &top, &bottom)) << "too long ago to know: upload everything";
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// The picture holds only the rows the regions reach: a session's sprites and glyphs fit in the top part, and a
// region placed lower grows it with the pixels above kept.
TEST(UIAtlasPicture, HoldsOnlyTheRowsTheRegionsReach) {
    UIAtlas atlas(1024);
    EXPECT_LT(atlas.Picture().height, 1024) << "a fresh atlas holds the white square's rows only";
    int lowest = 0;
    const std::vector<uint8_t> px(256 * 256 * 4, 200);
    for (const test::AtlasRegion& r : test::SessionAtlasRegions()) {
        int x = 0, y = 0;
        ASSERT_TRUE(atlas.Allocate(r.w, r.h, r.pad, &x, &y));
        atlas.Blit(x, y, r.w, r.h, px.data(), r.pad);
        lowest = std::max(lowest, y + r.h + r.pad);
    }
    Image picture = atlas.Picture();
    EXPECT_GE(picture.height, lowest);
    EXPECT_LT(picture.height, 1024) << "a session's regions reach row " << lowest;
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.At(3, 3)[0], 255) << "the white square survives the growth";
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    atlas.Blit(1000, 1020, 1, 1, red.data(), 0);
    picture = atlas.Picture();
    ASSERT_EQ(picture.height, 1024);
    EXPECT_EQ(picture.At(1000, 1020)[1], 0);
    EXPECT_EQ(picture.At(3, 3)[0], 255);
}

}  // namespace
}  // namespace sq
