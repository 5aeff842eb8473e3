#include "search/draw_score.h"

#include "core/option_values.h"
#include "search/root_state.h"

// Below this much non-pawn material a draw is worth nothing to either side.
constexpr i32 CONTEMPT_MATERIAL_FLOOR = 1200;

i32 draw_score(const Position& pos) {
    if (engine_side == NO_ENGINE_SIDE) return 0;
    if (pos.material[pos.side] <= CONTEMPT_MATERIAL_FLOOR) return 0;
    const i32 contempt = static_cast<i16>(option_value(OPTION_CONTEMPT));
    return pos.side == engine_side ? -contempt : contempt;
}
