// Set-up shared by the tests of the pawn, piece and king terms: the tables at
// the default option values, positions from FEN text, and the evaluation's
// preparation steps run up to the term under test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pieces.h"
#include "eval/pawn_structure.h"
#include "eval/tables.h"
#include "eval/weights.h"
#include "frontend/options.h"
#include "tests/test_support.h"

// Tables and search-start weights as a search at the default options builds them.
inline void init_term_defaults(int root_side = WHITE) {
    init_tables_once();
    const struct {
        int option;
        i64 value;
    } defaults[] = {
        {OPTION_KNIGHT, 325},        {OPTION_BISHOP, 335},  {OPTION_ROOK, 500},       {OPTION_QUEEN, 975},
        {OPTION_BISHOP_PAIR, 30},    {OPTION_BLOCKER, 0},   {OPTION_AGGRESSION, 100}, {OPTION_CAUTION, 100},
        {OPTION_ACTIVITY, 100},      {OPTION_RESTRAINT, 120}, {OPTION_PASSERS, 100},  {OPTION_PAWN_STRUCTURE, 100},
        {OPTION_KS_X1, 160},         {OPTION_KS_X2, 7},     {OPTION_KS_X3, 7},        {OPTION_LAZY_MARGIN, 300},
    };
    for (const auto& d : defaults) option_table[d.option].current = d.value;
    init_eval();
    set_eval_weights_for_side(root_side);
}

// The position of a FEN text; a text the reader had to repair is a fault of the test.
inline Position term_position(const char* fen) {
    const std::string said = capture_stdout([fen] { parse_fen(fen); });
    EXPECT_EQ(said, "") << fen;
    Position p = root_position;
    p.e = EvalData{};
    return p;
}

// The pawn maps the approximation builds before the pawn terms run.
inline void set_pawn_maps(Position& p) {
    p.e.occupied = p.occupied[WHITE] | p.occupied[BLACK];
    p.e.attacks[WHITE][PAWN] = calc_pawn_attacks(WHITE, p.pieces[WHITE][PAWN]);
    p.e.attacks[BLACK][PAWN] = calc_pawn_attacks(BLACK, p.pieces[BLACK][PAWN]);
    u64 w = p.e.attacks[WHITE][PAWN], b = p.e.attacks[BLACK][PAWN];
    for (int i = 0; i < 3; i++) {
        w |= w << (8 << i);
        b |= b >> (8 << i);
    }
    p.e.pawn_span[WHITE] = w;
    p.e.pawn_span[BLACK] = b;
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
