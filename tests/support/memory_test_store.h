// A memory-backed preference store made current for one test, with what has reached "disk" visible. Needs
// nothing above the platform layer; progress/test_store.h adds the settings record.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/store/memory_backend.h"
#include "platform/store/preference_store.h"

namespace sq::testing {

class MemoryTestStore {
public:
    MemoryTestStore() { Open(); }
    virtual ~MemoryTestStore() { scope_.reset(); }

    PreferenceStore& store() { return *store_; }

    // What a flush has written so far.
    std::optional<std::string> FlushedString(const std::string& key) const {
        auto it = data_->values.find(key);
        if (it == data_->values.end()) return std::nullopt;
        if (auto* s = std::get_if<std::string>(&it->second)) return *s;
        return std::nullopt;
    }
    std::optional<int32_t> FlushedInt(const std::string& key) const {
        auto it = data_->values.find(key);
        if (it == data_->values.end()) return std::nullopt;
        if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
        return std::nullopt;
    }
    void PutFlushed(const std::string& key, PreferenceValue value) { data_->values.insert_or_assign(key, value); }

    // Drops everything not flushed, as an app kill does, and opens the same storage again.
    void KillAndReopen() {
        scope_.reset();
        store_.reset(new PreferenceStore(std::make_unique<MemoryPreferenceBackend>(Snapshot())));
        scope_ = std::make_unique<CurrentPreferenceStoreScope>(*store_);
        OnReopened();
    }
    MemoryPreferenceData& data() { return *data_; }

protected:
    // Whatever caches what the store held must forget it.
    virtual void OnReopened() {}

private:
    // The store's destructor flushes, so an app kill reopens from a copy taken before it.
    std::shared_ptr<MemoryPreferenceData> Snapshot() {
        auto copy = std::make_shared<MemoryPreferenceData>(*data_);
        old_.push_back(std::move(store_));  // its pending writes go to the abandoned data when it closes
        data_ = copy;
        return copy;
    }
    void Open() {
        data_ = std::make_shared<MemoryPreferenceData>();
        store_ = std::make_unique<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>(data_));
        scope_ = std::make_unique<CurrentPreferenceStoreScope>(*store_);
    }

    std::shared_ptr<MemoryPreferenceData> data_;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<CurrentPreferenceStoreScope> scope_;
    std::vector<std::unique_ptr<PreferenceStore>> old_;
};

}  // namespace sq::testing
