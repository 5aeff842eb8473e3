/*
 * Computes the material balance from White's view and decides how much more evaluation the
 * position needs. eval_material resets the mode to EVAL_FULL with null moves allowed, then sums
 * the pawn-count values, piece material, pair bonuses, pawn-dependent knight and rook adjustments
 * and an imbalance term. When neither side has a queen and rook's worth, it hands the sum to
 * recognize_endings. A recognizer may replace the sum and set EVAL_FINAL (eval_approx returns it
 * as it stands), EVAL_MATERIAL (only tempo is added) or EVAL_APPROX (eval_lazy then never calls
 * the full evaluation), and may clear e.null_ok.
 */
#include "eval/material.h"

#include "board/attacks.h"
#include "eval/endgame.h"
#include "eval/passed_pawns.h"
#include "eval/tables.h"
#include "core/option_values.h"

// Indexed by pawn_count_index: no pawns cost 20, each of the first five pawns is worth 100 and
// each one after is worth 95, so seven pawns give 690.
const i32 pawn_count_value[9] = {-20, 100, 200, 300, 400, 500, 595, 690, 785};
// At five pawns both adjustments are 0; with eight, each knight gains 12 and each rook loses 9.
const i32 knight_pawn_adjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
const i32 rook_pawn_adjust[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// The row is 2 x queen difference + rook difference + 4 and the column is minor difference + 4,
// both clamped to 0..8, so balanced material reads [4][4] = 0. A white rook against Black's extra
// minor reads row 5, column 3, which gives 12.
const i32 imbalance[9][9] = {
    {-96, -96, -96, -96, -96, -96, -96, -96, -12},
    {-96, -96, -96, -96, -96, -96, -96, -12, 12},
    {-96, -96, -96, -96, -96, -96, -12, 12, 54},
    {-96, -96, -96, -96, -74, -12, 12, 54, 96},
    {-96, -96, -96, -58, 0, 58, 96, 96, 96},
    {-96, -54, -12, 12, 74, 96, 96, 96, 96},
    {-54, -12, 12, 96, 96, 96, 96, 96, 96},
    {-12, 12, 96, 96, 96, 96, 96, 96, 96},
    {12, 96, 96, 96, 96, 96, 96, 96, 96},
};

namespace {

// Bit 0 of each rank is the h-file in this board's numbering.
constexpr u64 H_FILE = 0x0101010101010101ULL;
constexpr u64 A_FILE = H_FILE << 7;
constexpr int A7 = 55, H7 = 48, A2 = 15, H2 = 8;

inline int clamp_index(int v) { return v < 0 ? 0 : (v > 8 ? 8 : v); }
inline int rank_number(int sq) { return rank_of(sq) + 1; }
inline u64 bit(int sq) { return u64(1) << sq; }
inline u64 file_of_square(int sq) { return H_FILE << file_of(sq); }
// The squares of the square's file toward rank 1, and toward rank 8.
inline u64 file_below(int sq) { return file_of_square(sq) & (bit(sq) - 1); }
// bit(sq) - 1 covers every lower square, so this keeps the file's squares above sq, excluding sq
// itself.
inline u64 file_above(int sq) { return file_of_square(sq) & ~(bit(sq) | (bit(sq) - 1)); }

// EVAL_FINAL makes eval_approx return the score without tempo or positional terms.
inline i32 set_final(EvalData& e, i32 score) {
    e.mode = EVAL_FINAL;
    return score;
}

// The recognizers for little material, tried in order; the first that
// answers ends the material balance. Kept out of line: most positions never
// reach it, and inlined it would make every call save its many registers.
[[gnu::noinline]] i32 recognize_endings(Position& pos, i32 n) {
    EvalData& e = pos.e;
    const i32 Q = piece_value[QUEEN], R = piece_value[ROOK], B = piece_value[BISHOP], N = piece_value[KNIGHT];
    const i32 WM = pos.material[WHITE], BM = pos.material[BLACK];
    const int WP = pos.piece_count[WHITE][PAWN], BP = pos.piece_count[BLACK][PAWN];
    const u64 white_pawns = pos.pieces[WHITE][PAWN], black_pawns = pos.pieces[BLACK][PAWN];
    const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];

    // Rook pawns in a pawn ending with the defending king in the corner.
    if (WM == 0 && BM == 0 && n > 0 && WP > 0) {
        if ((white_pawns & ~A_FILE) == 0) {
            if (is_rook_pawn_draw_white(pos, FILE_A)) return set_final(e, 1);
        } else if ((white_pawns & ~H_FILE) == 0) {
            if (is_rook_pawn_draw_white(pos, FILE_H)) return set_final(e, 1);
        }
    }
    if (WM == 0 && BM == 0 && n < 0 && BP > 0) {
        if ((black_pawns & ~A_FILE) == 0) {
            if (is_rook_pawn_draw_black(pos, FILE_A)) return set_final(e, -1);
        } else if ((black_pawns & ~H_FILE) == 0) {
            if (is_rook_pawn_draw_black(pos, FILE_H)) return set_final(e, -1);
        }
    }

    // Bishop of the wrong colour for the rook pawns.
    if (n > 0 && WP > 0 && WM == B) {
        if ((white_pawns & ~A_FILE) == 0) {
            if (is_wrong_bishop_white(pos, FILE_A)) return set_final(e, 0);
        } else if ((white_pawns & ~H_FILE) == 0) {
            if (is_wrong_bishop_white(pos, FILE_H)) return set_final(e, 0);
        }
    }
    // Black's wrong-bishop test picks the rook file itself.
    if (n < 0 && BP > 0 && BM == B && is_wrong_bishop_black(pos)) return set_final(e, 0);

    // With no pawns and under 400 of piece material on each side, the score is a draw.
    if (WP == 0 && BP == 0 && WM < 400 && BM < 400) return set_final(e, 0);

    // A lone minor cannot win against pawns; the pawns may still win.
    if (WP == 0 && (WM == B || WM == N) && BM == 0 && n > 0) {
        e.mode = EVAL_FINAL;
        for (u64 b = black_pawns; b;) n -= score_passer(pos, pop_lsb(b), BLACK);
        return n < 0 ? n : 0;
    }
    if (BP == 0 && (BM == B || BM == N) && WM == 0 && n < 0) {
        e.mode = EVAL_FINAL;
        for (u64 b = white_pawns; b;) n += score_passer(pos, pop_lsb(b), WHITE);
        return n > 0 ? n : 0;
    }

    // Rook against a pawn.
    if (WM == R && BM == 0 && WP == 0 && BP == 1) {
        const int p = lsb(black_pawns);
        // A white king on the pawn's file toward rank 1, ahead of the pawn, adds 100. Otherwise,
        // with the black king beside its pawn, the position is a draw when a rank-2 pawn has
        // closeness to the white king below 2, or a rank-3 pawn below 1.
        if (pos.pieces[WHITE][KING] & file_below(p)) {
            n += 100;
        } else if (king_attacks[p] & bit(bk)) {
            if (rank_number(p) == 2 && closeness[p][wk] < 2) return set_final(e, 0);
            if (rank_number(p) == 3 && closeness[p][wk] < 1) return set_final(e, 0);
        }
    }
    if (BM == R && WM == 0 && BP == 0 && WP == 1) {
        const int p = lsb(white_pawns);
        if (pos.pieces[BLACK][KING] & file_above(p)) {
            n -= 100;
        } else if (king_attacks[p] & bit(wk)) {
            if (rank_number(p) == 7 && closeness[p][bk] < 2) return set_final(e, 0);
            if (rank_number(p) == 6 && closeness[p][bk] < 1) return set_final(e, 0);
        }
    }

    if (WP == 0 && BP == 0 && WM == R && BM == R) return set_final(e, 0);

    if (WP == 1 && n > 0 && WM == B && BM > 0 && is_bishop_blockade_white(pos)) return set_final(e, 0);
    if (BP == 1 && n < 0 && BM == B && WM > 0 && is_bishop_blockade_black(pos)) return set_final(e, 0);

    if (WP == 1 && n > 0 && WM == R && BM == R) {
        // Only a pawn on a7 or h7 (a2 or h2 for Black) is tested.
        if ((white_pawns & bit(A7)) && is_krpkr_draw_white(pos, FILE_A)) return set_final(e, 0);
        if ((white_pawns & bit(H7)) && is_krpkr_draw_white(pos, FILE_H)) return set_final(e, 0);
    }
    if (BP == 1 && n < 0 && WM == R && BM == R) {
        if ((black_pawns & bit(A2)) && is_krpkr_draw_black(pos, FILE_A)) return set_final(e, 0);
        if ((black_pawns & bit(H2)) && is_krpkr_draw_black(pos, FILE_H)) return set_final(e, 0);
    }

    // The tests run in order and the first match wins; for example, two knights against two
    // knights is scored by the 1 below before the near-equal division could take it.
    if (WP == 0 && BP == 0) {
        // Queen or two rooks against at most two bishops' worth sets EVAL_MATERIAL with null moves
        // off, and scores n + 100 less the defender's endgame piece-square sum.
        if ((WM == Q || WM == 2 * R) && BM > 0 && BM <= 2 * B) {
            e.mode = EVAL_MATERIAL;
            e.null_ok = 0;
            return n - pos.pcsq_eg[BLACK] + 100;
        }
        if ((BM == Q || BM == 2 * R) && WM > 0 && WM <= 2 * B) {
            e.mode = EVAL_MATERIAL;
            e.null_ok = 0;
            return n + pos.pcsq_eg[WHITE] - 100;
        }
        // Rook and minor against a lone minor drops n and scores 500 less the defender's endgame
        // piece-square sum.
        if ((WM == R + B || WM == R + N) && has_lone_minor(pos, BLACK)) {
            e.mode = EVAL_MATERIAL;
            e.null_ok = 0;
            return 500 - pos.pcsq_eg[BLACK];
        }
        if ((BM == R + B || BM == R + N) && has_lone_minor(pos, WHITE)) {
            e.mode = EVAL_MATERIAL;
            e.null_ok = 0;
            return pos.pcsq_eg[WHITE] - 500;
        }
        if (WM == 2 * N && BM <= 2 * N) return set_final(e, 1);
        if (BM == 2 * N && WM <= 2 * N) return set_final(e, -1);
        // These two keep n, add 200 and leave the mode at EVAL_FULL.
        if (BM == 0 && WM > B) return n + 200;
        if (WM == 0 && BM > B) return n - 200;
        // Material under 100 apart shrinks n eightfold: 80 becomes 10.
        if (WM - BM < 100 && BM - WM < 100) {
            e.mode = EVAL_MATERIAL;
            return n / 8;
        }
        if (is_two_minors_vs_one(pos)) {
            e.mode = EVAL_MATERIAL;
            return n / 16;
        }
        if (WM == R && has_lone_minor(pos, BLACK)) return n / 4;
        if (BM == R && has_lone_minor(pos, WHITE)) return n / 4;
        if (is_rook_vs_rook_minor(pos)) return n / 5;
    }

    // An extra minor against the same heavy pieces (queen, two rooks, rook)
    // is hard to win without pawns; the defender's pawns lower the value
    // further, and from three of them on the sum stands.
    if (WP != 0 && BP != 0) return n;
    const i32 heavy[3] = {Q, 2 * R, R};
    constexpr i32 extra_minor_value[3][3] = {{50, 25, 0}, {60, 30, 10}, {75, 50, 25}};
    // Each heavy set is checked for either colour: side c has no pawns and holds the heavy set
    // plus one minor, and the other side holds exactly that heavy set. Example: White queen and
    // knight against a queen and one black pawn returns 25.
    for (int k = 0; k < 3; k++)
        for (int c = 0; c < 2; c++) {
            const i32 own = pos.material[c];
            if (pos.piece_count[c][PAWN] != 0 || (own != heavy[k] + B && own != heavy[k] + N) ||
                pos.material[c ^ 1] != heavy[k])
                continue;
            // EVAL_APPROX is set even when three or more defending pawns let n stand, so eval_lazy
            // keeps the approximation in both cases.
            e.mode = EVAL_APPROX;
            const int pawns = pos.piece_count[c ^ 1][PAWN];
            if (pawns <= 2) return c == WHITE ? extra_minor_value[k][pawns] : -extra_minor_value[k][pawns];
        }
    return n;
}

}  // namespace

int has_no_pieces(const Position& pos, int colour) { return pos.material[colour] == 0; }
int has_lone_minor(const Position& pos, int colour) {
    return pos.material[colour] == piece_value[BISHOP] || pos.material[colour] == piece_value[KNIGHT];
}
int has_lone_rook(const Position& pos, int colour) { return pos.material[colour] == piece_value[ROOK]; }
int has_two_rooks_only(const Position& pos, int colour) { return pos.material[colour] == 2 * piece_value[ROOK]; }
int has_queen_only(const Position& pos, int colour) { return pos.material[colour] == piece_value[QUEEN]; }
int has_rook_and_minor(const Position& pos, int colour) {
    return pos.material[colour] == piece_value[ROOK] + piece_value[BISHOP] ||
           pos.material[colour] == piece_value[ROOK] + piece_value[KNIGHT];
}

int is_rook_vs_rook_minor(const Position& pos) {
    return (has_lone_rook(pos, WHITE) && has_rook_and_minor(pos, BLACK)) ||
           (has_lone_rook(pos, BLACK) && has_rook_and_minor(pos, WHITE));
}

// Either colour may hold the pair: knight and bishop against up to two knights' worth, or two
// bishops against more than a knight and up to two knights' worth.
int is_two_minors_vs_one(const Position& pos) {
    const i32 B = piece_value[BISHOP], N = piece_value[KNIGHT];
    for (int c = 0; c < 2; c++) {
        const i32 own = pos.material[c], other = pos.material[c ^ 1];
        if (own == N + B && other > 0 && other <= 2 * N) return 1;
        if (own == 2 * B && other > N && other <= 2 * N) return 1;
    }
    return 0;
}

i32 eval_material(Position& pos) {
    EvalData& e = pos.e;
    // Mode and null_ok are reset on every call, so only this position's recognizers can lower
    // them.
    e.mode = EVAL_FULL;
    e.null_ok = 1;

    const int WP = pos.piece_count[WHITE][PAWN], BP = pos.piece_count[BLACK][PAWN];
    const int WQ = pos.piece_count[WHITE][QUEEN], BQ = pos.piece_count[BLACK][QUEEN];
    const int WR = pos.piece_count[WHITE][ROOK], BR = pos.piece_count[BLACK][ROOK];
    const int WB = pos.piece_count[WHITE][BISHOP], BB = pos.piece_count[BLACK][BISHOP];
    const int WN = pos.piece_count[WHITE][KNIGHT], BN = pos.piece_count[BLACK][KNIGHT];
    const int wpi = pawn_count_index(WP), bpi = pawn_count_index(BP);

    i32 n = pawn_count_value[wpi] - pawn_count_value[bpi] + pos.material[WHITE] - pos.material[BLACK];

    if (WB >= 2) n += bishop_pair;
    if (BB >= 2) n -= bishop_pair;
    if (WN >= 2) n += knight_pair;
    if (BN >= 2) n -= knight_pair;
    if (WR >= 2) n += rook_pair;
    if (BR >= 2) n -= rook_pair;

    const i32 knight_adjust = knight_pawn_adjust[wpi] * WN - knight_pawn_adjust[bpi] * BN;
    n += knight_adjust + rook_pawn_adjust[wpi] * WR - rook_pawn_adjust[bpi] * BR;

    n += imbalance[clamp_index(2 * (WQ - BQ) + (WR - BR) + 4)][clamp_index((WB + WN) - (BB + BN) + 4)];

    // With OPTION_BLOCKER on, the knight adjustment counts twice.
    if (option_table[OPTION_BLOCKER].current) n += knight_adjust;

    const i32 queen_and_rook = piece_value[QUEEN] + piece_value[ROOK];
    // With a queen and rook's worth or more on either side, no recognizer is tried and the sum
    // stands.
    if (pos.material[WHITE] >= queen_and_rook || pos.material[BLACK] >= queen_and_rook) return n;
    return recognize_endings(pos, n);
}
