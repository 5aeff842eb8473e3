/*
 * Rebuilds the x/64 personality weights and the king-danger curve from the current options. The
 * attacking pair of options goes to the root's side and the defending pair to its opponent.
 */
#include "eval/weights.h"

#include <cmath>

#include "board/position.h"
#include "eval/tables.h"
#include "core/option_values.h"

u16 king_danger_weight[2];
u16 mobility_weight[2];
u16 passer_weight;
u16 pawn_weight;
i32 king_danger[256];

namespace {

// Converts a percent to x/64 using an i64 product: 100 gives 64 and 150 gives 96.
u16 percent_weight(int option) { return static_cast<u16>(static_cast<i64>(option_table[option].current) * 64 / 100); }

}  // namespace

void set_eval_weights_for_side(int root_side) {
    const double x1 = static_cast<double>(option_table[OPTION_KS_X1].current);
    const i64 x2 = option_table[OPTION_KS_X2].current;
    // A step width of 0 would divide by zero; it acts as 1.
    const i64 x3 = option_table[OPTION_KS_X3].current > 0 ? option_table[OPTION_KS_X3].current : 1;
    // i / x3 is integer division, so the curve climbs in steps x3 entries wide. Where i / x3 == x2
    // an entry is x1 / 2; with x1 = 500, x2 = 10 and x3 = 2 that is 250 at i = 20.
    for (int i = 0; i < 256; i++)
        king_danger[i] = static_cast<i32>(x1 / (std::pow(2.0, static_cast<double>(x2 - i / x3)) + 1.0));

    const int own = root_side == BLACK ? BLACK : WHITE;
    king_danger_weight[own] = percent_weight(OPTION_AGGRESSION);
    king_danger_weight[own ^ 1] = percent_weight(OPTION_CAUTION);
    mobility_weight[own] = percent_weight(OPTION_ACTIVITY);
    mobility_weight[own ^ 1] = percent_weight(OPTION_RESTRAINT);
    passer_weight = percent_weight(OPTION_PASSERS);
    pawn_weight = percent_weight(OPTION_PAWN_STRUCTURE);
}

void set_eval_weights() { set_eval_weights_for_side(root_position.side); }
