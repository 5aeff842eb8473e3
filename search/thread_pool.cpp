#include "search/thread_pool.h"

#include <atomic>
#include <cstdlib>

#include "core/option_values.h"
#include "platform/thread.h"
#include "search/search.h"
#include "core/search_state.h"
#include "search/thread_block.h"

static std::atomic<u8> helpers_go{0};

static void helper_main(int thread) {
    ThreadSlot& slot = thread_slots[thread];
    ThreadBlock& block = *slot.block;
    // search returns when the pool ends the thread, or when one of the
    // helper's nodes met a stop: then it goes back to its join state.
    while (!slot.quit.load()) {
        search(thread);
        block.ply = 0;
        block.frames[0].state = FRAME_HELPER_JOIN;
    }
    slot.parked.store(1);
}

static void remove_top_slot() {
    const int i = thread_count - 1;
    ThreadSlot& slot = thread_slots[i];
    slot.quit.store(1);
    // The thread must be gone before its block is freed.
    join_thread(slot.handle);
    slot.handle = nullptr;
    std::free(slot.block);
    slot.block = nullptr;
    thread_count = i;
}

void resize_thread_pool() {
    i64 wanted = option_value(OPTION_THREADS);
    if (wanted > MAX_THREADS) wanted = MAX_THREADS;
    if (wanted < 1) wanted = 1;
    while (wanted > thread_count) {
        const int i = thread_count;
        ThreadSlot& slot = thread_slots[i];
        ThreadBlock* block = alloc_thread_block();
        if (block == nullptr) break;
        block->ply = 0;
        block->frames[0].state = FRAME_HELPER_JOIN;
        slot.block = block;
        slot.quit.store(0);
        slot.parked.store(1);
        slot.handle = start_thread(helper_main, i);
        if (slot.handle == nullptr) {
            std::free(block);
            slot.block = nullptr;
            break;
        }
        thread_count = i + 1;
    }
    while (wanted < thread_count && thread_count > 1) remove_top_slot();
}

bool helpers_released() { return helpers_go.load() != 0; }

void release_helpers() { helpers_go.store(1); }

void park_helpers() {
    if (helpers_go.load() == 0) return;
    helpers_go.store(0);
    // A helper that already read the old flag has announced itself unparked
    // first (see helper_may_join), so this wait cannot miss it.
    for (int i = 1; i < thread_count; i++)
        while (thread_slots[i].parked.load() == 0) sleep_ms(0);
}

bool helper_may_join(int thread) {
    ThreadSlot& slot = thread_slots[thread];
    if (helpers_go.load() != 0 && search_state != SEARCH_IDLE) {
        slot.parked.store(0);
        if (helpers_go.load() != 0) return true;
    }
    slot.parked.store(1);
    sleep_ms(1);
    return false;
}
