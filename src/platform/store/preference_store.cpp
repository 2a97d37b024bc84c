// Preference store: values in memory, pending changes batched into one backend write per flush.
#include "platform/store/preference_store.h"

#include <chrono>

#include "platform/base/frame_parts.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/memory_backend.h"
#include "platform/store/sqlite_backend.h"

namespace sq {
namespace {

// While storage keeps failing, events wait in memory; past this many new ones are dropped (and said so once).
constexpr size_t kMaxPendingEvents = 10000;

// Serves preferences from memory and sends changes to a backend in batches. The constructor loads
// everything once; after that reads touch only values_, while setters also mark keys in pending_,
// true for set and false for deleted. Flush turns the marks and queued events into one write and
// forgets them only when it succeeds. This pointer is the store that Current hands out; it is not
// owned, and a store being destroyed clears it if it points to itself.
PreferenceStore* g_current = nullptr;

}  // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend) : backend_(std::move(backend)) {
    PreferenceLoadResult result = backend_->Load(values_);
    // Unusable storage is logged directly, outside the failure streak. The other load problems go
    // through ReportFailure, so the first successful write afterwards logs that saving works
    // again.
    if (result.status == PreferenceLoadStatus::Unusable) {
        values_.clear();
        Log::Error(result.problem);
    } else if (!result.problem.empty()) {
        ReportFailure(result.problem);
    }
}

PreferenceStore::~PreferenceStore() {
    if (g_current == this) g_current = nullptr;
    // The last chance to save: backend_ is still alive here because members are destroyed after
    // this body. A failure is logged, but the changes are lost with the object.
    if (HasPendingChanges()) Flush();
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    return std::make_unique<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>());
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInFolder(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir.empty() ? std::filesystem::path() : PreferenceFilePath(dataDir);
    return std::make_unique<PreferenceStore>(std::make_unique<SqlitePreferenceBackend>(file));
}

// ---- values ------------------------------------------------------------------------------------------------

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // There is no conversion between types: a key holding a string gives the default here, even if
    // the text is "5".
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const int32_t* old = std::get_if<int32_t>(&it->second); old && *old == value && !pending_.count(key)) {
            return;  // unchanged and already stored: nothing to write
        }
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    // One mark per key, whatever its history: a delete followed by a set before the flush ends as
    // true, and ten sets still write one value, the latest.
    pending_.insert_or_assign(std::string(key), true);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const std::string* old = std::get_if<std::string>(&it->second);
        if (old && *old == value && !pending_.count(key)) return;
        it->second = std::string(value);
    } else {
        values_.emplace(std::string(key), std::string(value));
    }
    pending_.insert_or_assign(std::string(key), true);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    // The mark is needed even though the value is gone from memory, since the backend may still
    // hold the key.
    pending_.insert_or_assign(std::string(key), false);
}

// The old marks can go because a replacing flush sends the whole of values_, including keys set
// after this call. Queued events are kept.
void PreferenceStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    pendingReplaceAll_ = true;
}

// ---- flushing ----------------------------------------------------------------------------------------------

bool PreferenceStore::HasPendingChanges() const {
    return pendingReplaceAll_ || !pending_.empty() || !pendingEvents_.empty();
}

bool PreferenceStore::Flush() {
    FrameParts::Scope part(FramePart::Store);
    // True here means only that nothing failed: the changes are still pending until the last hold
    // is released.
    if (flushHolds_ > 0) return true;
    if (!HasPendingChanges()) return true;
    PreferenceBatch batch;
    // When the storage file has vanished, the changes alone would leave it without the older keys,
    // so everything is sent.
    if (pendingReplaceAll_ || backend_->WantsFullState()) {
        batch.replaceAll = true;
        batch.changes.reserve(values_.size());
        for (const auto& [key, value] : values_) batch.changes.emplace_back(key, value);
    } else {
        batch.changes.reserve(pending_.size());
        for (const auto& [key, present] : pending_) {
            if (present) {
                // The lookup can't miss: a true mark is set along with the value, DeleteKey turns
                // it to false, and DeleteAll clears both maps.
                batch.changes.emplace_back(key, values_.find(key)->second);
            } else {
                batch.changes.emplace_back(key, std::nullopt);
            }
        }
    }
    // Copied rather than moved, so that the events are still queued if the write fails.
    batch.events = pendingEvents_;
    std::string error;
    if (!backend_->Write(batch, error)) {
        ReportFailure(error);
        return false;
    }
    // Reached only after a successful write; on failure the marks stay and the next flush retries
    // them with newer changes.
    pending_.clear();
    pendingReplaceAll_ = false;
    pendingEvents_.clear();
    eventOverflowReported_ = false;
    ReportSuccess();
    return true;
}

// A flush runs every time money or progress changes, so a failing disk must not flood the log: within one
// streak of failures each distinct line is logged once, and only the first few of them.
void PreferenceStore::ReportFailure(const std::string& line) {
    constexpr size_t kMaxLinesPerStreak = 3;
    for (const std::string& seen : streakFailures_) {
        if (seen == line) return;
    }
    // After three distinct lines a fourth is neither logged nor remembered until a success ends
    // the streak.
    if (streakFailures_.size() >= kMaxLinesPerStreak) return;
    streakFailures_.push_back(line);
    Log::Error(line);
}

void PreferenceStore::ReportSuccess() {
    // Without an earlier reported failure there is no recovery to announce, so ordinary flushes
    // stay silent.
    if (streakFailures_.empty()) return;
    streakFailures_.clear();
    Log::Info("Preferences saved to " + backend_->Describe() + " again");
}

// ---- events ------------------------------------------------------------------------------------------------

bool PreferenceStore::AppendEvent(std::string_view sink, std::string_view name, std::string_view paramsJson) {
    using namespace std::chrono;
    int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return AppendEvent(sink, name, paramsJson, now);
}

bool PreferenceStore::AppendEvent(std::string_view sink, std::string_view name, std::string_view paramsJson,
                                  int64_t timeMs) {
    // Checked before queueing, so one bad event can't enter a batch with good changes. The log
    // line shows at most 200 bytes of the parameters.
    if (!Json::accept(paramsJson)) {
        Log::Error("Event " + std::string(name) + " for " + std::string(sink) +
                   " dropped: its parameters are not JSON: " + std::string(paramsJson.substr(0, 200)));
        return false;
    }
    // With 9999 waiting one more is accepted; at 10000 new events are refused and the older ones
    // kept. A successful flush empties the queue and lets the warning be logged again.
    if (pendingEvents_.size() >= kMaxPendingEvents) {
        if (!eventOverflowReported_) {
            Log::Error("Events are not being saved to " + backend_->Describe() + "; dropping new ones past " +
                       std::to_string(kMaxPendingEvents));
            eventOverflowReported_ = true;
        }
        return false;
    }
    pendingEvents_.push_back({timeMs, std::string(sink), std::string(name), std::string(paramsJson)});
    return true;
}

std::vector<EventRecord> PreferenceStore::ReadEvents() const {
    std::vector<EventRecord> events;
    std::string error;
    if (!backend_->ReadEvents(events, error)) Log::Error(error);
    // Pending events are newer than the stored ones, so they go last. They are added even when the
    // backend read failed, and none appears twice because a successful flush empties the queue.
    events.insert(events.end(), pendingEvents_.begin(), pendingEvents_.end());
    return events;
}

// ---- the current store -------------------------------------------------------------------------------------

PreferenceStore& PreferenceStore::Current() {
    if (g_current) return *g_current;
    // Made on first use and then shared by later calls that find no current store, so values set
    // through it remain readable.
    static PreferenceStore* fallback = OpenInMemory().release();  // lives for the whole process on purpose
    return *fallback;
}

// Returns the previous store so that a scope can put it back; ownership doesn't change hands.
PreferenceStore* PreferenceStore::SetCurrent(PreferenceStore* store) {
    PreferenceStore* previous = g_current;
    g_current = store;
    return previous;
}

PreferenceOneWrite::PreferenceOneWrite(PreferenceStore& store) : store_(store) { ++store_.flushHolds_; }

PreferenceOneWrite::~PreferenceOneWrite() {
    // Holds nest: with two alive, the inner one takes the count from 2 to 1 and writes nothing,
    // and the outer one reaches 0 and flushes everything at once. The count drops first, or Flush
    // would still see a hold. If the write fails, the changes stay pending.
    if (--store_.flushHolds_ == 0) store_.Flush();
}

CurrentPreferenceStoreScope::CurrentPreferenceStoreScope(PreferenceStore& store)
    : previous_(PreferenceStore::SetCurrent(&store)) {}

// Nested scopes must end in reverse order, as locals do, or an older store would be put back too
// early.
CurrentPreferenceStoreScope::~CurrentPreferenceStoreScope() { PreferenceStore::SetCurrent(previous_); }

}  // namespace sq
