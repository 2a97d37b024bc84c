// Counts heap allocations by replacing the global operator new. Include from exactly one .cpp of a benchmark.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<long long> g_allocations{0};
inline long long Count() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench_alloc

// Not inlined: g++ would otherwise pair a new expression with the free() inside delete and warn of a
// mismatch that cannot happen, since every allocation here comes from malloc.
[[gnu::noinline]] void* operator new(std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
