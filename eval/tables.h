// Evaluation tables that other subsystems read: values by piece type and
// piece-square tables indexed [type][colour][square] with real squares.
#pragma once

#include "board/types.h"

extern i32 piece_value[7];
extern i32 see_value[7];
extern i8 pst_mg[6][2][64];
extern i8 pst_eg[6][2][64];
extern i8 order_pst[6][2][64];
extern i32 endgame_threshold;
extern i32 killer_floor;

// Start-up, search-start and option-change builders of the tables.
void init_eval();
void init_bishop_blockers();
void apply_piece_values();
void set_eval_weights();
void build_order_pst();
