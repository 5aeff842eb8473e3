#include "platform/thread.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

struct PlatformThread {
    std::thread thread;
};

PlatformThread* start_thread(void (*routine)(int), int argument) {
    void* memory = std::malloc(sizeof(PlatformThread));
    if (memory == nullptr) return nullptr;
    PlatformThread* handle = new (memory) PlatformThread;
    // std::thread reports a refused thread by throwing; the engine has no
    // exceptions elsewhere, so it stops here as a null handle.
    try {
        handle->thread = std::thread(routine, argument);
    } catch (const std::system_error&) {
        handle->~PlatformThread();
        std::free(memory);
        return nullptr;
    }
    return handle;
}

void join_thread(PlatformThread* handle) {
    if (handle == nullptr) return;
    handle->thread.join();
    handle->~PlatformThread();
    std::free(handle);
}

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
