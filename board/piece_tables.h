// Values and square tables by piece type that the board reads: the
// incremental piece-square sums, the exchange values and the generators'
// ordering scores. The evaluation fills them (eval/tables.h); indexed
// [type][colour][square] with real squares.
#pragma once

#include "core/types.h"

extern i32 piece_value[7];
extern i32 see_value[7];
extern i8 pst_mg[6][2][64];
extern i8 pst_eg[6][2][64];
extern i8 order_pst[6][2][64];
