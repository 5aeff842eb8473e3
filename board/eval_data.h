// The evaluation's working record, embedded in every Position.
#pragma once

#include "core/types.h"

enum EvalMode : i32 { EVAL_FINAL = 0, EVAL_MATERIAL = 1, EVAL_APPROX = 2, EVAL_FULL = 3 };

struct EvalData {
    i32 mode;
    i32 null_ok;
    i32 approx_score;  // what the last eval_lazy's approximation gave
    i32 material_score;
    i32 mg;
    i32 eg;
    i32 pawn_mg;
    i32 pawn_eg;
    u64 passed[2];
    i32 passer_score;
    u64 attacks[2][8];
    u64 pawn_span[2];
    u64 occupied;
    u64 minors[2];
    i32 endgame;
    u64 minor_attacks[2];
    u64 rook_xray[2];
    u64 mobility_excluded[2];
    // The eight pairs below are cleared together at the start of each full evaluation.
    i32 attackers[2];
    i32 file_attacks[2];
    i32 pressure[2];
    i32 mobility_mg[2];
    i32 mobility_eg[2];
    i32 blockages[2];
    i32 strong_squares[2];
    i32 patterns[2];
};
