#include "search/root_state.h"

i32 iteration_depth = 0;
i32 engine_side = NO_ENGINE_SIDE;
