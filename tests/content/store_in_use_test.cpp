// The store a run uses is current exactly while it is held, and letting it go leaves the slot as it found it.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/store_in_use.h"
#include "core/progression/levels.h"

namespace sq {
namespace {

// Must be called from inside a running test, since current_test_info() is null outside one and its
// name becomes part of the path. Whatever an interrupted run left there is removed first, so a
// probe found later was written by this run.
std::filesystem::path FreshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto dir = std::filesystem::temp_directory_path() / (std::string("squish-store-in-use-") + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(StoreInUse, IsCurrentWhileHeldAndLeavesTheSlotAsItFoundIt) {
    const auto dir = FreshFolder();
    auto outer = PreferenceStore::OpenInMemory();
    CurrentPreferenceStoreScope outerScope(*outer);
    {
        // The inner braces end this object's life before the checks below, which look at what its
        // destructor put back.
        StoreInUse inUse(dir, "xsokoban");
        EXPECT_EQ(&PreferenceStore::Current(), &inUse.store()) << "what the game's code reaches is the folder's store";
        EXPECT_EQ(Levels::ProgressId(), "xsokoban");
        PreferenceStore::Current().SetString("probe", "kept");
        PreferenceStore::Current().Flush();
    }
    EXPECT_EQ(&PreferenceStore::Current(), outer.get()) << "the store that was current before is current again";
    EXPECT_EQ(Levels::ProgressId(), "") << "the level set's progress goes with it";
    // An empty probe here shows that the write above never went to the outer store.
    EXPECT_EQ(outer->GetString("probe"), "");
    EXPECT_EQ(PreferenceStore::OpenInFolder(dir)->GetString("probe"), "kept") << "written to the folder";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sq
