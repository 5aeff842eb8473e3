#include "core/search_state.h"

// Starts idle, so nothing counts as searching until a command sets thinking or pondering.
std::atomic<u8> search_state{SEARCH_IDLE};
