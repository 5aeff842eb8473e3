// Whether a search runs: setting it idle is the one way to stop a search.
#pragma once

#include <atomic>

#include "core/types.h"

constexpr u8 SEARCH_IDLE = 0;
constexpr u8 SEARCH_THINKING = 1;
constexpr u8 SEARCH_PONDERING = 2;

// Atomic: helper threads watch it while the main thread stops the search.
extern std::atomic<u8> search_state;
