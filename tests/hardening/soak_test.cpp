// The soak's smoke run: a few shipped levels autoplayed through the real play scene, lap after lap. Every lap
// must end where it started (the same scene objects and open files) and hold no more heap than the one before
// it; the sanitizer build adds the leak check at exit. scripts/soak.sh runs every level for longer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hardening/soak_driver.h"

namespace sq {
namespace {

TEST(Soak, LapsOfShippedLevelsKeepObjectsFilesAndHeapFlat) {
    const bool longMode = std::getenv("SQUISH_LONG") && std::string(std::getenv("SQUISH_LONG")) != "0";
    const auto levels = std::filesystem::path(SQUISH_SOURCE_DIR) / "assets/levels/levels.json";
    char pattern[] = "/tmp/squish-soak-XXXXXX";
    const std::filesystem::path data = mkdtemp(pattern);
    Log::SetSink([](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
    {
        soak::Autoplay play(levels, data, longMode ? 0 : 3);
        ASSERT_EQ(play.error(), "");
        const int laps = longMode ? 3 : 3;
        std::vector<soak::Lap> done;
        for (int i = 0; i < laps; ++i) {
            soak::Lap lap;
            lap.lap = i + 1;
            ASSERT_TRUE(play.PlayLap(&lap)) << "lap " << (i + 1) << ": " << play.error();
            std::printf("lap %d: %d levels, %ld frames, %.3f ms a frame (max %.3f), heap %zu bytes, %zu fds, %zu objects\n",
                        lap.lap, lap.levels, lap.frames, lap.frameMsMean, lap.frameMsMax, lap.heapBytes, lap.fds,
                        lap.objects);
            done.push_back(lap);
        }
        // The first lap warms caches and pools; from then on a lap may not leave anything behind.
        for (size_t i = 1; i < done.size(); ++i) {
            EXPECT_EQ(done[i].objects, done[0].objects) << "scene objects after lap " << done[i].lap;
            EXPECT_EQ(done[i].fds, done[0].fds) << "open files after lap " << done[i].lap;
        }
        const size_t slack = 64 * 1024;
        EXPECT_LE(done.back().heapBytes, done[1].heapBytes + slack)
            << "heap after lap " << done.back().lap << " vs lap 2: " << done.back().heapBytes << " vs " << done[1].heapBytes;
    }
    Log::SetSink(nullptr);
    std::filesystem::remove_all(data);
}

// What the soak's heap figure found creeping by about 180 bytes a level: a listener whose owner was destroyed
// without removing it stayed in the list for good. A long-lived list must not grow with such listeners.
TEST(Soak, ListenersOfDestroyedOwnersDoNotPileUp) {
    Engine engine;
    HeadlessLoop loop(engine);
    ListenerList<int32_t> hub;  // lives longer than every listener's owner, as the event hub does
    int32_t calls = 0;
    auto round = [&](int n) {
        for (int i = 0; i < n; ++i) {
            SceneObject* o = engine.CreateObject("Listener");
            auto* b = o->AddBehaviour<Behaviour>();
            hub.Add([&calls](int32_t v) { calls += v; }, b);
            o->Destroy();
            loop.Step();
            hub.Raise(1);
        }
    };
    round(200);  // pools and vectors at their working size
    const size_t before = soak::HeapInUse();
    round(5000);
    const size_t after = soak::HeapInUse();
    EXPECT_EQ(hub.Count(), 0u);
    EXPECT_LT(after, before + 64 * 1024) << "heap grew by " << (after - before) << " bytes over 5000 destroyed listeners";
    EXPECT_EQ(calls, 0) << "a destroyed owner's listener must not be called";
}

}  // namespace
}  // namespace sq
