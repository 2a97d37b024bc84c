// A preference backend that keeps everything in memory: the default store, tests, and builds without files.
#pragma once
#include <memory>

#include "platform/store/preference_backend.h"

namespace sq {

// What a memory backend holds; share it between backends to "reopen" the same storage.
struct MemoryPreferenceData {
    PreferenceMap values;
    std::vector<EventRecord> events;
    int32_t writes = 0;  // transactions written
};

class MemoryPreferenceBackend final : public PreferenceBackend {
public:
    explicit MemoryPreferenceBackend(std::shared_ptr<MemoryPreferenceData> data = nullptr);

    PreferenceLoadResult Load(PreferenceMap& values) override;
    bool Write(const PreferenceBatch& batch, std::string& error) override;
    bool ReadEvents(std::vector<EventRecord>& out, std::string& error) override;
    std::string Describe() const override { return "memory"; }

    const std::shared_ptr<MemoryPreferenceData>& Data() const { return data_; }

private:
    std::shared_ptr<MemoryPreferenceData> data_;
};

}  // namespace sq
