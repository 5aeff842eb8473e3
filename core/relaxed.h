// Relaxed atomic reads and writes of plain fields that helper threads share
// with the main thread (hash tables, history, the iteration's depths). On this
// machine they compile to the plain moves, so thread 0 pays nothing for them.
#pragma once

#include <atomic>

template <class T>
inline T relaxed_load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
inline void relaxed_store(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
