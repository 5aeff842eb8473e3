#include "platform/page_warmer.h"

#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

bool page_warming_enabled = true;
bool page_warming_by_touch = false;

namespace {

constexpr std::size_t CHUNK = std::size_t(2) << 20;
// The loop needs little; a small stack keeps the thread's address space small
// where the process runs under a limit on it.
constexpr std::size_t STACK_BYTES = std::size_t(256) << 10;
constexpr int MAX_WARMINGS = 4;

struct Warming {
    pthread_t thread;
    clockid_t cpu_clock;  // the thread's processor time, while it runs
    bool has_cpu_clock;
    char* memory;
    std::size_t bytes;
    bool running;  // the thread exists and is not yet joined
    std::atomic<bool> cancel;
    std::atomic<bool> done;  // the thread has finished its loop
    std::atomic<std::uint64_t> cpu_ns;  // its processor time then, in ns
    bool by_touch;
};

// Only the main thread starts, stops and joins warmings; a warming thread
// reads its own record and the cancel flag.
Warming warmings[MAX_WARMINGS];
// The processor time of the warmings already joined, in ns.
std::uint64_t joined_cpu_ns = 0;

std::uint64_t nanoseconds(const timespec& ts) {
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// 0 unknown, 1 the kernel populates pages on request, -1 it does not.
std::atomic<int> kernel_populates{0};

// A write fault on every page of the chunk without changing a byte: the kernel
// populates the range where it can, else each page gets an atomic add of 0,
// which a concurrent store cannot lose to.
void warm_chunk(char* start, std::size_t bytes, std::size_t page, bool by_touch) {
#ifdef MADV_POPULATE_WRITE
    if (!by_touch && kernel_populates.load(std::memory_order_relaxed) >= 0) {
        const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(start) + bytes;
        if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0) {
            kernel_populates.store(1, std::memory_order_relaxed);
            return;
        }
        // Any other failure leaves the pages to the search's own touches.
        if (errno != EINVAL) return;
        kernel_populates.store(-1, std::memory_order_relaxed);
    }
#else
    (void)by_touch;
#endif
    const auto begin = reinterpret_cast<std::uintptr_t>(start), end = begin + bytes;
    auto touch = [end](std::uintptr_t at) {
        at = (at + 7) & ~std::uintptr_t(7);
        if (at + 8 <= end) __atomic_fetch_add(reinterpret_cast<std::uint64_t*>(at), 0, __ATOMIC_RELAXED);
    };
    touch(begin);
    for (std::uintptr_t at = (begin & ~(page - 1)) + page; at < end; at += page) touch(at);
}

void* warm(void* argument) {
    Warming& w = *static_cast<Warming*>(argument);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (std::size_t off = 0; off < w.bytes && !w.cancel.load(std::memory_order_relaxed); off += CHUNK)
        warm_chunk(w.memory + off, w.bytes - off < CHUNK ? w.bytes - off : CHUNK, page, w.by_touch);
    // Once the thread is gone its clock cannot be read: it leaves its total.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    w.cpu_ns.store(nanoseconds(ts), std::memory_order_relaxed);
    w.done.store(true, std::memory_order_release);
    return nullptr;
}

// The processor time a running warming has used so far: its own clock while
// its loop runs, else the total it left (an ended thread's clock cannot be read).
std::uint64_t cpu_ns_of(const Warming& w) {
    timespec ts{};
    if (!w.done.load(std::memory_order_acquire) && w.has_cpu_clock && clock_gettime(w.cpu_clock, &ts) == 0)
        return nanoseconds(ts);
    return w.done.load(std::memory_order_acquire) ? w.cpu_ns.load(std::memory_order_relaxed) : 0;
}

void join(Warming& w) {
    if (!w.running) return;
    w.cancel.store(true, std::memory_order_relaxed);
    pthread_join(w.thread, nullptr);
    joined_cpu_ns += w.cpu_ns.load(std::memory_order_relaxed);
    w.running = false;
    w.memory = nullptr;
}

// Joins a thread that has finished, so that its slot can be used again.
void reap(Warming& w) {
    if (w.running && w.done.load(std::memory_order_acquire)) join(w);
}

}  // namespace

void warm_pages(void* memory, std::size_t bytes) {
    if (!page_warming_enabled || memory == nullptr || bytes == 0) return;
    stop_warming(memory);
    Warming* slot = nullptr;
    for (Warming& w : warmings) {
        reap(w);
        if (!w.running) {
            slot = &w;
            break;
        }
    }
    if (slot == nullptr) return;
    slot->memory = static_cast<char*>(memory);
    slot->bytes = bytes;
    slot->by_touch = page_warming_by_touch;
    slot->cancel.store(false, std::memory_order_relaxed);
    slot->done.store(false, std::memory_order_relaxed);
    slot->cpu_ns.store(0, std::memory_order_relaxed);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        slot->memory = nullptr;
        return;
    }
    pthread_attr_setstacksize(&attributes, STACK_BYTES);
    slot->running = pthread_create(&slot->thread, &attributes, warm, slot) == 0;
    pthread_attr_destroy(&attributes);
    if (!slot->running) {
        slot->memory = nullptr;
        return;
    }
    slot->has_cpu_clock = pthread_getcpuclockid(slot->thread, &slot->cpu_clock) == 0;
}

void stop_warming(const void* memory) {
    for (Warming& w : warmings)
        if (w.running && w.memory == memory) join(w);
}

void stop_all_warmings() {
    for (Warming& w : warmings) join(w);
}

bool wait_for_warming(int max_ms) {
    // Against the clock, not by counting sleeps: on a busy machine a sleep of
    // 1 ms can take many.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
    for (;;) {
        bool busy = false;
        for (Warming& w : warmings) {
            reap(w);
            busy |= w.running;
        }
        if (!busy) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(1000);
    }
}

std::uint64_t warming_cpu_ns() {
    std::uint64_t total = joined_cpu_ns;
    for (const Warming& w : warmings)
        if (w.running) total += cpu_ns_of(w);
    return total;
}
