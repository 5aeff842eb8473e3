/*
 * Storage for the iteration depth, zero until the root driver writes it.
 */
#include "board/iteration_depth.h"

i32 iteration_depth = 0;
