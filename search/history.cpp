/*
 * Fills every history entry with HISTORY_START_VALUE before searching.
 */
#include "board/history.h"

#include "search/search_init.h"

void init_history_table() {
    for (i16& v : history_table) v = HISTORY_START_VALUE;
}
