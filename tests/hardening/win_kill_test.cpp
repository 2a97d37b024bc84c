// SIGKILL timed to a win: a child plays shipped levels through the real play scene and kills itself at the win's
// log line, or a moment after the level-completed screen opened. Whatever the moment, every level the store holds
// as won has its reward either paid or owed, and the next start pays what is owed exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "hardening/soak_driver.h"
#include "progress/best_results.h"
#include "progress/economy.h"
#include "support/scratch.h"

namespace sq {
namespace {

using testing::LongMode;

namespace fs = std::filesystem;

struct Moment {
    const char* line;  // the log line that arms the kill
    int micros;        // how long after it
};

[[noreturn]] void Child(const fs::path& levels, const fs::path& dir, const Moment& at, int nth) {
    static std::atomic<int> seen{0};
    static Moment moment;
    static int target;
    moment = at;
    target = nth;
    Log::SetSink([](LogLevel, std::string_view line) {
        if (line.find(moment.line) == std::string_view::npos || ++seen != target) return;
        if (moment.micros == 0) kill(getpid(), SIGKILL);
        std::thread([] {
            usleep(useconds_t(moment.micros));
            kill(getpid(), SIGKILL);
        }).detach();
    });
    soak::Autoplay play(levels, dir, 3);
    soak::Lap lap;
    play.PlayLap(&lap);  // first wins only, so that every reward is a first-time one
    // A kill due later than the laps took still lands, on a game at rest.
    for (int i = 0; i < 100; ++i) usleep(10000);
    _exit(3);  // never reached the chosen moment
}

TEST(WinKills, RewardIsPaidOrOwedAndPaidOnceAtTheNextStart) {
    const fs::path levels = fs::path(SQUISH_SOURCE_DIR) / "assets/levels/levels.json";
    LoadResult loaded = LoadLevelFile(levels);
    ASSERT_TRUE(loaded.ok());
    const std::vector<Level>& set = loaded.set->levels;
    // The win's own line, the line that opens the completed screen, and moments on that screen (the autoplay
    // presses Continue half a second of game time after it opens).
    const Moment moments[] = {{"Won in", 0},     {"Win stored", 0}, {"completed", 0},  {"completed", 300},
                              {"completed", 1000}, {"completed", 3000}, {"Paid", 0},       {"started", 0}};
    const int rounds = LongMode() ? 6 : 1;
    std::mt19937 rng(0x5eed);
    int tried = 0, survived = 0, owedAtKill = 0;
    for (int round = 0; round < rounds; ++round)
        for (const Moment& base : moments) {
            Moment m = base;
            if (round > 0 && m.micros > 0) m.micros = std::uniform_int_distribution<int>(0, 5000)(rng);
            const int nth = 1 + std::uniform_int_distribution<int>(0, 2)(rng);
            char pattern[] = "/tmp/squish-winkill-XXXXXX";
            const fs::path dir = mkdtemp(pattern);
            const std::string what = std::string(m.line) + " +" + std::to_string(m.micros) + " us, #" + std::to_string(nth);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) Child(levels, dir, m, nth);
            int status = 0;
            waitpid(pid, &status, 0);
            ++tried;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what << ": the child ended early";

            auto store = PreferenceStore::OpenInFolder(dir);
            CurrentPreferenceStoreScope scope(*store);
            const int32_t won = store->GetInt(Levels::kLastLevelIndexKey, 0);
            int64_t earned = 0;
            for (int32_t i = 0; i < won; ++i) {
                earned += Economy::BaseReward(set[size_t(i)].rewardData, true, false);
                EXPECT_TRUE(BestResults::Get(set[size_t(i)]).known) << what << ": level " << i + 1 << " won without its result";
            }
            const int32_t owed = Economy::Owed();
            if (owed > 0) ++owedAtKill;
            EXPECT_EQ(Economy::Balance() + owed, Economy::DEFAULT_COINS + earned)
                << what << ": " << won << " levels won, balance " << Economy::Balance() << ", owed " << owed;
            // The next start, twice: paid once.
            Economy::PayOwed();
            Economy::PayOwed();
            const bool whole = Economy::Balance() == Economy::DEFAULT_COINS + earned && Economy::Owed() == 0;
            EXPECT_TRUE(whole) << what;
            if (whole) ++survived;
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    std::printf("win kills: %d tried, %d survived with nothing lost (%d with the reward owed at the kill)\n", tried,
                survived, owedAtKill);
}

}  // namespace
}  // namespace sq
