/*
 * Storage for the option table, one record per option number.
 */
#include "frontend/options.h"

OptionRecord option_table[OPTION_COUNT];
