// Runs a command handler on its text held in a buffer of exactly the text's
// length, so that a read past the terminating NUL shows under the sanitizers.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "tests/test_support.h"

// A copy of text in a buffer of exactly its length.
inline std::unique_ptr<char[]> exact_copy(const char* text) {
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), text, n);
    return exact;
}

// Returns what the handler printed.
inline std::string run_on_exact_text(void (*handler)(const char*), const char* text) {
    std::unique_ptr<char[]> exact = exact_copy(text);
    return capture_stdout([&] { handler(exact.get()); });
}
