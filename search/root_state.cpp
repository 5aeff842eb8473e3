#include "search/root_state.h"

i32 iteration_depth = 0;
