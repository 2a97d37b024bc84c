// Preference store tests: values and types, batching and retries, the SQLite file surviving reopen, SIGKILL
// and bad files, write failures, events, and the current-store accessor.
//
// The kill tests start this same test binary again as a child (fork + exec of /proc/self/exe with
// SQUISH_STORE_CHILD set); the child does its work before main runs and reports flushes through a pipe.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/memory_backend.h"
#include "platform/store/preference_store.h"
#include "platform/store/sqlite_backend.h"

// Runs PreferenceStore over three kinds of backend: memory, a recorder that keeps the batches it
// is given, and the SQLite file in a fresh temporary folder. The file tests change values, flush,
// open the folder again and compare the whole state as text, so a mismatch prints both maps. In
// the kill tests the parent learns the child's progress from the pipe, then replays the same
// flushes on a memory store up to the sequence number found on disk and expects an equal map.
extern char** environ;

namespace sq {
namespace {
namespace fs = std::filesystem;

// ---- helpers -----------------------------------------------------------------------------------------------

std::string Show(const PreferenceValue& v) {
    // The type is part of the text, so the int 12 and the string "12" compare as different.
    if (const int32_t* n = std::get_if<int32_t>(&v)) return "int " + std::to_string(*n);
    const std::string& s = std::get<std::string>(v);
    std::string out = "string(" + std::to_string(s.size()) + ") \"";
    // The size printed before the quote is the full one. A string of 200000 characters shows as
    // string(200000) with its first 40 characters, so for long strings a comparison covers the
    // size and that beginning.
    out += s.size() > 40 ? s.substr(0, 40) + "..." : s;
    return out + "\"";
}

std::string Show(const PreferenceMap& values) {
    std::ostringstream out;
    out << "{";
    // Tests compare two maps through this text, which relies on equal maps being walked in the
    // same order.
    for (const auto& [key, value] : values) out << " " << key << ": " << Show(value) << ";";
    out << " }";
    return out.str();
}

// A fresh folder under the system temp folder, removed afterwards (permissions restored first).
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable string
        // and holds the real folder name after the call.
        std::string pattern = (fs::temp_directory_path() / "squish-store-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << std::strerror(errno);
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // An entry gets its owner bits back before the iterator advances, because advancing is
        // what opens a subfolder. Errors go into ec throughout: an exception leaving a destructor
        // would end the test program.
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> FolderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the listing comparable with a literal or with
    // an earlier listing.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return "[" + out + "]";
}

size_t CountErrors(const LogCapture& log) {
    size_t n = 0;
    for (const auto& line : log.lines()) n += line.level == LogLevel::Error;
    return n;
}

std::string ShowLog(const LogCapture& log) {
    std::string out;
    for (const auto& line : log.lines()) {
        out += (line.level == LogLevel::Error ? "\n  error: " : "\n  info: ") + line.text;
    }
    return out.empty() ? " (nothing logged)" : out;
}

// Writing to a folder we made read-only still works for root (and anyone with CAP_DAC_OVERRIDE).
bool FolderPermissionsBite(const fs::path& dir) {
    // The answer comes from really trying to create a file, since a user id alone does not tell
    // which capabilities the process has. The folder passed in must itself be writable, or the
    // probe can't be made.
    fs::path probe = dir / "probe";
    fs::create_directory(probe);
    fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
    int fd = ::open((probe / "x").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    // Write permission has to return before the removal: if the file was created after all, it
    // can't be unlinked from a read-only folder by an ordinary user.
    fs::permissions(probe, fs::perms::owner_all);
    fs::remove_all(probe);
    return fd < 0;
}

// The values every durability test stores: edges of the int range, empty and binary strings, a big string,
// keys that would break string-built SQL.
const PreferenceMap& EdgeValues() {
    // A function-local static is built on first use, which also works in the child, where this is
    // called before main and during static initialisation. The reference stays valid for the rest
    // of the run.
    static const PreferenceMap values = [] {
        PreferenceMap v;
        v["_coins"] = 1250;
        v["_levelIndex"] = 0;
        v["min"] = INT32_MIN;
        v["max"] = INT32_MAX;
        v["settings.json"] = std::string(R"({"sound":true,"music":false,"vibration":true})");
        v["empty"] = std::string();
        // The explicit length keeps the zero bytes: the four bytes are a, 0, b, 0, while building
        // from the bare literal would stop after the a. The key with a zero byte further down
        // gives its length of 12 for the same reason.
        v["nul"] = std::string("a\0b\0", 4);
        v["utf8 \xC3\xA9\xF0\x9F\x8D\xAE"] = std::string("gel\xC3\xA9\xE3\x81\x82");
        v["quote'); DROP TABLE prefs; --"] = std::string("'\"");
        // SQLite pages hold at most 65536 bytes, so a value of this size has to be spread over
        // several of them.
        v["big"] = std::string(200000, 'j');
        v[std::string("key\0with nul", 12)] = 7;
        v[""] = -1;
        return v;
    }();
    return values;
}

void StoreAll(PreferenceStore& store, const PreferenceMap& values) {
    for (const auto& [key, value] : values) {
        if (const int32_t* n = std::get_if<int32_t>(&value)) {
            store.SetInt(key, *n);
        } else {
            store.SetString(key, std::get<std::string>(value));
        }
    }
}

// ---- the child process of the kill tests --------------------------------------------------------------------

// What flush number j changes; the child and the checking parent both run it, so the state after any flush
// is known exactly.
void ApplyFlush(PreferenceStore& store, int32_t j) {
    // Flushes 28, 57 and so on begin with a delete-all, so clearing and new values travel in one
    // batch. Because seq is set again below, a store that has completed a flush has that key.
    if (j % 29 == 28) store.DeleteAll();
    // Overwritten by the loop right below, where r = 0 stores j * 4 under the same key. The
    // negative value must not show up after the flush; the last write in a batch wins.
    store.SetInt("burst0", -j);
    for (int r = 0; r < 4; ++r) store.SetInt("burst" + std::to_string(r), j * 4 + r);
    store.SetInt("seq", j);
    // The length changes from flush to flush, from no padding at j = 0 to 96 * 40 = 3840
    // characters at j = 96, so the stored row grows and shrinks.
    store.SetString("text", "flush " + std::to_string(j) + std::string(size_t(j % 97) * 40, 'x'));
    // Thirteen slots are reused in turn. Flush 3 sets slot3 and deletes slot8; slot3 itself is
    // deleted by flush 11, since (11 + 5) % 13 is 3, and set again by flush 16.
    store.SetInt("slot" + std::to_string(j % 13), j);
    store.DeleteKey("slot" + std::to_string((j + 5) % 13));
    // The flush number doubles as the event's time, which lets the parent check that event j is
    // found at index j.
    store.AppendEvent("test", "flush", "{\"seq\":" + std::to_string(j) + "}", j);
}

// Replays from flush 0 because the result depends on history: which slots exist follows from
// earlier flushes and from the last delete-all. No flush is needed, as Values already includes
// pending changes. With last = -1 the map is empty.
PreferenceMap StateAfterFlush(int32_t last) {
    PreferenceStore store(std::make_unique<MemoryPreferenceBackend>());
    for (int32_t j = 0; j <= last; ++j) ApplyFlush(store, j);
    return store.Values();
}

// Uses a plain write instead of a buffered stream: once write has returned, the line is in the
// pipe and outlives the process, whereas text in a stream buffer would be lost with SIGKILL.
void Report(int fd, const std::string& line) {
    std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
}

[[noreturn]] void WaitToBeKilled() {
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
}

int RunChild(std::string_view mode, const char* dir, int fd) {
    Log::SetQuiet(true);
    auto store = PreferenceStore::OpenInFolder(dir);
    if (mode == "once") {
        // This value is flushed on its own first, so the deletion in the second flush has to
        // remove a row that is already stored, not merely cancel a pending change.
        store->SetString("gone", "soon deleted");
        if (!store->Flush()) Report(fd, "fail");
        store->DeleteKey("gone");
        StoreAll(*store, EdgeValues());
        store->AppendEvent("test", "once", R"({"edge":true})", 42);
        // The parent takes this line as the promise that everything above is on disk, so it must
        // not be sent before Flush has returned.
        Report(fd, store->Flush() ? "flushed" : "fail");
        WaitToBeKilled();
    }
    if (mode == "burst") {
        // Continues where the previous run's child was killed: a stored seq of 41 makes this one
        // start at 42, and a fresh folder starts at 0. The loop does not wait for the parent, so
        // it can be several flushes ahead when the kill comes.
        for (int32_t j = store->HasKey("seq") ? store->GetInt("seq") + 1 : 0;; ++j) {
            ApplyFlush(*store, j);
            if (!store->Flush()) {
                Report(fd, "fail");
                WaitToBeKilled();
            }
            // A number is reported before the next flush begins. The parent's check that at most
            // one finished flush is unreported depends on this order.
            Report(fd, std::to_string(j));
        }
    }
    // Reached for a mode name that matches neither branch; the value becomes the exit code.
    return 3;
}

// Its initialiser runs before main, and in a child it ends the process through _exit, so neither
// the tests nor static destructors run there. In a normal run the variable is absent and the value
// is plain false. Other translation units may not have initialised their globals yet at this
// point, so code reached from RunChild should not count on them.
[[maybe_unused]] const bool kRanAsChild = [] {
    const char* mode = std::getenv("SQUISH_STORE_CHILD");
    if (!mode) return false;
    const char* dir = std::getenv("SQUISH_STORE_CHILD_DIR");
    const char* fd = std::getenv("SQUISH_STORE_CHILD_FD");
    _exit(dir && fd ? RunChild(mode, dir, std::atoi(fd)) : 2);
}();

// A child started in one of the modes above, killed with SIGKILL by the test (or when it goes out of scope).
class Child {
public:
    Child(const std::string& mode, const fs::path& dir) {
        int fds[2];
        // Both ends are closed on exec by default, so other programs started by this process don't
        // inherit them. The new child reopens the way for the write end alone by clearing its
        // flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        readFd_ = fds[0];
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // The 18 characters are the common prefix of the three variables, so one comparison
            // drops old values of all of them. Otherwise an inherited entry would stand before the
            // new one, and getenv could return the stale value.
            if (std::strncmp(*e, "SQUISH_STORE_CHILD", 18) != 0) env.emplace_back(*e);
        }
        env.push_back("SQUISH_STORE_CHILD=" + mode);
        env.push_back("SQUISH_STORE_CHILD_DIR=" + dir.string());
        env.push_back("SQUISH_STORE_CHILD_FD=" + std::to_string(fds[1]));
        std::vector<char*> envp;
        // Pointers are taken only after the last string has been added: growing the vector moves
        // the strings, and short ones keep their text inside the object, so earlier pointers would
        // dangle.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char arg0[] = "preference-store-child";
        char* argv[] = {arg0, nullptr};
        pid_ = ::fork();
        // The argument and environment arrays are ready before the fork, leaving just system calls
        // here; allocating could hang if another thread held the allocator's lock at the fork. The
        // death signal makes the kernel kill the child if the test process dies first. Exit code
        // 127 is reached when execve fails, and the parent then sees the pipe close.
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(fds[1], F_SETFD, 0);
            ::execve("/proc/self/exe", argv, envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
    }
    ~Child() {
        // Also covers a test that leaves early through a failed ASSERT. After an explicit Kill
        // this second call does nothing, because pid_ is already -1.
        Kill();
        if (readFd_ >= 0) ::close(readFd_);
    }

    // The next line the child reported; nothing once it has closed the pipe (exited or been killed). The
    // timeout only guards against a hung child.
    std::optional<std::string> ReadLine(int timeoutMs = 60000) {
        for (;;) {
            // Buffered text is served before the pipe is read again, since one read can bring
            // several lines. From "12\n13\n1" the calls return 12, then 13, and the lone 1 waits
            // for the rest of its line.
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{readFd_, POLLIN, 0};
            int ready = ::poll(&p, 1, timeoutMs);
            if (ready < 0 && errno == EINTR) continue;
            // A closed pipe does not end up here: poll reports the hang-up as ready, and the read
            // below then returns 0.
            if (ready <= 0) {
                ADD_FAILURE() << "the child reported nothing within " << timeoutMs << " ms";
                return std::nullopt;
            }
            char chunk[4096];
            ssize_t got = ::read(readFd_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            // read returns 0 once no write end is open any more. The constructor closed the
            // parent's copy after the fork, so the child's death is enough. A last line without
            // its newline is dropped.
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(got));
        }
    }

    // SIGKILL and reap; true when the child died of that signal (and not earlier of something else).
    bool Kill() {
        // Returns false without sending a signal when the fork failed or the child was reaped
        // before; kill with -1 would address every process the user may signal.
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Waiting also guarantees that the child is gone, with its file locks and descriptors
        // released, before the test opens the same store.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        // Sending the signal to a child that has already exited succeeds as long as it is not
        // reaped, so only the wait status tells whether SIGKILL was the cause.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    std::string buffer_;
};

// ---- values and types ---------------------------------------------------------------------------------------

TEST(PreferenceStoreValues, TypesDefaultsAndDeletes) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> setup;
        std::string key;
        int32_t expectInt;      // GetInt(key, -7)
        std::string expectStr;  // GetString(key, "dflt")
        bool expectHas;
    };
    const Case cases[] = {
        {"missing key", [](PreferenceStore&) {}, "_coins", -7, "dflt", false},
        {"int", [](PreferenceStore& s) { s.SetInt("_coins", 40); }, "_coins", 40, "dflt", true},
        {"zero int", [](PreferenceStore& s) { s.SetInt("_coins", 0); }, "_coins", 0, "dflt", true},
        {"string", [](PreferenceStore& s) { s.SetString("k", "v"); }, "k", -7, "v", true},
        {"empty string", [](PreferenceStore& s) { s.SetString("k", ""); }, "k", -7, "", true},
        {"string of digits is not an int", [](PreferenceStore& s) { s.SetString("k", "12"); }, "k", -7, "12", true},
        {"int replaced by string", [](PreferenceStore& s) { s.SetInt("k", 3); s.SetString("k", "x"); }, "k", -7, "x",
         true},
        {"string replaced by int", [](PreferenceStore& s) { s.SetString("k", "x"); s.SetInt("k", 3); }, "k", 3, "dflt",
         true},
        {"deleted", [](PreferenceStore& s) { s.SetInt("k", 3); s.DeleteKey("k"); }, "k", -7, "dflt", false},
        {"deleted then set", [](PreferenceStore& s) { s.SetInt("k", 3); s.DeleteKey("k"); s.SetInt("k", 4); }, "k", 4,
         "dflt", true},
        {"delete all", [](PreferenceStore& s) { s.SetInt("k", 3); s.SetString("j", "x"); s.DeleteAll(); }, "k", -7,
         "dflt", false},
        {"set after delete all", [](PreferenceStore& s) { s.SetInt("k", 3); s.DeleteAll(); s.SetInt("k", 5); }, "k",
         5, "dflt", true},
        {"empty key", [](PreferenceStore& s) { s.SetInt("", 9); }, "", 9, "dflt", true},
        {"other key untouched", [](PreferenceStore& s) { s.SetInt("a", 1); }, "b", -7, "dflt", false},
    };
    for (const Case& c : cases) {
        auto store = PreferenceStore::OpenInMemory();
        c.setup(*store);
        // No case stores -7 or "dflt", so getting one back proves that the default was used. A key
        // holding the other type counts as present for HasKey but yields the default from the
        // getter: the string "12" gives -7 from GetInt.
        EXPECT_EQ(store->GetInt(c.key, -7), c.expectInt) << c.name << ": GetInt(\"" << c.key << "\", -7)";
        EXPECT_EQ(store->GetString(c.key, "dflt"), c.expectStr) << c.name << ": GetString(\"" << c.key << "\")";
        EXPECT_EQ(store->HasKey(c.key), c.expectHas) << c.name << ": HasKey(\"" << c.key << "\")";
    }
}

// ---- batching and retries, over a backend that records what it is asked to write ---------------------------

struct RecordingBackend final : PreferenceBackend {
    // The store owns its own copy of the backend. Both copies point at this one object, through
    // which the test reads the batches and switches failures on while the store is running.
    struct Shared {
        PreferenceMap stored;
        std::vector<PreferenceBatch> batches;
        std::string failWith;  // non-empty: every write fails with this line
        bool wantsFull = false;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    PreferenceLoadResult Load(PreferenceMap& values) override {
        values = shared->stored;
        return {PreferenceLoadStatus::Loaded, {}};
    }
    bool Write(const PreferenceBatch& batch, std::string& error) override {
        // Recorded before the failure check, so refused batches are in the list too; tests look at
        // back() for the latest attempt.
        shared->batches.push_back(batch);
        if (!shared->failWith.empty()) {
            error = shared->failWith;
            return false;
        }
        // Clearing has to come before the changes are applied, because the batch then carries the
        // values that were set after the delete-all.
        if (batch.replaceAll) shared->stored.clear();
        for (const auto& [k, v] : batch.changes) {
            // An empty optional stands for a deleted key.
            if (v) {
                shared->stored.insert_or_assign(k, *v);
            } else {
                shared->stored.erase(k);
            }
        }
        return true;
    }
    bool WantsFullState() const override { return shared->wantsFull; }
    bool ReadEvents(std::vector<EventRecord>&, std::string&) override { return true; }
    std::string Describe() const override { return "recording"; }
};

std::string ShowBatch(const PreferenceBatch& b) {
    std::string out = b.replaceAll ? "replaceAll" : "changes";
    for (const auto& [k, v] : b.changes) out += " " + k + "=" + (v ? Show(*v) : "deleted");
    return out + " events " + std::to_string(b.events.size());
}

TEST(PreferenceStoreFlush, WritesOnlyWhatChangedInOneBatch) {
    RecordingBackend backend;
    auto shared = backend.shared;
    shared->stored = {{"_coins", 10}, {"old", std::string("x")}, {"same", 5}};
    // Copying the backend copies the shared pointer, not the record, so shared still sees what
    // this store writes.
    PreferenceStore store(std::make_unique<RecordingBackend>(backend));

    EXPECT_TRUE(store.Flush());
    // The streamed message is evaluated only if the check fails, so batches[0] is not touched
    // while the vector is empty.
    EXPECT_TRUE(shared->batches.empty()) << "nothing pending, yet wrote: " << ShowBatch(shared->batches[0]);

    store.SetInt("same", 5);  // equal to what is stored: no write needed
    store.SetInt("_coins", 11);
    store.SetInt("_coins", 12);
    store.DeleteKey("old");
    // Deleting a key that does not exist leaves no trace in the batch. Of the six calls, three
    // entries remain: _coins with its last value 12, old as deleted, and new.
    store.DeleteKey("never there");
    store.SetString("new", "n");
    EXPECT_TRUE(store.HasPendingChanges());
    ASSERT_TRUE(store.Flush());
    ASSERT_EQ(shared->batches.size(), 1u);
    EXPECT_EQ(ShowBatch(shared->batches[0]), "changes _coins=int 12 new=string(1) \"n\" old=deleted events 0");
    EXPECT_FALSE(store.HasPendingChanges());

    store.SetInt("a", 1);
    // Drops the pending a = 1 as well. The batch is marked replaceAll and lists b alone, and
    // storage ends up with just that key.
    store.DeleteAll();
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ShowBatch(shared->batches.back()), "replaceAll b=int 2 events 0");
    EXPECT_EQ(Show(shared->stored), Show(PreferenceMap{{"b", 2}}));

    // A backend that lost its storage gets everything, not just the last change.
    store.SetInt("c", 3);
    shared->wantsFull = true;
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ShowBatch(shared->batches.back()), "replaceAll b=int 2 c=int 3 events 0");
}

TEST(PreferenceStoreFlush, FailedWritesStayPendingAndAreLoggedOnce) {
    RecordingBackend backend;
    auto shared = backend.shared;
    shared->stored = {{"_coins", 10}};
    PreferenceStore store(std::make_unique<RecordingBackend>(backend));
    LogCapture log;

    shared->failWith = "Couldn't save preferences to X: disk is full (will retry)";
    store.SetInt("_coins", 20);
    store.AppendEvent("local", "level_start", R"({"level_name":"1"})", 1);
    // Each round fails and then changes another value, so the pending set keeps changing while the
    // error text stays the same. The last round leaves frame at 4, which is what the later
    // successful batch contains.
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(store.Flush()) << "frame " << frame;
        store.SetInt("frame", frame);
    }
    EXPECT_EQ(CountErrors(log), 1u) << "five identical failures should log one line:" << ShowLog(log);
    EXPECT_TRUE(log.Contains(shared->failWith, LogLevel::Error)) << ShowLog(log);
    EXPECT_EQ(store.GetInt("_coins"), 20);
    EXPECT_EQ(shared->stored.at("_coins"), PreferenceValue(10)) << "a failed write must not change storage";

    // Whether a failure is logged again depends on its text, so a new reason raises the count from
    // 1 to 2.
    shared->failWith = "Couldn't save preferences to X: I/O error (will retry)";
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(CountErrors(log), 2u) << "a different failure is news:" << ShowLog(log);

    shared->failWith.clear();
    EXPECT_TRUE(store.Flush());
    // The first success carries everything collected during the failures in one batch: the latest
    // value of both keys and the event that was appended before the first attempt.
    EXPECT_EQ(ShowBatch(shared->batches.back()), "changes _coins=int 20 frame=int 4 events 1");
    EXPECT_TRUE(log.Contains("Preferences saved to recording again", LogLevel::Info)) << ShowLog(log);
    EXPECT_FALSE(store.HasPendingChanges());

    shared->failWith = "Couldn't save preferences to X: disk is full (will retry)";
    // The text is the same as the first failure's. It is logged again, bringing the count to 3,
    // because the success in between ended the earlier streak.
    store.SetInt("_coins", 30);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(CountErrors(log), 3u) << "after a success the same failure is logged again:" << ShowLog(log);
}

// ---- the SQLite file ----------------------------------------------------------------------------------------

TEST(SqlitePreferenceStore, ValuesSurviveReopen) {
    TempDir tmp;
    // Left unescaped, %41 would be read as the letter A, ? would start a query and # a fragment,
    // so the database would be opened under another name. Two missing folder levels also have to
    // be created.
    const fs::path dir = tmp.path / "nested %41 ?# \xC3\xA9" / "squish";  // characters a file: URI must escape
    {
        auto store = PreferenceStore::OpenInFolder(dir);
        EXPECT_TRUE(fs::is_directory(dir)) << "the data folder should be created at open: " << dir;
        EXPECT_EQ(store->GetInt("_coins", 99), 99);
        StoreAll(*store, EdgeValues());
        // These two keys are flushed once before they change, so the second flush must delete one
        // stored row and turn another from int to string.
        store->SetString("gone", "x");
        store->SetInt("retyped", 1);
        ASSERT_TRUE(store->Flush());
        store->DeleteKey("gone");
        store->SetString("retyped", "now a string");
        ASSERT_TRUE(store->Flush());
    }
    // The store was destroyed at the end of the block above; closing the last connection is what
    // lets SQLite remove its side files.
    EXPECT_EQ(Join(FolderListing(dir)), "[prefs.db]") << "only the database should remain after a clean close";
    PreferenceMap expected = EdgeValues();
    expected["retyped"] = std::string("now a string");
    {
        LogCapture log;
        auto store = PreferenceStore::OpenInFolder(dir);
        EXPECT_EQ(CountErrors(log), 0u) << ShowLog(log);
        EXPECT_EQ(Show(store->Values()), Show(expected));
        EXPECT_EQ(store->GetInt("missing", -3), -3);
        EXPECT_EQ(store->GetString("retyped", "d"), "now a string");
        EXPECT_EQ(store->GetInt("retyped", -3), -3);

        // The delete and the new value share one flush, and the reopened store must hold the new
        // value alone.
        store->DeleteAll();
        store->SetInt("_levelIndex", 4);
        ASSERT_TRUE(store->Flush());
    }
    auto store = PreferenceStore::OpenInFolder(dir);
    EXPECT_EQ(Show(store->Values()), Show(PreferenceMap{{"_levelIndex", 4}}));
}

TEST(SqlitePreferenceStore, EventsAreStoredWithTheFlushInOrder) {
    TempDir tmp;
    const std::vector<EventRecord> events = {
        {1000, "local", "level_start", R"({"level_name":"1"})"},
        {1001, "local", "rv_show_failed", R"({"reason":"not \"ready\""})"},
        {1002, "social", "level_complete", "{}"},
    };
    {
        auto store = PreferenceStore::OpenInFolder(tmp.path);
        for (const auto& e : events) EXPECT_TRUE(store->AppendEvent(e.sink, e.name, e.paramsJson, e.timeMs));
        LogCapture log;
        // An event with invalid parameters is refused at the call and returns false. It takes no
        // place in the order, which is why the next check still finds exactly the three earlier
        // events.
        EXPECT_FALSE(store->AppendEvent("local", "broken", "{not json", 5));
        EXPECT_TRUE(log.Contains("Event broken for local dropped: its parameters are not JSON: {not json",
                                 LogLevel::Error))
            << ShowLog(log);
        EXPECT_EQ(store->ReadEvents(), events) << "pending events are readable before the flush";
        ASSERT_TRUE(store->Flush());
        // No time is passed here, so the store supplies one; the last check of this test is about
        // that value.
        EXPECT_TRUE(store->AppendEvent("local", "later", "[1,2]"));
        ASSERT_TRUE(store->Flush());
    }
    auto store = PreferenceStore::OpenInFolder(tmp.path);
    std::vector<EventRecord> read = store->ReadEvents();
    ASSERT_EQ(read.size(), events.size() + 1);
    EXPECT_EQ(std::vector<EventRecord>(read.begin(), read.begin() + 3), events);
    EXPECT_EQ(read[3].name, "later");
    // The bound tells milliseconds from seconds: a clock value in seconds would be about a
    // thousand times smaller and fail.
    EXPECT_GT(read[3].timeMs, 1600000000000) << "the default time is the wall clock in ms";
}

TEST(SqlitePreferenceStore, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, and the folder below HOME is used
    // instead.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/squish"},
        {nullptr, "/home/p", "/home/p/.local/share/squish"},
        {"", "/home/p", "/home/p/.local/share/squish"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/squish"},
    };
    // Copies the text, since later setenv calls may invalidate the pointer from getenv. The
    // optional keeps an unset variable apart from an empty one, so it can be restored as unset.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        v ? setenv(name, v->c_str(), 1) : unsetenv(name);
    };
    auto oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT lets the loop go on after a mismatch; an ASSERT would return before the variables
        // are restored and change the environment for later tests.
        EXPECT_EQ(DefaultDataDir(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << c.home;
    }
    restore("XDG_DATA_HOME", oldXdg);
    restore("HOME", oldHome);
    EXPECT_EQ(PreferenceFilePath("/d"), fs::path("/d/prefs.db"));
}

// ---- SIGKILL ------------------------------------------------------------------------------------------------

TEST(PreferenceStoreKill, NothingIsLostWhenKilledRightAfterFlushReturns) {
    TempDir tmp;
    {
        Child child("once", tmp.path);
        std::optional<std::string> line = child.ReadLine();
        ASSERT_EQ(line.value_or("(pipe closed)"), "flushed");
        // Killing the child while it waits means no destructor or final flush can help: what is
        // found afterwards was written by the reported flush itself.
        ASSERT_TRUE(child.Kill()) << "the child should have been waiting, alive, for SIGKILL";
    }
    LogCapture log;
    auto store = PreferenceStore::OpenInFolder(tmp.path);
    EXPECT_EQ(CountErrors(log), 0u) << ShowLog(log);
    // The map has no "gone" key, so this also shows that the deletion in the second flush reached
    // the file.
    EXPECT_EQ(Show(store->Values()), Show(EdgeValues()));
    std::vector<EventRecord> events = store->ReadEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (EventRecord{42, "test", "once", R"({"edge":true})"}));
}

int KillRuns() {
    const char* env = std::getenv("SQUISH_KILL_RUNS");
    int runs = env ? std::atoi(env) : 20;
    // atoi gives 0 for text that is no number, so such a setting, like zero or a negative one,
    // falls back to 20 runs.
    return runs > 0 ? runs : 20;
}

TEST(PreferenceStoreKill, KilledMidBurstKeepsEveryFlushedValue) {
    TempDir tmp;
    const int runs = KillRuns();
    // The fixed seed repeats the same numbers of awaited flushes from one execution to the next;
    // the exact moment of the kill still depends on scheduling.
    std::mt19937 rng(20240611);
    int32_t lastSeq = -1;
    for (int run = 0; run < runs; ++run) {
        const int flushesBeforeKill = std::uniform_int_distribution<int>(1, 30)(rng);
        // The folder is kept between runs, so the count carries on from the state the previous run
        // left.
        int32_t lastReported = lastSeq;
        {
            Child child("burst", tmp.path);
            for (int n = 0; n < flushesBeforeKill; ++n) {
                std::optional<std::string> line = child.ReadLine();
                ASSERT_TRUE(line && *line != "fail") << "run " << run << ": child said " << line.value_or("nothing");
                lastReported = std::stoi(*line);
            }
            // The parent's read end stays open after the kill, and lines already in the pipe
            // remain readable. They have to be drained before the comparison, or the upper bound
            // on seq would be too low.
            ASSERT_TRUE(child.Kill()) << "run " << run << ": the child died before the kill";
            // Flushes the child finished after the last line we waited for but before the kill.
            while (std::optional<std::string> line = child.ReadLine()) {
                if (*line != "fail") lastReported = std::stoi(*line);
            }
        }
        LogCapture log;
        auto store = PreferenceStore::OpenInFolder(tmp.path);
        ASSERT_EQ(CountErrors(log), 0u) << "run " << run << ": the store should open cleanly:" << ShowLog(log);
        const int32_t seq = store->GetInt("seq", -1);
        ASSERT_GE(seq, lastReported) << "run " << run << ": flush " << lastReported
                                     << " was reported done, the store only has up to " << seq;
        // The child can be killed between the end of a flush and its report. If 41 was the last
        // line, the file may hold 41 or 42, but not 43, because 42 would have been reported before
        // 43 began.
        ASSERT_LE(seq, lastReported + 1) << "run " << run << ": at most one unreported flush can have finished";
        ASSERT_EQ(Show(store->Values()), Show(StateAfterFlush(seq))) << "run " << run << " after flush " << seq;
        std::vector<EventRecord> events = store->ReadEvents();
        // Flush numbers start at 0, so a seq of 41 means 42 events. The count also shows that the
        // delete-all in flush 28 leaves events alone.
        ASSERT_EQ(events.size(), size_t(seq + 1)) << "run " << run << ": one event per flush, written with it";
        for (int32_t j = 0; j <= seq; ++j) {
            ASSERT_EQ(events[size_t(j)].timeMs, j) << "run " << run << ": event " << j;
        }
        lastSeq = seq;
    }
    EXPECT_GE(lastSeq, runs) << "every run should add at least one flush";
}

// ---- bad files ----------------------------------------------------------------------------------------------

// A store made by this code, then patched at a byte offset.
std::string PatchedStore(size_t offset, std::string_view bytes) {
    TempDir tmp;
    {
        auto store = PreferenceStore::OpenInFolder(tmp.path);
        store->SetInt("_coins", 500);
        store->SetString("settings.json", "{}");
        EXPECT_TRUE(store->Flush());
    }
    // The block above has closed the store, so its data is in the main file and reading that
    // single file is enough.
    std::string data = ReadBytes(PreferenceFilePath(tmp.path));
    EXPECT_GE(data.size(), offset + bytes.size());
    // Replaces as many bytes as it inserts, so the file keeps its size. With an empty patch the
    // intact file comes back, from which the header-only case is cut.
    data.replace(offset, bytes.size(), bytes);
    return data;
}

TEST(PreferenceStoreBadFile, ReportedOnceRunsOnDefaultsAndLeftUntouched) {
    std::string garbage(6000, '\0');
    std::mt19937 rng(7);
    for (char& c : garbage) c = char(rng());
    // Found out once, in a folder of its own, so the probe can't appear in the listings compared
    // below.
    const bool privileged = [] {
        TempDir probe;
        return !FolderPermissionsBite(probe.path);
    }();
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: a folder named like the file
        const char* reason;
        bool needsUnprivileged = false;
    };
    // Offsets 60 and 68 are the user version and application id in SQLite's file header. They are
    // stored big-endian, so the bytes 0, 0, 0, 2 read as schema version 2. The last row alone sets
    // needsUnprivileged.
    const Case cases[] = {
        {"garbage bytes", garbage, "is not an SQLite database (its header is wrong)"},
        {"text", std::string("coins=100\n"), "is not an SQLite database (its header is wrong)"},
        {"empty file", std::string(), "is empty, not a database"},
        {"only a header", PatchedStore(0, "").substr(0, 100), "is not a complete SQLite database"},
        {"another program's database", PatchedStore(68, "ABCD"), "is an SQLite database but not a preference store"},
        {"newer schema", PatchedStore(60, std::string("\0\0\0\2", 4)), "has schema version 2 but this build reads"},
        {"damaged page", PatchedStore(4096, std::string(8, '\xEE')), "is damaged (integrity check: "},
        {"folder in its place", std::nullopt, "is a folder, not a file"},
        {"unreadable", std::string("SQLite format 3\0", 16) + std::string(4000, 'x'), "can't be read", true},
    };
    for (const Case& c : cases) {
        if (c.needsUnprivileged && privileged) continue;  // root reads and writes whatever the mode bits say
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = PreferenceFilePath(tmp.path);
        if (c.bytes) {
            WriteBytes(file, *c.bytes);
            if (c.needsUnprivileged) fs::permissions(file, fs::perms::none);
        } else {
            fs::create_directory(file);
        }
        // Taken before the store is opened, so that a journal or a renamed copy left beside the
        // file would show up as a difference.
        const std::vector<std::string> listingBefore = FolderListing(tmp.path);
        LogCapture log;
        {
            auto store = PreferenceStore::OpenInFolder(tmp.path);
            // Must be an ASSERT: the next statement takes the last log line, which exists only if
            // something was logged.
            ASSERT_EQ(CountErrors(log), 1u) << "opening should log one error:" << ShowLog(log);
            const std::string& line = log.lines().back().text;
            EXPECT_EQ(line.find('\n'), std::string::npos) << "one line:" << ShowLog(log);
            EXPECT_NE(line.find(file.string()), std::string::npos) << "the error names the file:" << ShowLog(log);
            EXPECT_NE(line.find(c.reason), std::string::npos) << "expected \"" << c.reason << "\" in:" << ShowLog(log);
            EXPECT_EQ(store->GetInt("_coins", 3), 3) << "defaults, not a half-read file";
            EXPECT_TRUE(store->Values().empty()) << Show(store->Values());

            store->SetInt("_coins", 10);
            store->AppendEvent("local", "level_start", "{}", 1);
            EXPECT_FALSE(store->Flush());
            EXPECT_FALSE(store->Flush());
            // One error came from opening and one from the first flush; the second flush returns
            // false without another line.
            EXPECT_EQ(CountErrors(log), 2u) << "flushing should say once that nothing is saved:" << ShowLog(log);
            EXPECT_TRUE(log.Contains("changes are kept in memory only and not saved", LogLevel::Error))
                << ShowLog(log);
            EXPECT_EQ(store->GetInt("_coins", 3), 10) << "values still work in memory";
            EXPECT_EQ(store->ReadEvents().size(), 1u) << "the pending event is still readable";
        }  // the destructor's final flush must not touch the file either
        EXPECT_EQ(FolderListing(tmp.path), listingBefore)
            << "files beside the store: " << Join(FolderListing(tmp.path)) << ", before: " << Join(listingBefore);
        if (c.bytes) {
            // The unreadable case has removed its mode bits, and the bytes can't be compared until
            // they are back.
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_TRUE(ReadBytes(file) == *c.bytes) << "the file's bytes changed";
        } else {
            EXPECT_TRUE(fs::is_directory(file) && fs::is_empty(file)) << "the folder in the file's place changed";
        }
    }
}

// ---- write failures -----------------------------------------------------------------------------------------

TEST(PreferenceStoreWriteFailure, FileInPlaceOfTheFolderThenTheFolderAppears) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    // A plain file at the folder's path makes creating the folder fail for root as well, so this
    // test needs no permission check.
    WriteBytes(dir, "not a folder");
    LogCapture log;
    auto store = PreferenceStore::OpenInFolder(dir);
    store->SetInt("_coins", 70);
    store->SetString("settings.json", "{}");
    for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(store->Flush()) << "frame " << frame;
    // The capture started before the store was opened, so the single error covers opening and all
    // ten flushes.
    EXPECT_EQ(CountErrors(log), 1u) << "one error for the whole streak:" << ShowLog(log);
    EXPECT_TRUE(log.Contains("folder " + dir.string() + " can't be created", LogLevel::Error)) << ShowLog(log);
    EXPECT_EQ(store->GetInt("_coins"), 70);

    // Once the path is free, the same store object recovers: the next flush creates the folder and
    // writes the values set during the failures together with the new one.
    fs::remove(dir);
    store->SetInt("_levelIndex", 2);
    EXPECT_TRUE(store->Flush()) << ShowLog(log);
    store.reset();
    auto reopened = PreferenceStore::OpenInFolder(dir);
    EXPECT_EQ(Show(reopened->Values()),
              Show(PreferenceMap{{"_coins", 70}, {"_levelIndex", 2}, {"settings.json", std::string("{}")}}));
}

TEST(PreferenceStoreWriteFailure, ReadOnlyFolderKeepsValuesUntilItIsWritable) {
    TempDir tmp;
    if (!FolderPermissionsBite(tmp.path)) {
        GTEST_SKIP() << "running with privileges (root) that write into read-only folders; "
                        "FileInPlaceOfTheFolderThenTheFolderAppears and DiskFull cover failing writes";
    }
    {
        auto store = PreferenceStore::OpenInFolder(tmp.path);
        store->SetInt("_coins", 1);
        // The file has to exist before the folder becomes read-only, otherwise there would be
        // nothing to read in the second half.
        ASSERT_TRUE(store->Flush());
    }
    fs::permissions(tmp.path, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    auto store = PreferenceStore::OpenInFolder(tmp.path);
    EXPECT_EQ(store->GetInt("_coins"), 1) << "a read-only folder still reads:" << ShowLog(log);
    store->SetInt("_coins", 2);
    EXPECT_FALSE(store->Flush());
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(CountErrors(log), 1u) << ShowLog(log);
    EXPECT_EQ(store->GetInt("_coins"), 2);

    fs::permissions(tmp.path, fs::perms::owner_all);
    // Nothing was changed since the failed attempts, so this flush succeeds purely by retrying
    // what was still pending.
    EXPECT_TRUE(store->Flush()) << ShowLog(log);
    store.reset();
    EXPECT_EQ(PreferenceStore::OpenInFolder(tmp.path)->GetInt("_coins"), 2);
}

// Files may not grow while alive: writes past the current end fail as on a full disk.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write fails with an error instead. It is ignored before the limit is set, so no
    // write can meet the default action. The limit applies to the whole process, not just to the
    // store's files.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Lowering the soft limit alone lets the destructor raise it again without privileges, as
        // the hard limit stays where it was.
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The reverse order of the constructor: the limit goes first, while the signal is still
        // ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(PreferenceStoreWriteFailure, DiskFullKeepsStoredValuesAndRetries) {
    TempDir tmp;
    const fs::path file = PreferenceFilePath(tmp.path);
    auto store = PreferenceStore::OpenInFolder(tmp.path);
    store->SetInt("_coins", 5);
    store->SetString("settings.json", "{\"music\":true}");
    ASSERT_TRUE(store->Flush());

    LogCapture log;
    {
        std::error_code ec;
        uintmax_t largest = std::max(fs::file_size(file), fs::file_size(fs::path(file.string() + "-wal"), ec));
        // Without a -wal file, file_size sets ec and returns the largest possible number, which
        // would win the max and limit nothing; the main file's size is used then. Otherwise the
        // larger of the two is the limit, so neither file can grow past it.
        FileSizeLimit full(ec ? fs::file_size(file) : largest);
        ASSERT_TRUE(full.ok()) << "setrlimit: " << std::strerror(errno);
        store->SetInt("_coins", 6);
        // The big string can't fit under the limit, and the small change to _coins shares its
        // batch, so both must fail together.
        store->SetString("big", std::string(300000, 'b'));
        for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store->Flush()) << "frame " << frame;
    }
    EXPECT_EQ(CountErrors(log), 1u) << ShowLog(log);
    EXPECT_TRUE(log.Contains("Couldn't save preferences to " + file.string(), LogLevel::Error)) << ShowLog(log);
    EXPECT_TRUE(store->HasPendingChanges());
    {
        // What an unexpected exit at this point would leave: the last good flush.
        auto other = PreferenceStore::OpenInFolder(tmp.path);
        // A second store on the same folder, opened while the first still has pending changes,
        // sees the last completed flush: _coins is 5, not 6, and big is absent.
        EXPECT_EQ(Show(other->Values()),
                  Show(PreferenceMap{{"_coins", 5}, {"settings.json", std::string("{\"music\":true}")}}));
    }
    // The limit ended with its block. No value was set since, so this is a retry of the pending
    // batch.
    EXPECT_TRUE(store->Flush()) << ShowLog(log);
    store.reset();
    auto reopened = PreferenceStore::OpenInFolder(tmp.path);
    EXPECT_EQ(reopened->GetInt("_coins"), 6);
    EXPECT_EQ(reopened->GetString("big").size(), 300000u);
}

// ---- the current store --------------------------------------------------------------------------------------

TEST(PreferenceStoreCurrent, DefaultsToMemoryAndScopesRestoreThePrevious) {
    PreferenceStore& fallback = PreferenceStore::Current();
    EXPECT_EQ(fallback.Backend().Describe(), "memory");
    auto mine = PreferenceStore::OpenInMemory();
    {
        CurrentPreferenceStoreScope scope(*mine);
        PreferenceStore::Current().SetInt("_coins", 8);
        auto inner = PreferenceStore::OpenInMemory();
        {
            // The scopes nest like a stack. A store has to outlive the scope that makes it
            // current, which holds here because inner is declared before nested and mine before
            // scope.
            CurrentPreferenceStoreScope nested(*inner);
            EXPECT_EQ(&PreferenceStore::Current(), inner.get());
        }
        EXPECT_EQ(&PreferenceStore::Current(), mine.get());
    }
    EXPECT_EQ(&PreferenceStore::Current(), &fallback);
    EXPECT_EQ(mine->GetInt("_coins"), 8);
    // The write made through Current went to mine; the fallback store did not receive it.
    EXPECT_FALSE(fallback.HasKey("_coins"));
}

}  // namespace
}  // namespace sq
