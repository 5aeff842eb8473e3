/*
 * Scores a position from White's view and returns it from the side to move's. eval_approx fills
 * the pawn maps, asks eval_material for the balance and an EvalData mode, and by that mode stops
 * at material, at material plus tempo, or goes on to add passed pawns, pawn structure and the
 * phase blend. evaluate then reads what the approximation left in pos.e (endgame, material_score,
 * passer_score, the pawn terms), so it must follow eval_approx on the same position. eval_lazy
 * joins the two for the search with a window test on the approximation.
 */
#include "eval/evaluate.h"

#include "board/attacks.h"
#include "eval/endgame.h"
#include "eval/fill.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/passed_pawns.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "eval/tables.h"
#include "eval/weights.h"
#include "core/option_values.h"

// Squares run h..a within each rank.
const i8 king_wing_pst[2][64] = {
    {
        0, 0, 0, 0, 0, -10, -20, -30, 0, 0, 0, 0, 0, -10, -20, -30,
        0, 0, 0, 0, 0, -10, -20, -30, 0, 0, 0, 0, 0, -10, -20, -30,
        0, 0, 0, 0, 0, -10, -20, -30, 0, 0, 0, 0, 0, -10, -20, -30,
        0, 0, 0, 0, 0, -10, -20, -30, 0, 0, 0, 0, 0, -10, -20, -30,
    },
    {
        -30, -20, -10, 0, 0, 0, 0, 0, -30, -20, -10, 0, 0, 0, 0, 0,
        -30, -20, -10, 0, 0, 0, 0, 0, -30, -20, -10, 0, 0, 0, 0, 0,
        -30, -20, -10, 0, 0, 0, 0, 0, -30, -20, -10, 0, 0, 0, 0, 0,
        -30, -20, -10, 0, 0, 0, 0, 0, -30, -20, -10, 0, 0, 0, 0, 0,
    },
};

namespace {

// Turns a White-view sum into the side to move's: +40 becomes -40 with Black to move.
inline i32 side_view(const Position& pos, i32 white_score) { return pos.side == WHITE ? white_score : -white_score; }
inline i32 tempo_for_side(const Position& pos) { return pos.side == WHITE ? tempo : -tempo; }

// Each full or ending evaluation starts here so that no count from the last position remains in
// these accumulators.
void clear_piece_counters(EvalData& e) {
    for (int c = 0; c < 2; c++) {
        e.attackers[c] = 0;
        e.file_attacks[c] = 0;
        e.pressure[c] = 0;
        e.mobility_mg[c] = 0;
        e.mobility_eg[c] = 0;
        e.blockages[c] = 0;
        e.strong_squares[c] = 0;
        e.patterns[c] = 0;
    }
}

}  // namespace

// pawn_span[WHITE] is every square a white pawn attacks plus all squares north of it on that file;
// Black's span runs south instead.
void fill_pawn_maps(Position& pos) {
    EvalData& e = pos.e;
    e.occupied = pos.occupied[WHITE] | pos.occupied[BLACK];
    e.attacks[WHITE][PAWN] = calc_pawn_attacks(WHITE, pos.pieces[WHITE][PAWN]);
    e.attacks[BLACK][PAWN] = calc_pawn_attacks(BLACK, pos.pieces[BLACK][PAWN]);
    e.pawn_span[WHITE] = fill_north(e.attacks[WHITE][PAWN]);
    e.pawn_span[BLACK] = fill_south(e.attacks[BLACK][PAWN]);
}

// Each king is priced by the table of a wing with no pawn of either colour, White's minus Black's,
// and with no pawns at all both tables add. Example: only the queen-side test holds, the white
// king is at file index 0 of its rank (-30) and the black king is at index 4 (0), which gives -30.
i32 eval_king_wing(const Position& pos) {
    const u64 pawns = pos.pieces[WHITE][PAWN] | pos.pieces[BLACK][PAWN];
    const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
    i32 w = 0;
    if ((pawns & king_side_files) == 0) w += king_wing_pst[0][wk] - king_wing_pst[0][bk];
    if ((pawns & queen_side_files) == 0) w += king_wing_pst[1][wk] - king_wing_pst[1][bk];
    return w;
}

// The multiplier falls from 4 at a zero counter to 0 at 100 and beyond, and is exactly 1 at 75, so
// eval_lazy, which damps only past 75, sees no jump. At fifty = 90 a value of 200 becomes 10 x 200
// / 25 = 80.
i32 scale_by_fifty(i32 value, int fifty) {
    int left = 100 - fifty;
    if (left < 0) left = 0;
    return left * value / 25;
}

// The tests stack: a 400 that meets all three becomes 200, then 50, then 25. Division truncates
// toward zero, so negative sums shrink alike.
i32 scale_approx_ending(const Position& pos, i32 s) {
    if (has_opposite_bishops(pos, 0)) s = s / 2;
    if (is_drawish_rook_ending(pos)) s = s / 4;
    if (is_kqpkq_drawish(pos)) s = s / 2;
    return s;
}

// Unlike the approximation, opposite bishops count here only when each side has exactly one
// bishop's worth of piece material, and the test is called with any set to 1.
i32 scale_full_ending(const Position& pos, i32 s) {
    if (pos.material[WHITE] == piece_value[BISHOP] && pos.material[BLACK] == piece_value[BISHOP] &&
        has_opposite_bishops(pos, 1))
        s = s / 2;
    if (is_drawish_rook_ending(pos)) s = s / 4;
    if (is_kqpkq_drawish(pos)) s = s / 2;
    // A lone rook without pawns against a lesser piece is hard to win.
    const i32 rook = piece_value[ROOK];
    // Only the rook side's lead is halved (s > 0 here, s < 0 for Black below), and the defender
    // must still have some piece material below a rook.
    if (pos.material[WHITE] == rook && pos.piece_count[WHITE][PAWN] == 0 && pos.material[BLACK] > 0 &&
        pos.material[BLACK] < rook && s > 0)
        s = s / 2;
    if (pos.material[BLACK] == rook && pos.piece_count[BLACK][PAWN] == 0 && pos.material[WHITE] > 0 &&
        pos.material[WHITE] < rook && s < 0)
        s = s / 2;
    return s;
}

namespace {

// The last steps of the approximation and of the full evaluation: the phase
// blend of the sums and, in the endgame, the king wing terms and the given
// scaling of drawish endings; side to move's view.
template <i32 (*scale_ending)(const Position&, i32)>
inline i32 finish_score(const Position& pos, i32 s) {
    // At phase 24 mg alone counts; at phase 0 eg alone does.
    s += blend_phase(pos, pos.e.mg, pos.e.eg);
    if (pos.e.endgame) {
        // The king wing term is added before the scaling, so a drawish ending damps it too.
        s += eval_king_wing(pos);
        s = scale_ending(pos, s);
    }
    return side_view(pos, s);
}

}  // namespace

i32 eval_approx(Position& pos) {
    EvalData& e = pos.e;
    fill_pawn_maps(pos);
    e.endgame = 0;
    if (pos.material[WHITE] < endgame_threshold && pos.material[BLACK] < endgame_threshold) e.endgame = 1;

    // eval_material also sets e.mode, which the tests below and eval_lazy read, so it must run
    // first.
    const i32 n = eval_material(pos);
    e.material_score = n;

    if (e.mode == EVAL_FINAL || e.mode == EVAL_MATERIAL) {
        // Nothing below runs; leave no term of an earlier position behind.
        e.passed[WHITE] = e.passed[BLACK] = 0;
        e.passer_score = 0;
        e.pawn_mg = e.pawn_eg = 0;
    }
    if (e.mode == EVAL_FINAL) {
        e.mg = e.eg = 0;
        return side_view(pos, n);
    }

    e.mg = pos.pcsq_mg[WHITE] - pos.pcsq_mg[BLACK];
    e.eg = pos.pcsq_eg[WHITE] - pos.pcsq_eg[BLACK];
    i32 s = n + tempo_for_side(pos);
    if (e.mode == EVAL_MATERIAL) return side_view(pos, s);

    // e.passed must be filled before finish_score, since is_drawish_rook_ending reads it.
    find_passed_pawns(pos, e.passed);
    // Often there is none, and the sum of none is 0.
    e.passer_score = e.passed[WHITE] | e.passed[BLACK] ? sum_passers(pos) * passer_weight / 64 : 0;
    e.mg += e.passer_score;
    // Passers weigh a third more in the endgame: a passer_score of 30 adds 30 to mg and 40 to eg.
    e.eg += 4 * e.passer_score / 3;

    eval_pawn_structure(pos);
    e.mg += e.pawn_mg;
    e.eg += e.pawn_eg;

    return finish_score<scale_approx_ending>(pos, s);
}

i32 evaluate(Position& pos) {
    if (pos.e.endgame) {
        // A position with bare kings and no pawns takes this first branch.
        if (pos.material[WHITE] == 0 && pos.material[BLACK] == 0) return eval_pawn_ending(pos);
        if (pos.piece_count[WHITE][PAWN] == 0 && pos.piece_count[BLACK][PAWN] == 0) return eval_pawnless(pos);
    }
    return eval_full(pos);
}

i32 eval_full(Position& pos) {
    EvalData& e = pos.e;
    clear_piece_counters(e);
    for (int c = 0; c < 2; c++) {
        e.minor_attacks[c] = 0;
        e.rook_xray[c] = 0;
        e.attacks[c][QUEEN] = 0;
        e.attacks[c][ROOK] = 0;
        e.attacks[c][BISHOP] = 0;
        e.attacks[c][KNIGHT] = 0;
    }

    // material_score and passer_score are taken from the eval_approx just run, not recomputed.
    i32 s = e.material_score + tempo_for_side(pos);
    e.mg = pos.pcsq_mg[WHITE] - pos.pcsq_mg[BLACK] + e.passer_score;
    e.eg = pos.pcsq_eg[WHITE] - pos.pcsq_eg[BLACK] + 4 * e.passer_score / 3;

    // A knight in front of the c-pawn behind a lone d-pawn blocks the c-pawn's advance.
    constexpr int C2 = 13, C3 = 21, D4 = 28, E4 = 27, C7 = 53, C6 = 45, D5 = 36, E5 = 35;
    const u64 wp = pos.pieces[WHITE][PAWN], bp = pos.pieces[BLACK][PAWN];
    // Blockages are assigned after clear_piece_counters and before eval_king_safety, whose shelter
    // rule may subtract 24 more; putting the assignment after that call would drop that penalty.
    if ((wp >> D4 & 1) && !(wp >> E4 & 1) && (pos.pieces[WHITE][KNIGHT] >> C3 & 1) && (wp >> C2 & 1))
        e.blockages[WHITE] = -7;
    if ((bp >> D5 & 1) && !(bp >> E5 & 1) && (pos.pieces[BLACK][KNIGHT] >> C6 & 1) && (bp >> C7 & 1))
        e.blockages[BLACK] = -7;

    // The approximation has just filled the pawn terms in these modes; only the
    // "eval" command reaches here after a mode that skipped them.
    if (e.mode < EVAL_APPROX) eval_pawn_structure(pos);
    e.mg += e.pawn_mg;
    e.eg += e.pawn_eg;

    eval_trapped_bishops(pos, WHITE);
    eval_trapped_bishops(pos, BLACK);

    e.mobility_excluded[WHITE] = e.attacks[BLACK][PAWN] | pos.occupied[WHITE];
    e.mobility_excluded[BLACK] = e.attacks[WHITE][PAWN] | pos.occupied[BLACK];

    for (u64 b = pos.pieces[WHITE][KNIGHT]; b;) knight_terms<WHITE>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[BLACK][KNIGHT]; b;) knight_terms<BLACK>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[WHITE][BISHOP]; b;) bishop_terms<WHITE>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[BLACK][BISHOP]; b;) bishop_terms<BLACK>(pos, pop_lsb(b));
    // The minors' union is formed only after both colours' knights and bishops are scored, and
    // before the rook, queen and king-safety steps that follow.
    for (int c = 0; c < 2; c++) e.minor_attacks[c] = e.attacks[c][KNIGHT] | e.attacks[c][BISHOP];
    for (u64 b = pos.pieces[WHITE][ROOK]; b;) rook_terms<WHITE>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[BLACK][ROOK]; b;) rook_terms<BLACK>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[WHITE][QUEEN]; b;) queen_terms<WHITE>(pos, pop_lsb(b));
    for (u64 b = pos.pieces[BLACK][QUEEN]; b;) queen_terms<BLACK>(pos, pop_lsb(b));
    for (int c = 0; c < 2; c++) e.minors[c] = pos.pieces[c][KNIGHT] | pos.pieces[c][BISHOP];

    s -= piece_attacks<BLACK>(pos);
    s += piece_attacks<WHITE>(pos);

    // Outside the endgame, king safety adds its danger balance to s and its shelter balance to
    // e.mg.
    if (!e.endgame) s += eval_king_safety(pos);

    // Weights are in 64ths: a weight of 64 and a mobility count of 10 add 10.
    e.mg += mobility_weight[WHITE] * e.mobility_mg[WHITE] / 64;
    e.mg -= mobility_weight[BLACK] * e.mobility_mg[BLACK] / 64;
    e.eg += mobility_weight[WHITE] * e.mobility_eg[WHITE] / 64;
    e.eg -= mobility_weight[BLACK] * e.mobility_eg[BLACK] / 64;

    s += e.patterns[WHITE] - e.patterns[BLACK] + e.strong_squares[WHITE] - e.strong_squares[BLACK] +
         e.blockages[WHITE] - e.blockages[BLACK];
    return finish_score<scale_full_ending>(pos, s);
}

// Only kings and pawns remain, so the sum uses endgame terms with no phase blend, and the result
// is raised by a quarter: 80 becomes 100.
i32 eval_pawn_ending(Position& pos) {
    EvalData& e = pos.e;
    clear_piece_counters(e);
    i32 s = tempo_for_side(pos) + pawn_count_term(pos.piece_count[WHITE][PAWN]) -
            pawn_count_term(pos.piece_count[BLACK][PAWN]) + pos.pcsq_eg[WHITE] - pos.pcsq_eg[BLACK];
    // As in eval_full: the approximation has filled these unless its mode skipped them.
    if (e.mode < EVAL_APPROX) {
        find_passed_pawns(pos, e.passed);
        eval_pawn_structure(pos);
    }
    s += e.pawn_eg;
    s += sum_passers(pos) * passer_weight / 64;
    s += eval_king_wing(pos);
    return side_view(pos, 5 * s / 4);
}

i32 eval_pawnless(Position& pos) {
    EvalData& e = pos.e;
    clear_piece_counters(e);
    e.mg = pos.pcsq_mg[WHITE] - pos.pcsq_mg[BLACK];
    e.eg = pos.pcsq_eg[WHITE] - pos.pcsq_eg[BLACK];
    i32 s = tempo_for_side(pos) + e.material_score + blend_phase(pos, e.mg, e.eg) + eval_kbnk(pos);
    return side_view(pos, s);
}

// With given set, value is only damped by the fifty counter, whatever that counter is. Otherwise
// the approximation is stored in e.approx_score, and the full evaluation runs only when the
// approximation lies inside the window widened by OPTION_LAZY_MARGIN and the mode is EVAL_FULL.
// Example: alpha 50, beta 51, margin 100 and approximation -60 fail -50 <= -60, so -60 is kept.
i32 eval_lazy(Position& pos, i32 alpha, i32 beta, int given, i32 value) {
    if (given) return scale_by_fifty(value, pos.fifty);
    const i32 a = eval_approx(pos);
    pos.e.approx_score = a;
    // Above an alpha of 1200 the approximation returns at once, without fifty damping.
    if (alpha > 1200) return a;
    i32 v = a;
    const i64 margin = option_table[OPTION_LAZY_MARGIN].current;
    if (alpha - margin <= a && a <= beta + margin && pos.e.mode == EVAL_FULL) v = evaluate(pos);
    if (pos.fifty > 75) v = scale_by_fifty(v, pos.fifty);
    return v;
}
