// The preference store: persistent 32-bit integers and strings by key, read from memory, flushed on demand.
//
// Writes change memory only; Flush() writes every pending change (and appended event) in one transaction that
// is durable when it returns. A key holds one type: reading an integer key as a string (or the other way round)
// gives the default, as a missing key does. When storage is unusable or a write fails, values stay in memory,
// the failure is logged once, and the next Flush retries.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/preference_backend.h"

namespace sq {

class PreferenceStore {
public:
    // Loads everything from backend at once; a load problem is logged and the store starts on defaults.
    explicit PreferenceStore(std::unique_ptr<PreferenceBackend> backend);
    // Flushes what is still pending (best effort, as on a clean exit).
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A store that keeps nothing beyond the process.
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    // The SQLite store "prefs.db" in dataDir (created if missing). Never fails: a bad file means defaults.
    static std::unique_ptr<PreferenceStore> OpenInFolder(const std::filesystem::path& dataDir);

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;  // either type
    const PreferenceMap& Values() const { return values_; }  // everything in memory, stored or pending
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();  // every key; the events table is kept

    // Writes everything pending in one durable transaction. True when nothing is left pending. Inside a
    // OneWrite scope it only notes the wish; the scope's end writes.
    bool Flush();
    bool HasPendingChanges() const;

    // Queues an analytics event for the events table (written by the next Flush). paramsJson must be valid
    // JSON; anything else is logged and dropped (false).
    bool AppendEvent(std::string_view sink, std::string_view name, std::string_view paramsJson);
    bool AppendEvent(std::string_view sink, std::string_view name, std::string_view paramsJson, int64_t timeMs);
    // Stored events followed by those not flushed yet, oldest first.
    std::vector<EventRecord> ReadEvents() const;

    const PreferenceBackend& Backend() const { return *backend_; }

    // The store the game's code reaches. Until SetCurrent is called it is a process-wide in-memory store.
    static PreferenceStore& Current();
    // Not owned: the caller keeps store alive while it is current. nullptr restores the in-memory store.
    // Returns what was set before (nullptr for the in-memory store).
    static PreferenceStore* SetCurrent(PreferenceStore* store);

private:
    friend class PreferenceOneWrite;
    int32_t flushHolds_ = 0;

    void ReportFailure(const std::string& line);
    void ReportSuccess();

    std::unique_ptr<PreferenceBackend> backend_;
    PreferenceMap values_;
    std::map<std::string, bool, std::less<>> pending_;  // key -> present in values_ (false: deleted)
    bool pendingReplaceAll_ = false;
    std::vector<EventRecord> pendingEvents_;
    bool eventOverflowReported_ = false;
    std::vector<std::string> streakFailures_;  // lines logged since the last good flush, each logged once
};

// Holds the store's flushes back for a scope, so that several changes, each of which would flush on its own,
// reach storage in one transaction at the scope's end: all of them or none. Scopes nest.
class PreferenceOneWrite {
public:
    explicit PreferenceOneWrite(PreferenceStore& store);
    ~PreferenceOneWrite();
    PreferenceOneWrite(const PreferenceOneWrite&) = delete;
    PreferenceOneWrite& operator=(const PreferenceOneWrite&) = delete;

private:
    PreferenceStore& store_;
};

// Makes store current for a scope, then restores whatever was current before (for tests and tools).
class CurrentPreferenceStoreScope {
public:
    explicit CurrentPreferenceStoreScope(PreferenceStore& store);
    ~CurrentPreferenceStoreScope();
    CurrentPreferenceStoreScope(const CurrentPreferenceStoreScope&) = delete;
    CurrentPreferenceStoreScope& operator=(const CurrentPreferenceStoreScope&) = delete;

private:
    PreferenceStore* previous_;
};

}  // namespace sq
