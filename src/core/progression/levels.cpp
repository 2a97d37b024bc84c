// Level progression.
#include "core/progression/levels.h"

#include "platform/store/preference_store.h"

namespace sq {

namespace {

// The manager whose set bounds a stored index: the live one, else one found or made from its template, so that
// a read before anything asked for the manager (the play controller's first level, the HUD title) is bounded
// as well. None without an engine or a template: then the stored value is all there is.
const Levels* LiveLevels() { return Levels::Instance(); }

std::string& ProgressIdSlot() {
    static std::string id;
    return id;
}

}  // namespace

void Levels::UseProgressOf(std::string setId) { ProgressIdSlot() = std::move(setId); }
const std::string& Levels::ProgressId() { return ProgressIdSlot(); }

std::string Levels::ProgressKey(std::string_view baseKey) {
    const std::string& id = ProgressIdSlot();
    if (id.empty()) return std::string(baseKey);
    return "set." + id + "." + std::string(baseKey);
}

int32_t Levels::StoredLevelIndex() { return PreferenceStore::Current().GetInt(ProgressKey(kLevelIndexKey), 0); }
int32_t Levels::StoredLastLevelIndex() {
    return PreferenceStore::Current().GetInt(ProgressKey(kLastLevelIndexKey), 0);
}

int32_t Levels::LevelIndex() {
    int32_t stored = StoredLevelIndex();
    const Levels* live = LiveLevels();
    return live && live->levels ? live->ClampIndex(stored) : stored;
}

int32_t Levels::LastLevelIndex() {
    int32_t stored = StoredLastLevelIndex();
    const Levels* live = LiveLevels();
    if (!live || !live->levels) return stored;
    int32_t count = live->LevelCount();
    return stored < 0 ? 0 : (stored > count ? count : stored);
}

void Levels::SetLevelIndex(int32_t value) {
    if (value >= LastLevelIndex()) SetLastLevelIndex(value);
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(ProgressKey(kLevelIndexKey), value);
    store.Flush();
}

void Levels::SetLastLevelIndex(int32_t value) {
    PreferenceStore& store = PreferenceStore::Current();
    store.SetInt(ProgressKey(kLastLevelIndexKey), value);
    store.Flush();
}

int32_t Levels::ClampIndex(int32_t index) const {
    int32_t count = LevelCount();
    if (count == 0 || index < 0) return 0;
    return index >= count ? count - 1 : index;
}

const Level& Levels::GetLevelByIndex(int32_t levelIndex) const {
    static const Level kEmpty;
    if (LevelCount() == 0) return kEmpty;
    return levels->levels[size_t(ClampIndex(levelIndex))];
}

const Level& Levels::AdvanceLevel() {
    int32_t count = LevelCount();
    int32_t next = LevelIndex() + 1;
    if (next >= count) {
        SetLastLevelIndex(count);
        next = 0;
    }
    SetLevelIndex(next);
    return GetLevelByIndex(next);
}

}  // namespace sq
