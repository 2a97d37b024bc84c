// Best results belong to boards: the same board keeps its record in any position, collection or file.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/level/level_file.h"
#include "core/progression/levels.h"
#include "progress/best_results.h"
#include "progress/test_store.h"

namespace sq {
namespace {

LevelSet Three() {
    LoadResult r = ParseTextLevels(
        "#####\n#@$.#\n#####\n\n######\n#@ $.#\n######\n\n######\n#.$ @#\n######\n", "three.sok");
    EXPECT_TRUE(r.ok());
    return r.ok() ? *r.set : LevelSet{};
}

TEST(BestResults, RecordsSurviveReorderingAndImportingAgain) {
    testing::TestStore store;
    const LevelSet set = Three();
    ASSERT_EQ(set.levels.size(), 3u);
    EXPECT_TRUE(BestResults::Record(set.levels[1], 2, 1, "rR"));
    EXPECT_TRUE(BestResults::Record(set.levels[2], 3, 1, "lLL"));  // not the best possible, kept all the same
    // The collection reversed, and the same text read again as another file: the same records, moves included.
    LevelSet reversed = set;
    std::reverse(reversed.levels.begin(), reversed.levels.end());
    LoadResult again = ParseTextLevels(WriteTextLevels(reversed, "Reversed"), "again.sok");
    ASSERT_TRUE(again.ok());
    struct Case { size_t index; bool known; int32_t moves; const char* lurd; };
    for (const Case& c : {Case{0, true, 3, "lLL"}, Case{1, true, 2, "rR"}, Case{2, false, 0, ""}}) {
        const BestResult best = BestResults::Get(again.set->levels[c.index]);
        EXPECT_EQ(best.known, c.known) << c.index;
        EXPECT_EQ(best.moves, c.moves) << c.index;
        EXPECT_EQ(best.lurd, c.lurd) << c.index;
    }
    // Better replaces, worse does not; a better one without moves drops the old moves rather than keep wrong ones.
    EXPECT_FALSE(BestResults::Record(set.levels[1], 4, 1, "rRlr"));
    EXPECT_TRUE(BestResults::Record(set.levels[2], 2, 1, "lL"));
    EXPECT_EQ(BestResults::Get(set.levels[2]).lurd, "lL");
    EXPECT_TRUE(BestResults::Record(set.levels[2], 2, 0));
    EXPECT_EQ(BestResults::Get(set.levels[2]).lurd, "");
    store.KillAndReopen();
    EXPECT_EQ(BestResults::Get(set.levels[1]).lurd, "rR") << "flushed";
}

TEST(BestResults, ResultsKeptByPositionAreAdoptedOnceAndLeftInPlace) {
    testing::TestStore store;
    const LevelSet set = Three();
    PreferenceStore& prefs = PreferenceStore::Current();
    // What an older game stored: the shipped set's level 2 and an imported level 3, by position.
    prefs.SetInt(Levels::ProgressKey("best.") + "1.moves", 5);
    prefs.SetInt(Levels::ProgressKey("best.") + "1.pushes", 1);
    prefs.SetInt("best.imported.2.moves", 4);
    prefs.SetInt("best.imported.2.pushes", 2);
    BestResults::AdoptIndexed(set, false);
    BestResults::AdoptIndexed(set, true);
    EXPECT_EQ(BestResults::Get(set.levels[1]).moves, 5);
    EXPECT_EQ(BestResults::Get(set.levels[2]).moves, 4);
    EXPECT_EQ(BestResults::Get(set.levels[2]).pushes, 2);
    EXPECT_FALSE(BestResults::Get(set.levels[0]).known);
    EXPECT_EQ(prefs.GetInt("best.imported.2.moves"), 4) << "the old keys stay for an older game";
    // Once: after the collection changed, the old positions no longer name these boards.
    LevelSet reversed = set;
    std::reverse(reversed.levels.begin(), reversed.levels.end());
    BestResults::AdoptIndexed(reversed, true);
    EXPECT_FALSE(BestResults::Get(set.levels[0]).known);
    // A stored result without moves takes them from a win that matches it.
    EXPECT_TRUE(BestResults::Record(set.levels[1], 5, 1, "rRlrl"));
    EXPECT_EQ(BestResults::Get(set.levels[1]).lurd, "rRlrl");
    store.KillAndReopen();
    EXPECT_EQ(BestResults::Get(set.levels[2]).moves, 4) << "flushed";
}

}  // namespace
}  // namespace sq
