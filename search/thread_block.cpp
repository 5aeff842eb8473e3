#include "search/thread_block.h"

#include <cstdlib>

#include "search/search_init.h"

ThreadSlot thread_slots[MAX_THREADS];
i32 thread_count = 1;

void allocate_main_thread_block() {
    if (thread_slots[0].block != nullptr) return;
    ThreadBlock* block = static_cast<ThreadBlock*>(std::calloc(1, sizeof(ThreadBlock)));
    // Without its block the engine cannot search at all.
    if (block == nullptr) std::abort();
    thread_slots[0] = ThreadSlot{nullptr, block};
    thread_count = 1;
}
