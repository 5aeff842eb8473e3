#include "eval/king_safety.h"

#include "board/position.h"

// King safety is not scored yet: it adds nothing.
i32 eval_king_safety(Position&) { return 0; }
i32 eval_king_shelter(Position&, int) { return 0; }
