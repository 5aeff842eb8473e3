/*
 * Static storage, so until the front end fills it every pointer is null, every number 0 and every
 * string empty.
 */
#include "core/option_values.h"

OptionRecord option_table[OPTION_COUNT];
