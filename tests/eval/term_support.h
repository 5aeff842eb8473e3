// Set-up shared by the tests of the pawn, piece and king terms: positions with
// a clean evaluation record, and the evaluation's preparation steps run up to
// the term under test.
#pragma once

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "tests/eval/eval_support.h"

inline void init_term_defaults(int root_side = WHITE) { init_eval_defaults(root_side); }

// A position from FEN text with a clean evaluation record.
inline Position term_position(const char* fen) {
    Position p = position_of(fen);
    p.e = EvalData{};
    return p;
}

// The pawn maps and the endgame flag, as the approximation sets them before
// the pawn terms run.
inline void set_pawn_maps(Position& p) {
    fill_pawn_maps(p);
    p.e.endgame = p.material[WHITE] < endgame_threshold && p.material[BLACK] < endgame_threshold;
}

// The full evaluation's steps up to and including the piece terms, in its
// order, without the king-safety term that follows them.
inline void run_piece_terms(Position& p) {
    set_pawn_maps(p);
    EvalData& e = p.e;
    for (int c = 0; c < 2; c++) {
        e.attackers[c] = e.file_attacks[c] = e.pressure[c] = 0;
        e.mobility_mg[c] = e.mobility_eg[c] = e.blockages[c] = e.strong_squares[c] = e.patterns[c] = 0;
        e.minor_attacks[c] = e.rook_xray[c] = 0;
        for (int t = QUEEN; t <= KNIGHT; t++) e.attacks[c][t] = 0;
    }
    eval_trapped_bishops(p, WHITE);
    eval_trapped_bishops(p, BLACK);
    e.mobility_excluded[WHITE] = e.attacks[BLACK][PAWN] | p.occupied[WHITE];
    e.mobility_excluded[BLACK] = e.attacks[WHITE][PAWN] | p.occupied[BLACK];
    for (int c = 0; c < 2; c++)
        for (u64 b = p.pieces[c][KNIGHT]; b;) eval_knight(p, pop_lsb(b), c);
    for (int c = 0; c < 2; c++)
        for (u64 b = p.pieces[c][BISHOP]; b;) eval_bishop(p, pop_lsb(b), c);
    for (int c = 0; c < 2; c++) e.minor_attacks[c] = e.attacks[c][KNIGHT] | e.attacks[c][BISHOP];
    for (int c = 0; c < 2; c++)
        for (u64 b = p.pieces[c][ROOK]; b;) eval_rook(p, pop_lsb(b), c);
    for (int c = 0; c < 2; c++)
        for (u64 b = p.pieces[c][QUEEN]; b;) eval_queen(p, pop_lsb(b), c);
    for (int c = 0; c < 2; c++) e.minors[c] = p.pieces[c][KNIGHT] | p.pieces[c][BISHOP];
}
