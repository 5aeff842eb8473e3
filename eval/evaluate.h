// Evaluation entry points: the cheap approximation, the full evaluation and
// its two special endings, the lazy combination used by the search, and the
// phase blend. Terms are summed from White's view; every entry point returns
// the side to move's view.
#pragma once

#include "board/position.h"
#include "eval/game_phase.h"

// Endgame king placement by wing: [0] applies with no pawn on files e-h,
// [1] with no pawn on files a-d.
extern const i8 king_wing_pst[2][64];

i32 eval_approx(Position& pos);
i32 evaluate(Position& pos);
i32 eval_full(Position& pos);
i32 eval_pawn_ending(Position& pos);
i32 eval_pawnless(Position& pos);
// With given nonzero only the fifty-move damping of value is applied.
i32 eval_lazy(Position& pos, i32 alpha, i32 beta, int given = 0, i32 value = 0);

// Pieces shared with the search's inline copy of the approximation.
// The pawn maps: e.occupied, e.attacks[c][PAWN] and e.pawn_span.
void fill_pawn_maps(Position& pos);
i32 eval_king_wing(const Position& pos);
// The drawish-ending scalings of a white-view sum, as the approximation and
// the full evaluation apply them in the endgame (king wing terms not included).
i32 scale_approx_ending(const Position& pos, i32 s);
i32 scale_full_ending(const Position& pos, i32 s);
// (100 - fifty) x value / 25, and 0 once the counter has passed 100.
i32 scale_by_fifty(i32 value, int fifty);
