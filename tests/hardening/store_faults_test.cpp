// The game's stored progress under faults: the data folder filling up or turning read-only while coins, level
// progress and settings are written; SIGKILL at random moments in a burst of coin and level writes.
//
// Tests run as root, where permission bits stop nothing, so a real full or read-only disk comes from a small
// tmpfs mounted in a mount namespace of this process alone; without that, a file size limit stands in for a full
// disk and the read-only case is skipped.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/managers/game_events.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"
#include "progress/coins_manager.h"
#include "progress/settings.h"
#include "support/scratch.h"

namespace sq {
namespace {

using testing::LongMode;

namespace fs = std::filesystem;

struct TempDir : testing::TempDir {
    TempDir() : testing::TempDir("squish-hard") {}
};

// A tmpfs visible to this process only. Mounting needs CAP_SYS_ADMIN; ok() says whether it worked.
class PrivateTmpfs {
public:
    explicit PrivateTmpfs(const fs::path& dir, size_t bytes) : dir_(dir) {
        static const bool privateNamespace = [] {
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        if (!privateNamespace) return;
        ok_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, Options(bytes).c_str()) == 0;
    }
    ~PrivateTmpfs() {
        if (ok_) umount2(dir_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    bool Remount(size_t bytes, bool readOnly) {
        return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                     Options(bytes).c_str()) == 0;
    }

private:
    static std::string Options(size_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0700"; }
    fs::path dir_;
    bool ok_ = false;
};

// Fills the file system holding dir until a write fails; returns how much it wrote.
size_t FillUp(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<char> block(4096, 'x');
    size_t written = 0;
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) written += block.size();
    std::fclose(f);
    return written;
}

size_t CountErrors(const LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.level == LogLevel::Error;
    return n;
}

std::string ShowLog(const LogCapture& log) {
    std::string s;
    for (const auto& l : log.lines()) s += std::string("\n  ") + (l.level == LogLevel::Error ? "E " : "I ") + l.text;
    return s;
}

// The managers that write progress, as the play scene has them, over the store that is current.
class ProgressManagers {
public:
    explicit ProgressManagers(int levelCount = 12) {
        engine_.templates().Register({"GameEvents", [](SceneObject& root) { root.AddBehaviour<GameEvents>(); }});
        auto set = std::make_shared<LevelSet>();
        set->levels.resize(size_t(levelCount));
        levels = engine_.CreateObject("Levels")->AddBehaviour<Levels>();
        levels->levels = set;
        coins = engine_.CreateObject("CoinsManager")->AddBehaviour<CoinsManager>();
        Settings::ForgetShared();
    }
    ~ProgressManagers() { Settings::ForgetShared(); }
    Levels* levels = nullptr;
    CoinsManager* coins = nullptr;

private:
    Engine engine_;
};

// What the store should hold after `n` rounds of the play loop below.
struct Progress {
    int32_t coins;
    int32_t levelIndex;
    bool music;
};
Progress AfterRounds(int n) { return {CoinsManager::DEFAULT_COINS + 3 * n, n % 12, n == 0 || (n - 1) % 2 == 0}; }

// One round of play: a level won (coins and the next level, each written through), a setting switched.
void PlayRound(ProgressManagers& m, int round) {
    m.coins->AddCoins(3);
    m.levels->AdvanceLevel();
    Settings::Instance().music = round % 2 == 0;
    Settings::Instance().Save();
}

::testing::AssertionResult StoreHolds(const fs::path& dir, const Progress& p) {
    LogCapture log;
    auto store = PreferenceStore::OpenInFolder(dir);
    if (CountErrors(log) != 0) return ::testing::AssertionFailure() << "the store logged errors on opening:" << ShowLog(log);
    const int32_t coins = store->GetInt(CoinsManager::COINS_KEY, -1);
    const int32_t level = store->GetInt(Levels::kLevelIndexKey, -1);
    Settings s;
    const bool settingsOk = Settings::FromJson(store->GetString(Settings::FILE_NAME, ""), s);
    if (coins != p.coins || level != p.levelIndex || !settingsOk || s.music != p.music)
        return ::testing::AssertionFailure() << "stored coins " << coins << ", level " << level << ", settings "
                                             << (settingsOk ? (s.music ? "music on" : "music off") : "unreadable")
                                             << "; expected coins " << p.coins << ", level " << p.levelIndex
                                             << ", music " << (p.music ? "on" : "off");
    return ::testing::AssertionSuccess();
}

// Files may not grow: writes past the current end fail as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

// How a fault is made and taken away again.
struct Fault {
    const char* name;
    // Sets the fault up on a folder the game already wrote to; returns a reason to skip, or empty.
    std::function<std::string(const fs::path& dir)> begin;
    std::function<void()> end;
};

// Plays rounds through a fault: the first failing write logs one line, later ones nothing; play goes on with
// the values in memory; what was stored before stays readable; once the fault ends the next write stores all.
void PlayThroughFault(const fs::path& dir, const std::function<std::string(const fs::path&)>& begin,
                      const std::function<void()>& end, bool faultBeforeFirstWrite, bool storeReadableDuringFault = true) {
    auto store = PreferenceStore::OpenInFolder(dir);
    CurrentPreferenceStoreScope scope(*store);
    ProgressManagers m;
    int round = 0;
    if (!faultBeforeFirstWrite) {
        for (; round < 5; ++round) PlayRound(m, round);
        ASSERT_FALSE(store->HasPendingChanges());
    }
    const Progress before = AfterRounds(round);
    const std::string skip = begin(dir);
    if (!skip.empty()) GTEST_SKIP() << skip;

    LogCapture log;
    for (int k = 0; k < 20; ++k, ++round) {
        PlayRound(m, round);
        ASSERT_EQ(m.coins->Coins(), AfterRounds(round + 1).coins) << "play goes on with the balance in memory";
        ASSERT_EQ(Levels::LevelIndex(), AfterRounds(round + 1).levelIndex);
    }
    EXPECT_EQ(CountErrors(log), 1u) << "one line for the whole streak of failed writes:" << ShowLog(log);
    if (!log.lines().empty()) {
        const std::string& line = log.lines().front().text;
        EXPECT_EQ(line.find('\n'), std::string::npos) << ShowLog(log);
        EXPECT_NE(line.find(dir.string()), std::string::npos) << "the line names where it could not write:" << ShowLog(log);
    }
    EXPECT_TRUE(store->HasPendingChanges());
    if (!faultBeforeFirstWrite && storeReadableDuringFault) {
        EXPECT_TRUE(StoreHolds(dir, before)) << "what was stored before the fault";
    }

    end();
    PlayRound(m, round++);
    EXPECT_FALSE(store->HasPendingChanges()) << "the first write after the fault stores everything:" << ShowLog(log);
    EXPECT_TRUE(StoreHolds(dir, AfterRounds(round)));
}

TEST(StoreFaults, DataFolderFullWhilePlaying) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    fs::create_directories(dir);
    PrivateTmpfs disk(dir, 512 * 1024);
    RecordProperty("fault", disk.ok() ? "full tmpfs" : "file size limit");
    if (disk.ok()) {
        // A real full disk: a filler file takes what is left.
        PlayThroughFault(
            dir,
            [&](const fs::path& d) { return FillUp(d / "filler") > 0 ? "" : "could not fill the tmpfs"; },
            [&] { fs::remove(dir / "filler"); }, false);
    } else {
        std::unique_ptr<FileSizeLimit> limit;
        PlayThroughFault(
            dir,
            [&](const fs::path& d) -> std::string {
                uintmax_t largest = 0;
                for (const auto& f : fs::directory_iterator(d)) largest = std::max(largest, f.file_size());
                limit = std::make_unique<FileSizeLimit>(largest);
                return limit->ok() ? "" : "setrlimit failed";
            },
            [&] { limit.reset(); }, false);
    }
}

// The folder deleted under a running game, then a file put in its place: the open connection must not go on
// writing into the deleted file (every flush would report success and be lost at exit).
TEST(StoreFaults, DataFolderDeletedWhilePlayingIsWrittenAnew) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    auto store = PreferenceStore::OpenInFolder(dir);
    {
        CurrentPreferenceStoreScope scope(*store);
        ProgressManagers m;
        for (int round = 0; round < 5; ++round) PlayRound(m, round);
        fs::remove_all(dir);
        LogCapture log;
        for (int round = 5; round < 10; ++round) PlayRound(m, round);
        EXPECT_EQ(CountErrors(log), 0u) << "the folder is simply made again:" << ShowLog(log);
        EXPECT_FALSE(store->HasPendingChanges());
    }
    EXPECT_TRUE(StoreHolds(dir, AfterRounds(10))) << "everything, not just what changed since the folder went";
}

TEST(StoreFaults, DataFolderReplacedByAFileWhilePlaying) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    fs::create_directories(dir);
    PlayThroughFault(
        dir,
        [](const fs::path& d) {
            fs::remove_all(d);
            std::ofstream(d) << "not a folder";
            return std::string();
        },
        [&] { fs::remove(dir); }, false, false);
}

TEST(StoreFaults, DataFolderTurnsReadOnlyBeforeTheFirstWrite) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    fs::create_directories(dir);
    PrivateTmpfs disk(dir, 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no private tmpfs (needs CAP_SYS_ADMIN); the store's own tests cover a file in the folder's place";
    // Stored progress from an earlier run, then the game starts and the folder turns read-only before it writes
    // (the writing connection opens with the first write; while it is open the kernel refuses the remount).
    {
        auto store = PreferenceStore::OpenInFolder(dir);
        CurrentPreferenceStoreScope scope(*store);
        ProgressManagers m;
        for (int round = 0; round < 5; ++round) PlayRound(m, round);
    }
    ASSERT_TRUE(StoreHolds(dir, AfterRounds(5)));
    auto store = PreferenceStore::OpenInFolder(dir);
    ASSERT_TRUE(disk.Remount(1024 * 1024, true)) << std::strerror(errno);
    CurrentPreferenceStoreScope scope(*store);
    ProgressManagers m;
    EXPECT_EQ(m.coins->Coins(), AfterRounds(5).coins) << "a read-only folder still reads";
    LogCapture log;
    for (int round = 5; round < 25; ++round) {
        PlayRound(m, round);
        ASSERT_EQ(m.coins->Coins(), AfterRounds(round + 1).coins);
    }
    EXPECT_EQ(CountErrors(log), 1u) << ShowLog(log);
    EXPECT_TRUE(StoreHolds(dir, AfterRounds(5))) << "nothing stored before is lost";
    ASSERT_TRUE(disk.Remount(1024 * 1024, false)) << std::strerror(errno);
    PlayRound(m, 25);
    EXPECT_FALSE(store->HasPendingChanges()) << ShowLog(log);
    EXPECT_TRUE(StoreHolds(dir, AfterRounds(26)));
}

// ---- SIGKILL in a burst of writes ---------------------------------------------------------------------------

// The child plays rounds as fast as it can and, after each round's writes returned, reports the round on the pipe.
[[noreturn]] void BurstChild(const fs::path& dir, int fd, int startRound) {
    Log::SetSink([](LogLevel, std::string_view) {});
    auto store = PreferenceStore::OpenInFolder(dir);
    CurrentPreferenceStoreScope scope(*store);
    ProgressManagers m;
    for (int round = startRound;; ++round) {
        PlayRound(m, round);
        const std::string line = std::to_string(round + 1) + "\n";
        if (write(fd, line.data(), line.size()) < 0) _exit(3);
    }
}

TEST(StoreFaults, KilledAtRandomMomentsKeepsEveryFlushedValue) {
    TempDir tmp;
    const fs::path dir = tmp.path / "data";
    const int runs = LongMode() ? 100 : 20;
    std::mt19937 rng(0xdead5eed);
    int stored = 0;  // rounds the store holds
    int survived = 0;
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            BurstChild(dir, fds[1], stored);
        }
        close(fds[1]);
        // Kill after a random number of reported rounds, at a random point inside the next one.
        const int rounds = std::uniform_int_distribution<int>(0, 12)(rng);
        const int extraMicros = std::uniform_int_distribution<int>(0, 3000)(rng);
        std::FILE* in = fdopen(fds[0], "r");
        int reported = stored;
        char buf[32];
        for (int k = 0; k < rounds && std::fgets(buf, sizeof buf, in); ++k) reported = std::atoi(buf);
        if (extraMicros) usleep(useconds_t(extraMicros));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run << ": the child ended early";
        while (std::fgets(buf, sizeof buf, in)) reported = std::atoi(buf);  // rounds done before the kill
        std::fclose(in);

        // Every reported round is stored; the round running at the kill may be stored in part (its coins
        // without its level, say), never anything else.
        LogCapture log;
        auto store = PreferenceStore::OpenInFolder(dir);
        ASSERT_EQ(CountErrors(log), 0u) << "run " << run << ": the store must open cleanly:" << ShowLog(log);
        const int32_t coins = store->GetInt(CoinsManager::COINS_KEY, CoinsManager::DEFAULT_COINS);
        ASSERT_EQ((coins - CoinsManager::DEFAULT_COINS) % 3, 0) << "run " << run << ": coins " << coins;
        const int coinRounds = (coins - CoinsManager::DEFAULT_COINS) / 3;
        ASSERT_GE(coinRounds, reported) << "run " << run << ": round " << reported << " was reported done";
        ASSERT_LE(coinRounds, reported + 1) << "run " << run;
        const Progress done = AfterRounds(reported);
        const int32_t level = store->GetInt(Levels::kLevelIndexKey, 0);
        const bool levelOk = level == done.levelIndex || (coinRounds > reported && level == AfterRounds(reported + 1).levelIndex);
        ASSERT_TRUE(levelOk) << "run " << run << ": level " << level << " after " << reported << " rounds";
        Settings s;
        if (reported > 0) {
            ASSERT_TRUE(Settings::FromJson(store->GetString(Settings::FILE_NAME, ""), s)) << "run " << run;
        }
        // The next run goes on from a whole round, as the game would after its restart.
        store.reset();
        {
            auto fix = PreferenceStore::OpenInFolder(dir);
            const Progress whole = AfterRounds(coinRounds);
            fix->SetInt(Levels::kLevelIndexKey, whole.levelIndex);
            fix->SetInt(Levels::kLastLevelIndexKey, 12);
            ASSERT_TRUE(fix->Flush());
        }
        stored = coinRounds;
        ++survived;
    }
    EXPECT_EQ(survived, runs);
    EXPECT_GT(stored, runs) << "the children should have got through rounds";
    std::printf("kills survived: %d of %d, %d rounds stored\n", survived, runs, stored);
}

}  // namespace
}  // namespace sq
