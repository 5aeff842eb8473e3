#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

// Whole pages from the system rather than the heap: they come zeroed, so no
// fill touches them, and they go back to the system when released.
std::size_t mapped_size(std::size_t bytes) {
    return bytes >= HUGE_PAGE ? (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1) : bytes;
}

}  // namespace

void* allocate_table(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    const std::size_t size = mapped_size(bytes);
    if (size < bytes) return nullptr;  // no such size
    if (size < HUGE_PAGE) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    // Map one huge page more and trim to a 2 MB boundary at both ends, so that
    // every page of the table can be a huge one.
    if (size + HUGE_PAGE < size) return nullptr;
    void* raw = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = start + HUGE_PAGE - aligned;  // what the head did not take
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* table = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Refused advice only costs speed.
    madvise(table, size, MADV_HUGEPAGE);
#endif
    return table;
}

void release_table(void* memory, std::size_t bytes) {
    if (memory == nullptr || bytes == 0) return;
    munmap(memory, mapped_size(bytes));
}
