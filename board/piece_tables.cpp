/*
 * Defines piece values and square tables; tables start zeroed until filled.
 */
#include "board/piece_tables.h"

i32 piece_value[7] = {0, 975, 500, 335, 325, 100, 0};
// The king's exchange value dwarfs all others, unlike its material value.
i32 see_value[7] = {20000, 975, 500, 335, 325, 100, 0};
i8 pst_mg[6][2][64];
i8 pst_eg[6][2][64];
i8 order_pst[6][2][64];
