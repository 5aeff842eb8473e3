// Tests on a single move without generating a list: does it fit the position,
// does it give check, is it tactical.
#pragma once

#include "board/position.h"

// 1 when the move could have come from the pseudo-legal generator of this
// position (the king's safety is left to the caller), else 0. Also safe for
// arbitrary 16-bit values: 0, NULL_MOVE, promotion fields 5..7 and values
// with bit 15 set give 0.
int is_pseudo_legal(const Position& pos, Move m);

// 1 when the move attacks the enemy king; the move must fit the position and
// not promote.
int gives_check(const Position& pos, Move m);

// 1 for a capture, an en-passant capture, a promotion or a checking move.
int is_tactical(const Position& pos, Move m);
