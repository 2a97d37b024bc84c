/*
 * Opens the folder's store and makes it current before naming the level progress; the destructor
 * clears that name while the store is still current.
 */
#include "content/store_in_use.h"

#include "core/progression/levels.h"

namespace sq {

StoreInUse::StoreInUse(const std::filesystem::path& dataDir, std::string progressId)
    : store_(PreferenceStore::OpenInFolder(dataDir)), current_(*store_) {
    Levels::UseProgressOf(std::move(progressId));
}

StoreInUse::~StoreInUse() { Levels::UseProgressOf({}); }

}  // namespace sq
