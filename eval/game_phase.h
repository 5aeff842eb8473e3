// The game phase by the pieces left, and the blend of a middlegame and an
// endgame value by it; the evaluation and its table builders share them.
#pragma once

#include "board/position.h"

constexpr int PHASE_MAX = 24;

// Inline: every evaluation blends once, and the call cost as much as the sum.
inline int game_phase(const Position& pos) {
    int phase = 4 * (pos.piece_count[WHITE][QUEEN] + pos.piece_count[BLACK][QUEEN]) +
                2 * (pos.piece_count[WHITE][ROOK] + pos.piece_count[BLACK][ROOK]) + pos.piece_count[WHITE][BISHOP] +
                pos.piece_count[BLACK][BISHOP] + pos.piece_count[WHITE][KNIGHT] + pos.piece_count[BLACK][KNIGHT];
    return phase < PHASE_MAX ? phase : PHASE_MAX;
}

inline i32 blend_phase(const Position& pos, i32 mg, i32 eg) {
    int phase = game_phase(pos);
    return (mg * phase + eg * (PHASE_MAX - phase)) / PHASE_MAX;
}
