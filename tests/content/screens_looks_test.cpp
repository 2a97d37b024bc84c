// The screens' sprites painted ahead on threads are the pictures the asking thread paints, whichever of them
// reaches a sprite first.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/screens_looks.h"

namespace sq::screens {
namespace {

size_t FirstDifference(const Image& a, const Image& b) {
    const auto [ia, ib] = std::mismatch(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end());
    return size_t(ia - a.pixels.begin());
}

TEST(SpritePainter, ThreadedPicturesEqualThosePaintedOnOneThread) {
    std::vector<Image> alone;
    for (size_t k = 0; k < SpritePainter::Count(); ++k) {
        alone.push_back(SpritePainter::PaintHere(k));
        ASSERT_FALSE(alone.back().empty()) << SpritePainter::Name(k);
    }
    struct Case {
        unsigned threads;
        bool askLastFirst;  // the asker then meets pictures the threads have not reached yet
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}, Case{3, false}, Case{3, true}, Case{16, true}}) {
        SpritePainter painter;
        painter.Start(c.threads);
        for (size_t i = 0; i < SpritePainter::Count(); ++i) {
            const size_t k = c.askLastFirst ? SpritePainter::Count() - 1 - i : i;
            const Image& picture = painter.Picture(k);
            const Image& expected = alone[k];
            const std::string where = std::string(SpritePainter::Name(k)) + " with " + std::to_string(c.threads) +
                                      " threads" + (c.askLastFirst ? ", asked last first" : "");
            ASSERT_EQ(picture.width, expected.width) << where;
            ASSERT_EQ(picture.height, expected.height) << where;
            const size_t at = FirstDifference(picture, expected);
            EXPECT_EQ(at, expected.pixels.size())
                << where << ": pixel " << at / 4 << " channel " << at % 4 << " is " << int(picture.pixels[at])
                << ", painted alone " << int(expected.pixels[at]);
            EXPECT_EQ(&painter.Picture(k), &picture) << where << ": painted again";
        }
    }
}

// The atlas takes each picture: the painter keeps no copy, and a second take (another UI system's atlas) paints
// the same picture again.
TEST(SpritePainter, ATakenPictureIsNotKeptAndTakenAgainIsTheSame) {
    SpritePainter painter;
    painter.Start(2);
    for (size_t k = 0; k < SpritePainter::Count(); ++k) {
        const Image first = painter.Take(k);
        EXPECT_EQ(first.pixels, SpritePainter::PaintHere(k).pixels) << SpritePainter::Name(k);
        EXPECT_TRUE(painter.Picture(k).empty()) << SpritePainter::Name(k) << " kept after it was taken";
        EXPECT_EQ(painter.Take(k).pixels, first.pixels) << SpritePainter::Name(k) << " taken again";
    }
    EXPECT_TRUE(painter.Take(SpritePainter::Count()).empty());
}

TEST(SpritePainter, BadIndexGivesAnEmptyPicture) {
    SpritePainter painter;
    EXPECT_TRUE(painter.Picture(SpritePainter::Count()).empty());
    EXPECT_TRUE(SpritePainter::PaintHere(SpritePainter::Count()).empty());
    EXPECT_STREQ(SpritePainter::Name(SpritePainter::Count()), "");
}

TEST(SpritePainter, DroppedWhileItsThreadsPaintWaitsForThem) {
    // Under the sanitizers a thread left running would write into freed slots.
    for (int i = 0; i < 4; ++i) {
        SpritePainter painter;
        painter.Start(3);
    }
}

}  // namespace
}  // namespace sq::screens
