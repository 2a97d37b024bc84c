// SQLite preference backend. Every SQL text here is a constant; values always go through bound parameters.
//
// Index: small wrappers | checking a file | creating a fresh store | loading | writing | events
#include "platform/store/sqlite_backend.h"

#include <cerrno>
#include <climits>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sq {
namespace fs = std::filesystem;

namespace {

constexpr int32_t kApplicationId = 0x53515348;  // "SQSH" at offset 68 of the header marks our files
constexpr int32_t kSchemaVersion = 1;

const char* const kSchemaSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE events(id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, sink TEXT NOT NULL,"
    " name TEXT NOT NULL, params TEXT NOT NULL);"
    "PRAGMA application_id = 1397838664;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1397838664);

// ---- small wrappers ---------------------------------------------------------------------------------------

struct Db {
    sqlite3* handle = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() { Close(); }
    void Close() {
        if (handle) sqlite3_close_v2(handle);
        handle = nullptr;
    }
    std::string Error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
};

struct Stmt {
    sqlite3_stmt* handle = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(handle); }
    bool Prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(handle);
        handle = nullptr;
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &handle, nullptr) == SQLITE_OK;
    }
    void Reset() {
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
    }
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(handle, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Runs a constant statement that returns at most one interesting row; the first column as text.
bool QueryOne(sqlite3* db, const char* sql, std::string& out) {
    Stmt stmt;
    if (!stmt.Prepare(db, sql)) return false;
    int rc = sqlite3_step(stmt.handle);
    if (rc == SQLITE_ROW) {
        out = ColumnText(stmt.handle, 0);
        return true;
    }
    out.clear();
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// A file: URI for the path, with the characters that URIs reserve escaped.
std::string FileUri(const fs::path& file) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        } else {
            uri += char(c);
        }
    }
    return uri;
}

// The file may come from anywhere: refuse anything in it that could change what our statements do.
void Harden(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// ---- checking a file ---------------------------------------------------------------------------------------

// Bad is a verdict on the contents (never write to it); Unreadable may pass (an I/O error, a full disk).
enum class FileState { Missing, Ok, Bad, Unreadable };

// Looks at the file with plain reads before SQLite sees it; why says what is wrong ("is a folder ...").
FileState CheckHeader(const fs::path& file, std::string& why) {
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return FileState::Missing;
    if (ec) {
        why = "can't be examined (" + ec.message() + ")";
        return FileState::Unreadable;
    }
    if (status.type() == fs::file_type::directory) {
        why = "is a folder, not a file";
        return FileState::Bad;
    }
    if (status.type() != fs::file_type::regular) {
        why = "is not a regular file";
        return FileState::Bad;
    }
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("can't be read (") + std::strerror(errno) + ")";
        return FileState::Unreadable;
    }
    unsigned char header[100];
    ssize_t got = ::read(fd, header, sizeof header);
    int readErrno = errno;
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    if (got < 0) {
        why = std::string("can't be read (") + std::strerror(readErrno) + ")";
        return FileState::Unreadable;
    }
    if (st.st_size == 0) {
        why = "is empty, not a database";
        return FileState::Bad;
    }
    if (got < 100 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        why = "is not an SQLite database (its header is wrong)";
        return FileState::Bad;
    }
    unsigned pageSize = unsigned(header[16]) << 8 | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || st.st_size < off_t(pageSize)) {
        why = "is not a complete SQLite database (bad page size or truncated)";
        return FileState::Bad;
    }
    return FileState::Ok;
}

// A read-only connection that changes nothing on disk: with no WAL beside the file it is opened immutable,
// so SQLite creates no SHM or WAL either. With a WAL present (a run that ended without closing) the WAL has
// to be read, and SQLite may create the SHM it needs.
bool OpenReadOnly(const fs::path& file, Db& db, std::string& why) {
    std::error_code ec;
    bool walPresent = fs::exists(WithSuffix(file, "-wal"), ec);
    int rc;
    if (walPresent) {
        rc = sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READONLY, nullptr);
    } else {
        std::string uri = FileUri(file) + "?immutable=1";
        rc = sqlite3_open_v2(uri.c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc != SQLITE_OK) {
        why = "can't be opened (" + db.Error() + ")";
        return false;
    }
    Harden(db.handle);
    return true;
}

// Nothing when the table can't be read at all.
std::optional<bool> HasColumns(sqlite3* db, const char* table, std::initializer_list<const char*> expected) {
    Stmt stmt;
    if (!stmt.Prepare(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid")) return std::nullopt;
    stmt.BindText(1, table);
    auto it = expected.begin();
    bool same = true;
    int rc;
    while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) {
        if (it == expected.end() || ColumnText(stmt.handle, 0) != *it) same = false;
        if (it != expected.end()) ++it;
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return same && it == expected.end();
}

// SQLite's own verdict on a failed read: is the file itself at fault, or only the reading?
FileState ReadFailure(sqlite3* db, std::string& why) {
    int code = sqlite3_errcode(db) & 0xff;
    why = "can't be read as a database (" + std::string(sqlite3_errmsg(db)) + ")";
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? FileState::Bad : FileState::Unreadable;
}

// Is this one of our stores, in a version this build understands, and undamaged?
FileState ValidateSchema(sqlite3* db, std::string& why) {
    std::string text;
    if (!QueryOne(db, "PRAGMA application_id", text)) return ReadFailure(db, why);
    if (text != std::to_string(kApplicationId)) {
        why = "is an SQLite database but not a preference store of this game (application id " + text + ")";
        return FileState::Bad;
    }
    if (!QueryOne(db, "PRAGMA user_version", text)) return ReadFailure(db, why);
    if (text != std::to_string(kSchemaVersion)) {
        why = "has schema version " + text + " but this build reads version " + std::to_string(kSchemaVersion);
        return FileState::Bad;
    }
    std::optional<bool> prefs = HasColumns(db, "prefs", {"key", "value"});
    if (!prefs) return ReadFailure(db, why);
    std::optional<bool> events = HasColumns(db, "events", {"id", "time_ms", "sink", "name", "params"});
    if (!events) return ReadFailure(db, why);
    if (!*prefs || !*events) {
        why = "has the wrong tables or columns for a preference store";
        return FileState::Bad;
    }
    // Our writes must run nothing but themselves: a file with triggers or views was not made by us.
    if (!QueryOne(db, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')", text)) {
        return ReadFailure(db, why);
    }
    if (text != "0") {
        why = "has triggers or views that a preference store never has";
        return FileState::Bad;
    }
    if (!QueryOne(db, "PRAGMA quick_check", text)) return ReadFailure(db, why);
    if (text != "ok") {
        // The report can span lines; the log wants one.
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        if (text.size() > 160) text = text.substr(0, 160) + "...";
        why = "is damaged (integrity check: " + text + ")";
        return FileState::Bad;
    }
    return FileState::Ok;
}

FileState ValidateFile(const fs::path& file, std::string& why) {
    FileState state = CheckHeader(file, why);
    if (state != FileState::Ok) return state;
    Db db;
    if (!OpenReadOnly(file, db, why)) return FileState::Unreadable;
    return ValidateSchema(db.handle, why);
}

bool LoadRows(sqlite3* db, PreferenceMap& values, std::string& why) {
    Stmt stmt;
    if (!stmt.Prepare(db, "SELECT key, value FROM prefs")) {
        why = "can't be read (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt.handle, 0) != SQLITE_TEXT) {
            why = "has a key that is not text";
            return false;
        }
        std::string key = ColumnText(stmt.handle, 0);
        switch (sqlite3_column_type(stmt.handle, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(stmt.handle, 1);
            if (v < INT32_MIN || v > INT32_MAX) {
                why = "holds " + std::to_string(v) + " for key \"" + key + "\", outside the 32-bit range";
                return false;
            }
            values.insert_or_assign(std::move(key), int32_t(v));
            break;
        }
        case SQLITE_TEXT: values.insert_or_assign(std::move(key), ColumnText(stmt.handle, 1)); break;
        default: why = "holds a value of the wrong type for key \"" + key + "\""; return false;
        }
    }
    if (rc != SQLITE_DONE) {
        why = "can't be read (" + std::string(sqlite3_errmsg(db)) + ")";
        return false;
    }
    return true;
}

// ---- creating a fresh store --------------------------------------------------------------------------------

bool FsyncPath(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Builds the empty store beside the target and moves it into place, so the target name only ever holds a
// complete store. An existing target is never replaced.
bool CreateFresh(const fs::path& file, std::string& error) {
    const fs::path tmp = WithSuffix(file, ".new");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) RemoveQuietly(WithSuffix(tmp, suffix));
    const std::string prefix = "Couldn't save preferences: can't create " + file.string() + " (will retry): ";
    {
        Db db;
        if (sqlite3_open_v2(tmp.c_str(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            error = prefix + db.Error();
            RemoveQuietly(tmp);
            return false;
        }
        std::string mode;
        bool ok = QueryOne(db.handle, "PRAGMA journal_mode=WAL", mode) && mode == "wal" &&
                  Exec(db.handle, "PRAGMA synchronous=FULL") && Exec(db.handle, "BEGIN IMMEDIATE") &&
                  Exec(db.handle, kSchemaSql) && Exec(db.handle, "COMMIT");
        if (!ok) {
            error = prefix + db.Error();
            db.Close();
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) RemoveQuietly(WithSuffix(tmp, suffix));
            return false;
        }
        // Closing the last connection checkpoints the WAL into the file and removes the WAL.
    }
    if (!FsyncPath(tmp, O_RDONLY)) {
        error = prefix + std::strerror(errno);
        RemoveQuietly(tmp);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page's file system has neither RENAME_NOREPLACE nor hard links, and one page owns the folder.
    int rc = -1;
    if (::access(file.c_str(), F_OK) == 0) {
        errno = EEXIST;
    } else {
        rc = ::rename(tmp.c_str(), file.c_str());
    }
#else
    int rc = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {  // file systems without RENAME_NOREPLACE
        rc = ::link(tmp.c_str(), file.c_str());
        if (rc == 0) RemoveQuietly(tmp);
    }
#endif
    if (rc != 0) {
        int e = errno;
        RemoveQuietly(tmp);
        // Someone else made it meanwhile: use theirs, after the usual checks.
        if (e == EEXIST) return true;
        error = prefix + std::strerror(e);
        return false;
    }
    FsyncPath(file.parent_path().empty() ? fs::path(".") : file.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

bool EnsureFolder(const fs::path& file, std::string& error) {
    fs::path dir = file.parent_path();
    if (dir.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "Couldn't save preferences: folder " + dir.string() + " can't be created (" +
                (ec ? ec.message() : std::string("not a folder")) + ") (will retry)";
        return false;
    }
    return true;
}

std::string UnusableLine(const fs::path& file, const std::string& why) {
    return "Preference store " + file.string() + " " + why + "; running on defaults and leaving the file as it is";
}

std::string NotSavingLine(const fs::path& file, const std::string& why) {
    return "Preference store " + file.string() + " " + why + "; changes are kept in memory only and not saved";
}

}  // namespace

// ---- writing -----------------------------------------------------------------------------------------------

struct SqlitePreferenceBackend::Writer {
    Db db;
    Stmt begin, commit, rollback, upsert, remove, removeAll, insertEvent;
    dev_t dev = 0;  // the file the connection has open, to notice when the path no longer leads to it
    ino_t ino = 0;
};

namespace {
// True when the open connection's file is no longer the one at the path (the data folder was deleted or
// replaced while the game ran): writes through it would report success and be lost.
bool PathLeftTheFile(const fs::path& file, dev_t dev, ino_t ino) {
    struct stat st {};
    return ::stat(file.c_str(), &st) != 0 || st.st_dev != dev || st.st_ino != ino;
}
}  // namespace

SqlitePreferenceBackend::SqlitePreferenceBackend(fs::path file) : file_(std::move(file)) {}

SqlitePreferenceBackend::~SqlitePreferenceBackend() = default;

PreferenceLoadResult SqlitePreferenceBackend::Load(PreferenceMap& values) {
    if (file_.empty()) {
        unusable_ = "has no folder (no home folder was found)";
        return {PreferenceLoadStatus::Unusable, "Preference store has no data folder (no home folder was found); "
                                                "running on defaults and nothing will be saved"};
    }
    std::string problem;
    if (!EnsureFolder(file_, problem)) return {PreferenceLoadStatus::Empty, problem};
    // Any failure here leaves the file alone for the whole run, even one that might pass: writing our defaults
    // over values we could not read would lose them.
    std::string why;
    FileState state = CheckHeader(file_, why);
    if (state == FileState::Missing) return {PreferenceLoadStatus::Empty, {}};
    Db db;
    if (state != FileState::Ok || !OpenReadOnly(file_, db, why) || ValidateSchema(db.handle, why) != FileState::Ok ||
        !LoadRows(db.handle, values, why)) {
        values.clear();
        unusable_ = why;
        return {PreferenceLoadStatus::Unusable, UnusableLine(file_, why)};
    }
    return {values.empty() ? PreferenceLoadStatus::Empty : PreferenceLoadStatus::Loaded, {}};
}

bool SqlitePreferenceBackend::WantsFullState() const {
    if (writer_) return PathLeftTheFile(file_, writer_->dev, writer_->ino);
    std::error_code ec;
    return unusable_.empty() && !fs::exists(file_, ec);
}

bool SqlitePreferenceBackend::OpenWriter(std::string& error) {
    if (!EnsureFolder(file_, error)) return false;
    const std::string prefix = "Couldn't save preferences to " + file_.string() + ": ";
    const char* const suffix = " (will retry)";
    std::string why;
    if (CheckHeader(file_, why) == FileState::Missing && !CreateFresh(file_, error)) return false;
    // Checked again: the file may have been replaced since it was loaded, or this may follow a failed write.
    switch (ValidateFile(file_, why)) {
    case FileState::Ok: break;
    case FileState::Bad: unusable_ = why; error = NotSavingLine(file_, why); return false;
    case FileState::Missing:
    case FileState::Unreadable: error = prefix + "the file " + why + suffix; return false;
    }
    auto writer = std::make_unique<Writer>();
    sqlite3*& db = writer->db.handle;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = prefix + writer->db.Error() + suffix;
        return false;
    }
    Harden(db);
    sqlite3_busy_timeout(db, 2000);
    std::string mode;
    if (!QueryOne(db, "PRAGMA journal_mode=WAL", mode) || mode != "wal") {
        error = prefix + (mode.empty() ? writer->db.Error() : "can't use write-ahead logging (mode " + mode + ")") +
                suffix;
        return false;
    }
    bool ok = Exec(db, "PRAGMA synchronous=FULL") && writer->begin.Prepare(db, "BEGIN IMMEDIATE") &&
              writer->commit.Prepare(db, "COMMIT") && writer->rollback.Prepare(db, "ROLLBACK") &&
              writer->upsert.Prepare(db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value") &&
              writer->remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") &&
              writer->removeAll.Prepare(db, "DELETE FROM prefs") &&
              writer->insertEvent.Prepare(db, "INSERT INTO events(time_ms, sink, name, params) "
                                              "VALUES(?1, ?2, ?3, ?4)");
    if (!ok) {
        error = prefix + writer->db.Error() + suffix;
        return false;
    }
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
        writer->dev = st.st_dev;
        writer->ino = st.st_ino;
    }
    writer_ = std::move(writer);
    return true;
}

bool SqlitePreferenceBackend::Write(const PreferenceBatch& batch, std::string& error) {
    if (!unusable_.empty()) {
        error = NotSavingLine(file_, unusable_);
        return false;
    }
    if (writer_ && PathLeftTheFile(file_, writer_->dev, writer_->ino)) writer_.reset();  // start a new file
    if (!writer_ && !OpenWriter(error)) return false;
    Writer& w = *writer_;
    std::string failure;
    auto step = [&](Stmt& stmt) {
        int rc = sqlite3_step(stmt.handle);
        bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!done && failure.empty()) failure = w.db.Error();
        stmt.Reset();
        return done;
    };
    bool ok = step(w.begin);
    if (ok && batch.replaceAll) ok = step(w.removeAll);
    for (size_t i = 0; ok && i < batch.changes.size(); ++i) {
        const auto& [key, value] = batch.changes[i];
        Stmt& stmt = value ? w.upsert : w.remove;
        stmt.BindText(1, key);
        if (value) {
            if (const int32_t* n = std::get_if<int32_t>(&*value)) {
                sqlite3_bind_int(stmt.handle, 2, *n);
            } else {
                stmt.BindText(2, std::get<std::string>(*value));
            }
        }
        ok = step(stmt);
    }
    for (size_t i = 0; ok && i < batch.events.size(); ++i) {
        const EventRecord& e = batch.events[i];
        sqlite3_bind_int64(w.insertEvent.handle, 1, e.timeMs);
        w.insertEvent.BindText(2, e.sink);
        w.insertEvent.BindText(3, e.name);
        w.insertEvent.BindText(4, e.paramsJson);
        ok = step(w.insertEvent);
    }
    if (ok) ok = step(w.commit);
    if (ok) return true;
    error = "Couldn't save preferences to " + file_.string() + ": " + failure + " (will retry)";
    if (!sqlite3_get_autocommit(w.db.handle)) step(w.rollback);
    // The connection stays for the retry once it is back outside a transaction (a full disk changes nothing
    // about it); if even that failed, the next write starts from a fresh connection.
    if (!sqlite3_get_autocommit(w.db.handle)) writer_.reset();
    return false;
}

// ---- events ------------------------------------------------------------------------------------------------

bool SqlitePreferenceBackend::ReadEvents(std::vector<EventRecord>& out, std::string& error) {
    if (!unusable_.empty()) return true;  // nothing of ours is stored there
    Db readOnly;
    sqlite3* db = writer_ ? writer_->db.handle : nullptr;
    if (!db) {
        std::string why;
        FileState state = CheckHeader(file_, why);
        if (state == FileState::Missing) return true;
        if (state != FileState::Ok || !OpenReadOnly(file_, readOnly, why)) {
            error = "Couldn't read events: preference store " + file_.string() + " " + why;
            return false;
        }
        db = readOnly.handle;
    }
    Stmt stmt;
    if (!stmt.Prepare(db, "SELECT time_ms, sink, name, params FROM events ORDER BY id")) {
        error = "Couldn't read events from " + file_.string() + ": " + sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) {
        out.push_back({sqlite3_column_int64(stmt.handle, 0), ColumnText(stmt.handle, 1), ColumnText(stmt.handle, 2),
                       ColumnText(stmt.handle, 3)});
    }
    if (rc != SQLITE_DONE) {
        error = "Couldn't read events from " + file_.string() + ": " + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

}  // namespace sq
