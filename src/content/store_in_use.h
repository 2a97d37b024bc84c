// The store a run (or a query of what is stored) uses, current for exactly as long as it is held.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/store/preference_store.h"

namespace sq {

// The data folder's store, the one the game's code reaches for as long as this lives, with the level set's
// progress it keeps. Made before anything reads settings, coins or progress; letting it go empties the slot, so
// --progress, --events, a failed start and the end of a run all leave it the same way.
class StoreInUse {
public:
    StoreInUse(const std::filesystem::path& dataDir, std::string progressId);
    ~StoreInUse();
    StoreInUse(const StoreInUse&) = delete;
    StoreInUse& operator=(const StoreInUse&) = delete;
    PreferenceStore& store() { return *store_; }

private:
    std::unique_ptr<PreferenceStore> store_;
    CurrentPreferenceStoreScope current_;  // after the store: the slot is emptied before the store goes
};

}  // namespace sq
