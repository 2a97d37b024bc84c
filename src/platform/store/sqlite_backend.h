// The SQLite preference backend: one database file holding the prefs and events tables, WAL, synchronous FULL.
//
// A file that is not a store this game made (wrong header, foreign or newer schema, damaged pages, a folder in
// its place, unreadable) is reported and never written: it is checked through a read-only connection before a
// writable one is opened, so not even a WAL or SHM file appears beside it.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/store/preference_backend.h"

namespace sq {

class SqlitePreferenceBackend final : public PreferenceBackend {
public:
    explicit SqlitePreferenceBackend(std::filesystem::path file);
    ~SqlitePreferenceBackend() override;

    PreferenceLoadResult Load(PreferenceMap& values) override;
    bool Write(const PreferenceBatch& batch, std::string& error) override;
    bool WantsFullState() const override;
    bool ReadEvents(std::vector<EventRecord>& out, std::string& error) override;
    std::string Describe() const override { return file_.string(); }

    const std::filesystem::path& File() const { return file_; }

private:
    struct Writer;
    bool OpenWriter(std::string& error);

    std::filesystem::path file_;
    std::unique_ptr<Writer> writer_;  // the read-write connection, opened at the first write
    std::string unusable_;            // why the file must not be touched; empty while it is fine
};

}  // namespace sq
