// The value of a draw for the side to move, with "Contempt".
#pragma once

#include "board/position.h"

i32 draw_score(const Position& pos);
