// The storage behind the preference store: load everything once, write batches of changes in one transaction.
// SQLite on desktop; a browser or phone build can supply its own backend without touching the store.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sq {

// A stored value is a 32-bit integer or a string (any bytes, including NUL).
using PreferenceValue = std::variant<int32_t, std::string>;
using PreferenceMap = std::map<std::string, PreferenceValue, std::less<>>;

// One row of the events table that analytics sinks append to.
struct EventRecord {
    int64_t timeMs = 0;  // wall clock, milliseconds since the Unix epoch
    std::string sink;
    std::string name;
    std::string paramsJson;  // a JSON value, normally an object
    bool operator==(const EventRecord&) const = default;
};

// Everything one flush writes. Applied in this order: replaceAll, then changes, then events.
struct PreferenceBatch {
    bool replaceAll = false;  // delete every stored key first (DeleteAll, or a full rewrite)
    std::vector<std::pair<std::string, std::optional<PreferenceValue>>> changes;  // no value: delete the key
    std::vector<EventRecord> events;
};

enum class PreferenceLoadStatus : int32_t {
    Loaded = 0,    // values came from storage
    Empty = 1,     // nothing stored yet; writes may still work (problem may say why they won't for now)
    Unusable = 2,  // storage exists but can't be read or isn't ours: run on defaults, never write to it
};

struct PreferenceLoadResult {
    PreferenceLoadStatus status = PreferenceLoadStatus::Empty;
    std::string problem;  // one log line naming the file and what is wrong; empty when all is well
};

class PreferenceBackend {
public:
    virtual ~PreferenceBackend() = default;

    // Reads every stored value into values (which starts empty). Called once, before any write.
    virtual PreferenceLoadResult Load(PreferenceMap& values) = 0;

    // Writes the whole batch in one transaction, durable when this returns true. On false nothing of the
    // batch is stored, error holds one log line, and the same batch may be written again later.
    virtual bool Write(const PreferenceBatch& batch, std::string& error) = 0;

    // True when the next write would start from empty storage (the file is gone or was never made), so the
    // store should send every value it holds rather than only the changes.
    virtual bool WantsFullState() const { return false; }

    // Appends the stored events, oldest first. False and error set when they can't be read.
    virtual bool ReadEvents(std::vector<EventRecord>& out, std::string& error) = 0;

    // Where the data lives, for log lines.
    virtual std::string Describe() const = 0;
};

}  // namespace sq
