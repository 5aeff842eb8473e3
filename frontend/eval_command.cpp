#include "frontend/eval_command.h"

#include <cstdio>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "frontend/commands.h"

namespace {

// The working copy the command evaluates; the game position stays untouched.
Position eval_scratch;

// A two-column row under its label.
void print_labelled_row(const char* label, int white, int black) {
    std::fputs(label, stdout);
    print_eval_row(white, black);
}

}  // namespace

void print_eval_row(int white, int black) {
    std::printf("white %5d, black %5d total %5d \n", white, black, white - black);
}

void print_eval() {
    Position& p = eval_scratch;
    p = root_position;
    // Start from a clean record so that terms an ending's evaluation leaves
    // unwritten print as 0, not as leftovers of an earlier evaluation.
    p.e = EvalData{};

    std::printf("\n-------------------------------------------\n");
    std::printf("Approximation used for lazy eval  : %d", eval_approx(p));
    const i32 v = evaluate(p);
    std::printf("\n-------------------------------------------\n");
    std::printf("Total (from White's point of view): %d", p.side == WHITE ? v : -v);
    std::printf("\n----------------------\n");

    const EvalData& e = p.e;
    print_labelled_row("Pieces        : ", p.material[WHITE], p.material[BLACK]);
    print_labelled_row("Pawns         : ", pawn_count_term(p.piece_count[WHITE][PAWN]),
                       pawn_count_term(p.piece_count[BLACK][PAWN]));
    print_labelled_row("PCSQ MIDGAME  : ", p.pcsq_mg[WHITE], p.pcsq_mg[BLACK]);
    print_labelled_row("PCSQ ENDGAME  : ", p.pcsq_eg[WHITE], p.pcsq_eg[BLACK]);
    print_labelled_row("Mobility mg   : ", e.mobility_mg[WHITE], e.mobility_mg[BLACK]);
    print_labelled_row("Mobility eg   : ", e.mobility_eg[WHITE], e.mobility_eg[BLACK]);
    print_labelled_row("b->e.blockages     : ", e.blockages[WHITE], e.blockages[BLACK]);
    print_labelled_row("Strong squares: ", e.strong_squares[WHITE], e.strong_squares[BLACK]);
    print_labelled_row("Patterns      : ", e.patterns[WHITE], e.patterns[BLACK]);
    print_labelled_row("Piece_attacks : ", eval_piece_attacks(p, WHITE), eval_piece_attacks(p, BLACK));
    eval_pawn_structure(p);
    print_labelled_row("Pawn structure: ", e.pawn_mg, e.pawn_eg);
    std::printf("Passed pawns  : %d\n", eval_passed_pawns(p));
    // The king term runs once more here, on top of the evaluation's own call,
    // so "Kings" and "Pressure" show the values of this repeated call.
    std::printf("Kings         : %d\n", eval_king_safety(p));
    print_labelled_row("Attackers     : ", e.attackers[WHITE], e.attackers[BLACK]);
    print_labelled_row("Pressure      : ", e.pressure[WHITE], e.pressure[BLACK]);
    std::printf("\n----------------------\n");
}
