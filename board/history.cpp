/*
 * Storage for the history table: 4096 entries, one per from-to pair.
 */
#include "board/history.h"

i16 history_table[64 * 64];
