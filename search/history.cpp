#include "search/history.h"

#include "search/search_init.h"

i16 history_table[64 * 64];

void init_history_table() {
    for (i16& v : history_table) v = HISTORY_START_VALUE;
}
