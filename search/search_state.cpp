/*
 * Defines the global search state, which starts as SEARCH_IDLE.
 */
#include "search/search_state.h"

u8 search_state = SEARCH_IDLE;
