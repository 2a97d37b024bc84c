// Level progression: the two stored indices, flushing, wrap-around and stored values outside the set.
#include <memory>

#include <gtest/gtest.h>

#include "core/progression/levels.h"
#include "platform/store/preference_store.h"

namespace sq {
namespace {

// Gives each test its own in-memory preference store and engine, then checks level progression
// from three sides: the static accessors, the Levels object in the scene and the raw store. Make
// builds a set whose levels carry their index in rewardData, and Store plants values under the two
// keys. The store comes before the scope that makes it current and the engine comes last, so
// reverse destruction takes the engine down while the store is still in place.
struct LevelsTest : ::testing::Test {
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope scope{*store};
    Engine engine;
    Levels* levels = nullptr;

    void Make(int count) {
        auto set = std::make_shared<LevelSet>();
        for (int i = 0; i < count; ++i) {
            Level l;
            l.rewardData = i;  // tells the levels apart
            set->levels.push_back(l);
        }
        levels = engine.CreateObject("Levels")->AddBehaviour<Levels>();
        levels->levels = set;
    }
    // Writes the raw keys rather than using the Levels setters, so values outside the set can be
    // planted. The flush leaves nothing pending, so a later HasPendingChanges reflects only writes
    // made afterwards.
    void Store(int32_t index, int32_t last) {
        store->SetInt("_levelIndex", index);
        store->SetInt("_lastLevelIndex", last);
        store->Flush();
    }
};

TEST_F(LevelsTest, FreshInstallStartsAtZero) {
    Make(3);
    EXPECT_EQ(Levels::LevelIndex(), 0);
    EXPECT_EQ(Levels::LastLevelIndex(), 0);
    EXPECT_EQ(levels->CurrentLevel().rewardData, 0);
    EXPECT_FALSE(levels->DidFinishAllLevels());
}

TEST_F(LevelsTest, WritesRaiseTheHighestAndFlush) {
    Make(10);
    Store(0, 4);
    Levels::SetLevelIndex(7);
    EXPECT_EQ(store->GetInt("_lastLevelIndex"), 7);
    EXPECT_EQ(store->GetInt("_levelIndex"), 7);
    EXPECT_FALSE(store->HasPendingChanges()) << "every write is flushed at once";
    Levels::SetLevelIndex(2);
    EXPECT_EQ(store->GetInt("_lastLevelIndex"), 7) << "never lowered through LevelIndex";
    EXPECT_FALSE(store->HasPendingChanges());
    // The direct setter may lower the highest index: 3 replaces the 7 that SetLevelIndex(2) left
    // alone.
    Levels::SetLastLevelIndex(3);
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(Levels::LastLevelIndex(), 3);
}

TEST_F(LevelsTest, AdvanceLevel) {
    struct Case { int count, index, last; int newIndex, newLast; bool finished; };
    const Case cases[] = {
        {3, 2, 2, 0, 3, true},   // the last level: wrap to 0, everything unlocked
        {3, 0, 5, 1, 3, true},   // an earlier level: only the index moves (last reads clamped to the count)
        {6, 0, 5, 1, 5, false},
        {3, 1, 1, 2, 2, false},  // the furthest level: both move
        {3, 2, 3, 0, 3, true},   // replaying the last after finishing
    };
    for (const Case& c : cases) {
        Engine e;
        auto s = PreferenceStore::OpenInMemory();
        // The static accessors take no store argument, so this inner scope has to put the round's
        // own store in place of the fixture's.
        CurrentPreferenceStoreScope sc(*s);
        auto set = std::make_shared<LevelSet>();
        for (int i = 0; i < c.count; ++i) set->levels.push_back(Level{});
        for (int i = 0; i < c.count; ++i) set->levels[size_t(i)].rewardData = i;
        auto* l = e.CreateObject("Levels")->AddBehaviour<Levels>();
        l->levels = set;
        s->SetInt("_levelIndex", c.index);
        s->SetInt("_lastLevelIndex", c.last);
        const Level& next = l->AdvanceLevel();
        EXPECT_EQ(next.rewardData, c.newIndex) << "count " << c.count << " index " << c.index << " last " << c.last;
        EXPECT_EQ(Levels::LevelIndex(), c.newIndex) << "count " << c.count << " index " << c.index;
        EXPECT_EQ(Levels::LastLevelIndex(), c.newLast) << "count " << c.count << " index " << c.index;
        // Finished means the highest index has reached the count: a stored 5 reads as 3 in a set
        // of three and counts as finished, but stays below the count in a set of six.
        EXPECT_EQ(l->DidFinishAllLevels(), c.finished) << "count " << c.count << " index " << c.index;
        EXPECT_FALSE(s->HasPendingChanges());
    }
}

TEST_F(LevelsTest, StoredIndexOutsideTheSetPicksTheNearestLevel) {
    Make(3);
    struct Case { int32_t stored; int32_t reads; };
    for (Case c : {Case{7, 2}, Case{3, 2}, Case{-1, 0}, Case{INT32_MIN, 0}, Case{INT32_MAX, 2}, Case{1, 1}}) {
        Store(c.stored, 0);
        EXPECT_EQ(Levels::LevelIndex(), c.reads) << "stored " << c.stored;
        EXPECT_EQ(levels->CurrentLevel().rewardData, c.reads) << "stored " << c.stored;
        EXPECT_EQ(levels->GetLevelByIndex(c.stored).rewardData, c.reads) << "stored " << c.stored;
        EXPECT_EQ(store->GetInt("_levelIndex"), c.stored) << "the stored value is kept until the next write";
    }
    // The index reads as 2, so advancing wraps to 0 instead of adding one to the raw maximum. The
    // highest index may read as 3, one past the last level, because that value marks a finished
    // set.
    Store(INT32_MAX, INT32_MAX);
    EXPECT_EQ(Levels::LastLevelIndex(), 3);
    EXPECT_TRUE(levels->DidFinishAllLevels());
    levels->AdvanceLevel();
    EXPECT_EQ(store->GetInt("_levelIndex"), 0) << "no overflow past the last index";
    Store(-5, -5);
    EXPECT_EQ(Levels::LastLevelIndex(), 0);
    // The stored -5 reads as 0, so advancing lands on level 1.
    EXPECT_EQ(levels->AdvanceLevel().rewardData, 1);
}

// Even without levels both calls must return a level, one with no entities, and advancing replaces
// the stored 4 with 0.
TEST_F(LevelsTest, EmptySetNeverIndexes) {
    Make(0);
    Store(4, 4);
    EXPECT_TRUE(levels->CurrentLevel().entities.empty());
    EXPECT_TRUE(levels->AdvanceLevel().entities.empty());
    EXPECT_EQ(store->GetInt("_levelIndex"), 0);
}

}  // namespace
}  // namespace sq
