// MemoryTestStore for tests that link the settings record: it also drops the shared settings record, which
// caches what the store held.
#pragma once
#include "progress/settings.h"
#include "support/memory_test_store.h"

namespace sq::testing {

// For tests that link the settings record.
class TestStore : public MemoryTestStore {
public:
    TestStore() { Settings::ForgetShared(); }
    ~TestStore() override { Settings::ForgetShared(); }

protected:
    void OnReopened() override { Settings::ForgetShared(); }
};

}  // namespace sq::testing
