/*
 * Recognises endgames whose result material alone misjudges: insufficient material, king and pawn
 * against king, queen or rook endings with the defending king ahead of the pawns, opposite
 * bishops, rook-pawn corners and wrong bishops, rook and rook pawn against rook, and king, bishop
 * and knight against king. The tests return 0 or 1 from piece bitboards, material totals and king
 * squares. eval_kbnk returns a score signed by which side holds the minors. is_drawish_rook_ending
 * reads pos.e.passed, so that field must be filled before it is called.
 */
#include "eval/endgame.h"

#include "board/attacks.h"
#include "eval/fill.h"
#include "eval/tables.h"

// Indexed by square from h1 = 0: the values reach 100 on a1 and h8 and fall to 0 around h1 and a8.
const i8 kbnk_light_pst[64] = {
    0,   0,   15,  30,  45,  60,  85,  100,  // rank 1, h..a
    0,   15,  30,  45,  60,  85,  100, 85,   // rank 2
    15,  30,  45,  60,  85,  100, 85,  60,   // rank 3
    30,  45,  60,  85,  100, 85,  60,  45,   // rank 4
    45,  60,  85,  100, 85,  60,  45,  30,   // rank 5
    60,  85,  100, 85,  60,  45,  30,  15,   // rank 6
    85,  100, 85,  60,  45,  30,  15,  0,    // rank 7
    100, 85,  60,  45,  30,  15,  0,   0,    // rank 8
};
// The mirror of the table above: 100 on h1 and a8, and 0 around a1 and h8.
const i8 kbnk_dark_pst[64] = {
    100, 85,  60,  45,  30,  15,  0,   0,    // rank 1, h..a
    85,  100, 85,  60,  45,  30,  15,  0,    // rank 2
    60,  85,  100, 85,  60,  45,  30,  15,   // rank 3
    45,  60,  85,  100, 85,  60,  45,  30,   // rank 4
    30,  45,  60,  85,  100, 85,  60,  45,   // rank 5
    15,  30,  45,  60,  85,  100, 85,  60,   // rank 6
    0,   15,  30,  45,  60,  85,  100, 85,   // rank 7
    0,   0,   15,  30,  45,  60,  85,  100,  // rank 8
};

namespace {

constexpr u64 H_FILE = 0x0101010101010101ULL;
constexpr u64 A_FILE = H_FILE << 7;
constexpr u64 RANK_1 = 0xFFULL;
constexpr u64 RANK_8 = RANK_1 << 56;

// Follows the square numbering: sq('a', 8) = 8 * 7 + 7 = 63, and sq('h', 1) = 0.
constexpr int sq(char file, int rank) { return 8 * (rank - 1) + ('h' - file); }
constexpr u64 bit(int s) { return u64(1) << s; }

// The corner blocks in front of rook pawns.
constexpr u64 A8_BLOCK = bit(sq('a', 8)) | bit(sq('b', 8)) | bit(sq('a', 7)) | bit(sq('b', 7));
constexpr u64 H8_BLOCK = bit(sq('h', 8)) | bit(sq('g', 8)) | bit(sq('h', 7)) | bit(sq('g', 7));
constexpr u64 A1_BLOCK = bit(sq('a', 1)) | bit(sq('b', 1)) | bit(sq('a', 2)) | bit(sq('b', 2));
constexpr u64 H1_BLOCK = bit(sq('h', 1)) | bit(sq('g', 1)) | bit(sq('h', 2)) | bit(sq('g', 2));

// The squares ahead of a colour's pawns on their files.
inline u64 front_span(const Position& pos, int colour) {
    const u64 pawns = pos.pieces[colour][PAWN];
    // Shifting by 8 moves each pawn one rank toward the far side (up for white, down for black)
    // before the fill, so the result starts past the pawn's own rank.
    return colour == WHITE ? fill_north(pawns << 8) : fill_south(pawns >> 8);
}
inline bool king_in(const Position& pos, int colour, u64 set) { return (pos.pieces[colour][KING] & set) != 0; }

inline int abs_int(int v) { return v < 0 ? -v : v; }

// No bishop of the colour can ever reach the square's colour.
inline bool bishop_misses_square(const Position& pos, int colour, int s) {
    // Picks the colour class of s; a bishop on that class is the only kind that could reach s.
    const u64 same_colour = (bit(s) & light_squares) ? light_squares : dark_squares;
    return (pos.pieces[colour][BISHOP] & same_colour) == 0;
}

// Rook and rook pawn on its seventh against rook, in the pawn side's own view
// (the pawn on a7 or h7): its rook in front of the pawn with the defending king
// on the far wing and the defending rook on the pawn's file, or the defending
// king in front of the pawn with its rook on the last rank.
int is_krpkr_draw(const Position& pos, int colour, int file) {
    // XOR with 56 mirrors the rank and keeps the file, so black is read as white: a2 (15) becomes
    // 55, which is a7.
    const int flip = colour == WHITE ? 0 : 56;
    const u64 own_rooks = pos.pieces[colour][ROOK], enemy_rooks = pos.pieces[colour ^ 1][ROOK];
    const int king = pos.king_square[colour ^ 1] ^ flip;
    const bool a_file = file == FILE_A;
    const int corner = a_file ? sq('a', 8) : sq('h', 8);
    const u64 far_wing = a_file ? bit(sq('g', 7)) | bit(sq('h', 7)) : bit(sq('b', 7)) | bit(sq('a', 7));
    // The enemy rook is tested on the real board; the file mask needs no flip because the flip
    // keeps files.
    if ((own_rooks & bit(corner ^ flip)) && (far_wing & bit(king)) && (enemy_rooks & (a_file ? A_FILE : H_FILE)))
        return 1;
    // In the second case the defending king stands on the corner square itself, and the last rank
    // is the pawn side's far rank on the real board.
    return king == corner && (enemy_rooks & (colour == WHITE ? RANK_8 : RANK_1));
}

}  // namespace

int is_king_on_edge(const Position& pos) {
    return ((pos.pieces[WHITE][KING] | pos.pieces[BLACK][KING]) & edge_squares) != 0;
}

int is_insufficient_material(const Position& pos) {
    const i32 WM = pos.material[WHITE], BM = pos.material[BLACK];
    const i32 two_knights = 2 * piece_value[KNIGHT];
    // Here and below, 400 is compared against the totals in pos.material, not against a piece
    // value from the table.
    if ((WM == 0 && BM < 400) || (BM == 0 && WM < 400)) return 1;
    const bool edge = is_king_on_edge(pos);
    if (WM < 400 && BM < 400 && !edge) return 1;
    // Two knights against a bare king count as a draw even with a king on the edge; the next test
    // allows the other side some material under 400, but only when no king is on an edge.
    if ((WM == two_knights && BM == 0) || (BM == two_knights && WM == 0)) return 1;
    if (!edge && ((WM == two_knights && BM < 400) || (BM == two_knights && WM < 400))) return 1;
    return 0;
}

int is_kpk_draw(const Position& pos) {
    const int WP = pos.piece_count[WHITE][PAWN], BP = pos.piece_count[BLACK][PAWN];
    int attacker;
    if (WP == 1 && BP == 0)
        attacker = WHITE;
    else if (BP == 1 && WP == 0)
        attacker = BLACK;
    else
        return 0;

    // Work from the attacker's side: the pawn runs toward rank 8.
    const int flip = attacker == WHITE ? 0 : 56;
    // Exactly one pawn is on the board, so lsb gives its square.
    const int p = lsb(pos.pieces[attacker][PAWN]) ^ flip;
    const int ak = pos.king_square[attacker] ^ flip;
    const int dk = pos.king_square[attacker ^ 1] ^ flip;
    const bool attacker_to_move = pos.side == attacker;

    const int pr = rank_of(p), pf = file_of(p);
    const int ar = rank_of(ak), af = file_of(ak);
    const int dr = rank_of(dk), df = file_of(dk);
    const bool attacker_behind = ar == pr - 1;

    // With the pawn on e4, the attacking king on e3 and the defender on e5, this is a draw with
    // the defender to move; with the attacker to move, the king must stand on d3 or f3.
    if (dr == pr + 1 && df == pf && attacker_behind) {
        if (!attacker_to_move && af == pf) return 1;
        if (attacker_to_move && abs_int(af - pf) == 1) return 1;
    }
    if (!attacker_to_move && attacker_behind && abs_int(af - pf) == 1 && dr == pr + 1 && df == af) return 1;
    // Excluded when the defending king stands on the attacker's last rank.
    if (attacker_to_move && attacker_behind && abs_int(af - pf) <= 1 && dr == pr + 2 && abs_int(df - pf) <= 1 &&
        dr != 7)
        return 1;
    return 0;
}

int is_known_draw(const Position& pos) {
    // With no pawns only material decides; with pawns but no other material, the king and pawn
    // test runs. That test itself needs exactly one pawn on the board.
    if (pos.piece_count[WHITE][PAWN] == 0 && pos.piece_count[BLACK][PAWN] == 0) return is_insufficient_material(pos);
    if (pos.material[WHITE] + pos.material[BLACK] == 0) return is_kpk_draw(pos);
    return 0;
}

int is_kqpkq_drawish(const Position& pos) {
    // Both sides must hold exactly one queen's worth of material.
    if (pos.material[WHITE] != piece_value[QUEEN] || pos.material[BLACK] != piece_value[QUEEN]) return 0;
    const int WP = pos.piece_count[WHITE][PAWN], BP = pos.piece_count[BLACK][PAWN];
    if (WP == 1 && BP == 0 && king_in(pos, BLACK, front_span(pos, WHITE))) return 1;
    if (BP == 1 && WP == 0 && king_in(pos, WHITE, front_span(pos, BLACK))) return 1;
    return 0;
}

int is_drawish_rook_ending(const Position& pos) {
    if (pos.material[WHITE] != piece_value[ROOK] || pos.material[BLACK] != piece_value[ROOK]) return 0;
    const int WP = pos.piece_count[WHITE][PAWN], BP = pos.piece_count[BLACK][PAWN];
    if (WP == 1 && BP == 0 && king_in(pos, BLACK, front_span(pos, WHITE))) return 1;
    if (BP == 1 && WP == 0 && king_in(pos, WHITE, front_span(pos, BLACK))) return 1;
    // Two pawns against one count only when the stronger side has no passed pawn.
    if (WP == 2 && BP == 1 && pos.e.passed[WHITE] == 0 && king_in(pos, BLACK, front_span(pos, WHITE))) return 1;
    if (BP == 2 && WP == 1 && pos.e.passed[BLACK] == 0 && king_in(pos, WHITE, front_span(pos, BLACK))) return 1;
    return 0;
}

// A nonzero any skips the material check. A side with no bishops counts as dark, and one with
// bishops on both colours counts as light.
int has_opposite_bishops(const Position& pos, int any) {
    if (!any && (pos.material[WHITE] != piece_value[BISHOP] || pos.material[BLACK] != piece_value[BISHOP])) return 0;
    const bool white_light = (pos.pieces[WHITE][BISHOP] & light_squares) != 0;
    const bool black_light = (pos.pieces[BLACK][BISHOP] & light_squares) != 0;
    return white_light != black_light;
}

// FILE_A checks the a8 block, and any other file value checks the h8 block.
int is_rook_pawn_draw_white(const Position& pos, int file) {
    return king_in(pos, BLACK, file == FILE_A ? A8_BLOCK : H8_BLOCK);
}

int is_rook_pawn_draw_black(const Position& pos, int file) {
    return king_in(pos, WHITE, file == FILE_A ? A1_BLOCK : H1_BLOCK);
}

int is_wrong_bishop_white(const Position& pos, int file) {
    if (file == FILE_A) return (pos.pieces[WHITE][BISHOP] & light_squares) == 0 && king_in(pos, BLACK, A8_BLOCK);
    return (pos.pieces[WHITE][BISHOP] & dark_squares) == 0 && king_in(pos, BLACK, H8_BLOCK);
}

// The file comes from the pawns themselves. With all pawns on the a-file, or none at all, the
// first test applies.
int is_wrong_bishop_black(const Position& pos) {
    const u64 pawns = pos.pieces[BLACK][PAWN];
    const u64 bishops = pos.pieces[BLACK][BISHOP];
    if ((pawns & ~A_FILE) == 0 && (bishops & dark_squares) == 0 && king_in(pos, WHITE, A1_BLOCK)) return 1;
    if ((pawns & ~H_FILE) == 0 && (bishops & light_squares) == 0 && king_in(pos, WHITE, H1_BLOCK)) return 1;
    return 0;
}

int is_bishop_blockade_white(const Position& pos) {
    const int bk = pos.king_square[BLACK];
    return king_in(pos, BLACK, front_span(pos, WHITE)) && bishop_misses_square(pos, WHITE, bk);
}

int is_bishop_blockade_black(const Position& pos) {
    const int wk = pos.king_square[WHITE];
    // Unlike the white test, this also requires white to have material beyond king and pawns.
    return pos.material[WHITE] > 0 && king_in(pos, WHITE, front_span(pos, BLACK)) &&
           bishop_misses_square(pos, BLACK, wk);
}

int is_krpkr_draw_white(const Position& pos, int file) { return is_krpkr_draw(pos, WHITE, file); }

int is_krpkr_draw_black(const Position& pos, int file) { return is_krpkr_draw(pos, BLACK, file); }

i32 eval_kbnk(const Position& pos) {
    const i32 minor_pair = piece_value[KNIGHT] + piece_value[BISHOP];
    const int wk = pos.king_square[WHITE], bk = pos.king_square[BLACK];
    i32 s = 0;
    if (pos.material[BLACK] == 0 && pos.material[WHITE] == minor_pair) {
        // A white king and minors against a bare black king: on a1 with a light-squared bishop,
        // the table gives 100, so 200 is subtracted.
        s = 5 * closeness[wk][bk];
        if (pos.pieces[WHITE][BISHOP] & light_squares) s -= 2 * kbnk_light_pst[bk];
        // A side with bishops on both colours gets both table terms; any other material leaves s
        // at 0.
        if (pos.pieces[WHITE][BISHOP] & dark_squares) s -= 2 * kbnk_dark_pst[bk];
    }
    if (pos.material[WHITE] == 0 && pos.material[BLACK] == minor_pair) {
        s -= 5 * closeness[wk][bk];
        if (pos.pieces[BLACK][BISHOP] & light_squares) s += 2 * kbnk_light_pst[wk];
        if (pos.pieces[BLACK][BISHOP] & dark_squares) s += 2 * kbnk_dark_pst[wk];
    }
    return s;
}
