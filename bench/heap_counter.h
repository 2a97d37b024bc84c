// Counts heap allocations at both levels: the global operator new, and malloc, calloc, realloc and the aligned
// forms, which this binary takes over from the C library (they forward to its __libc_ entry points). Each call
// is put down to its caller: code linked into this binary (the game and the engine), or a shared library (the
// GL driver, SDL, the C++ runtime's own internals). Include from exactly one .cpp of a benchmark.
#pragma once
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
extern char __executable_start;
extern char etext;
}

namespace bench_heap {

struct Counts {
    long long news = 0;       // operator new called from this binary
    long long mallocs = 0;    // malloc and its kin called from this binary (not through operator new)
    long long libraries = 0;  // either, called from a shared library: the driver, SDL, the C++ runtime
    long long ours() const { return news + mallocs; }
    Counts operator-(const Counts& o) const { return {news - o.news, mallocs - o.mallocs, libraries - o.libraries}; }
};

inline std::atomic<long long> g_news{0}, g_mallocs{0}, g_libraries{0};

inline bool FromThisBinary(const void* caller) {
    const auto a = reinterpret_cast<std::uintptr_t>(caller);
    return a >= reinterpret_cast<std::uintptr_t>(&__executable_start) && a < reinterpret_cast<std::uintptr_t>(&etext);
}

// While set, each allocation by the game prints its call stack to stderr (addresses; feed them to addr2line).
inline std::atomic<bool> g_trace{false};
inline thread_local bool t_tracing = false;

inline void Note(const void* caller, std::atomic<long long>& ours) {
    const bool mine = FromThisBinary(caller);
    (mine ? ours : g_libraries).fetch_add(1, std::memory_order_relaxed);
    if (mine && g_trace.load(std::memory_order_relaxed) && !t_tracing) {
        t_tracing = true;
        void* frames[24];
        const int n = backtrace(frames, 24);
        backtrace_symbols_fd(frames, n, 2);
        (void)!write(2, "--\n", 3);
        t_tracing = false;
    }
}

inline void StartTracing() {
    void* warm[2];
    t_tracing = true;
    backtrace(warm, 2);  // loads the unwinder, which allocates, once
    t_tracing = false;
    g_trace = true;
}
inline void StopTracing() { g_trace = false; }

inline Counts Now() {
    return {g_news.load(std::memory_order_relaxed), g_mallocs.load(std::memory_order_relaxed),
            g_libraries.load(std::memory_order_relaxed)};
}

inline void* New(std::size_t n, const void* caller) {
    Note(caller, g_news);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

inline void* NewAligned(std::size_t n, std::size_t align, const void* caller) {
    Note(caller, g_news);
    if (void* p = __libc_memalign(align, n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace bench_heap

extern "C" {
__attribute__((noinline)) void* malloc(std::size_t n) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(std::size_t n, std::size_t size) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    return __libc_calloc(n, size);
}
__attribute__((noinline)) void* realloc(void* p, std::size_t n) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_mallocs);
    void* p = __libc_memalign(align, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}

__attribute__((noinline)) void* operator new(std::size_t n) { return bench_heap::New(n, __builtin_return_address(0)); }
__attribute__((noinline)) void* operator new[](std::size_t n) { return bench_heap::New(n, __builtin_return_address(0)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    bench_heap::Note(__builtin_return_address(0), bench_heap::g_news);
    return __libc_malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return bench_heap::NewAligned(n, std::size_t(a), __builtin_return_address(0));
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
