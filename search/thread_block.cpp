#include "search/thread_block.h"

#include <cstdlib>
#include <cstring>

#include "search/search_init.h"

ThreadSlot thread_slots[MAX_THREADS];

ThreadBlock* alloc_thread_block() {
    // The block's alignment is wider than plain heap memory promises.
    constexpr std::size_t size = (sizeof(ThreadBlock) + alignof(ThreadBlock) - 1) / alignof(ThreadBlock) * alignof(ThreadBlock);
    void* memory = std::aligned_alloc(alignof(ThreadBlock), size);
    if (memory != nullptr) std::memset(memory, 0, size);
    return static_cast<ThreadBlock*>(memory);
}
i32 thread_count = 1;

void allocate_main_thread_block() {
    if (thread_slots[0].block != nullptr) return;
    ThreadBlock* block = alloc_thread_block();
    // Without its block the engine cannot search at all.
    if (block == nullptr) std::abort();
    thread_slots[0].handle = nullptr;
    thread_slots[0].block = block;
    thread_count = 1;
}
