// Items made ahead of use on worker threads: item k is made once, by whichever of a worker or the asker claims it
// first, and whoever comes second waits for it. The font's glyphs and the screens' sprites are made this way.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/threads.h"

namespace sq {

template <class T>
class MadeAhead {
public:
    // make(k), for 0 <= k < count, may run on any thread.
    MadeAhead(size_t count, std::function<T(size_t)> make)
        : count_(count), make_(std::move(make)), slots_(std::make_unique<Slot[]>(count)) {}
    ~MadeAhead() { Stop(); }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

    size_t size() const { return count_; }

    // Up to `threads` workers take the items in index order.
    // Without threads nothing starts: each item is made when first asked for.
    void Start(unsigned threads) {
        if constexpr (!kThreadsAvailable) return;
        for (unsigned i = 0; i < threads && workers_.size() < count_; ++i)
            workers_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                    const size_t k = next_.fetch_add(1);
                    if (k >= count_) return;
                    Claim(k);  // false when the asker got there first
                }
            });
    }

    // The workers finish the item in hand and are joined; what they did not reach is made when asked for.
    void Stop() {
        stop_ = true;
        for (std::thread& t : workers_) t.join();
        workers_.clear();
    }

    // Item k, made here if nobody has started it, else waited for.
    T& Get(size_t k) {
        Slot& s = slots_[k];
        if (!Claim(k)) {
            int state;
            while ((state = s.state.load(std::memory_order_acquire)) != kReady) s.state.wait(state);
        }
        return s.value;
    }

    // Item k if it is made already, else null; for clean-up after Stop.
    T* IfMade(size_t k) {
        return slots_[k].state.load(std::memory_order_acquire) == kReady ? &slots_[k].value : nullptr;
    }

private:
    enum : int { kFree = 0, kMaking = 1, kReady = 2 };
    struct Slot {
        std::atomic<int> state{kFree};
        T value{};
    };

    bool Claim(size_t k) {
        Slot& s = slots_[k];
        int expected = kFree;
        if (!s.state.compare_exchange_strong(expected, kMaking)) return false;
        s.value = make_(k);
        s.state.store(kReady, std::memory_order_release);
        s.state.notify_all();
        return true;
    }

    size_t count_;
    std::function<T(size_t)> make_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

}  // namespace sq
