// Preference store costs next to the plainest way of doing the same work, measured in the same loop.
//
// Flush: three changed keys written durably (WAL, synchronous FULL) against writing the same three lines to
// a temporary file, fsync and rename. Reads: GetInt against a lookup in a plain std::map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "platform/base/log.h"
#include "platform/store/preference_store.h"

namespace {

using namespace sq;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times the store and a plain equivalent back to back inside each iteration, reading one steady
// clock before, between and after the two halves. Only the store's half goes to SetIterationTime,
// which is why both benchmarks are registered with UseManualTime; the plain half appears only in
// the counters, where a ratio above 1 means the store was slower. The flush benchmark keeps both
// files in one temporary folder, so they share a filesystem.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "squish-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal through ec, since an exception leaving
        // a destructor would end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The plainest crash-safe save: whole file to a temporary, fsync, rename over the old one.
void PlainDurableSave(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    // += appends without a separator, giving plain.txt.tmp in the same folder; rename replaces a
    // file atomically only within one filesystem.
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), file.c_str());
}

void BM_FlushThreeKeys(benchmark::State& state) {
    Log::SetQuiet(true);
    // Declared before the store, so the store is destroyed first and its folder is removed
    // afterwards.
    TempDir dir;
    auto store = PreferenceStore::OpenInFolder(dir.path);
    store->SetString("settings.json", R"({"sound":true,"music":true,"vibration":true})");
    store->Flush();
    const fs::path plainFile = dir.path / "plain.txt";
    double storeSeconds = 0, plainSeconds = 0;
    int32_t i = 0;
    for (auto _ : state) {
        // Neighbouring iterations always differ in all three values: _coins keeps rising, and i %
        // 40 goes from 39 to 0 at i = 40.
        ++i;
        auto t0 = Clock::now();
        store->SetInt("_coins", i);
        store->SetInt("_levelIndex", i % 40);
        store->SetInt("_lastLevelIndex", i % 40);
        if (!store->Flush()) state.SkipWithError("flush failed");
        auto t1 = Clock::now();
        // The text is built after t1, so formatting it counts towards the plain half.
        PlainDurableSave(plainFile, "_coins=" + std::to_string(i) + "\n_levelIndex=" + std::to_string(i % 40) +
                                        "\n_lastLevelIndex=" + std::to_string(i % 40) + "\n");
        auto t2 = Clock::now();
        storeSeconds += Seconds(t1 - t0);
        plainSeconds += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    double n = double(state.iterations());
    state.counters["store_us"] = storeSeconds / n * 1e6;
    state.counters["plain_fsync_rename_us"] = plainSeconds / n * 1e6;
    state.counters["ratio"] = plainSeconds > 0 ? storeSeconds / plainSeconds : 0;
}
BENCHMARK(BM_FlushThreeKeys)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    constexpr int kKeys = 64;
    auto store = PreferenceStore::OpenInMemory();
    std::map<std::string, int32_t, std::less<>> plain;
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) {
        keys.push_back("key_" + std::to_string(k));
        store->SetInt(keys.back(), k);
        plain[keys.back()] = k;
    }
    double storeSeconds = 0, plainSeconds = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Reading all 64 keys between two clock reads spreads the clock's own cost. Every key
        // exists, so -1 is never added: a pass adds 0 + 1 + ... + 63 = 2016.
        for (const auto& key : keys) sum += store->GetInt(key, -1);
        auto t1 = Clock::now();
        for (const auto& key : keys) {
            auto it = plain.find(key);
            sum += it == plain.end() ? -1 : it->second;
        }
        auto t2 = Clock::now();
        // Makes sum observable, so the compiler cannot drop the map lookups; placed after t2 to
        // stay out of both timings.
        benchmark::DoNotOptimize(sum);
        storeSeconds += Seconds(t1 - t0);
        plainSeconds += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    // Reads on one side only: 1000 iterations make 64,000 for the store and as many for the map.
    double reads = double(state.iterations()) * kKeys;
    state.counters["store_ns_per_read"] = storeSeconds / reads * 1e9;
    state.counters["plain_map_ns_per_read"] = plainSeconds / reads * 1e9;
    state.counters["ratio"] = plainSeconds > 0 ? storeSeconds / plainSeconds : 0;
}
BENCHMARK(BM_GetInt)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
