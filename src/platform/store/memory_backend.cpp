// In-memory preference backend.
#include "platform/store/memory_backend.h"

namespace sq {

// Keeps preferences and events in a shared data object, so backends given the same pointer see
// each other's writes; a null pointer gets fresh storage. Load copies the values out, Write edits
// them in place, and neither can report failure.
MemoryPreferenceBackend::MemoryPreferenceBackend(std::shared_ptr<MemoryPreferenceData> data)
    : data_(data ? std::move(data) : std::make_shared<MemoryPreferenceData>()) {}

PreferenceLoadResult MemoryPreferenceBackend::Load(PreferenceMap& values) {
    values = data_->values;
    return {values.empty() ? PreferenceLoadStatus::Empty : PreferenceLoadStatus::Loaded, {}};
}

bool MemoryPreferenceBackend::Write(const PreferenceBatch& batch, std::string&) {
    ++data_->writes;
    // Clearing comes first, so that changes in the same batch survive it.
    if (batch.replaceAll) data_->values.clear();
    for (const auto& [key, value] : batch.changes) {
        if (value) {
            data_->values.insert_or_assign(key, *value);
        } else if (auto it = data_->values.find(key); it != data_->values.end()) {
            data_->values.erase(it);
        }
    }
    data_->events.insert(data_->events.end(), batch.events.begin(), batch.events.end());
    return true;
}

bool MemoryPreferenceBackend::ReadEvents(std::vector<EventRecord>& out, std::string&) {
    out.insert(out.end(), data_->events.begin(), data_->events.end());
    return true;
}

}  // namespace sq
