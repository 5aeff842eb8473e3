#include "board/see.h"

#include "board/attacks.h"
#include "board/piece_tables.h"

i16 see_table[6][256][256];

namespace {

constexpr int WEIGHT[6] = {1, 2, 4, 16, 16, 64};  // KING .. PAWN

inline u64 bit(int sq) { return u64(1) << sq; }

// The least valuable attacker a descriptor can pay for (bishops count as knights).
inline int cheapest(int d) {
    if (d >= 64) return PAWN;
    if (d >= 16) return KNIGHT;
    if (d >= 4) return ROOK;
    if (d >= 2) return QUEEN;
    return KING;
}

inline int clamp_descriptor(int d) { return d > SEE_DESCRIPTOR_MAX ? SEE_DESCRIPTOR_MAX : d; }

// Counts the sliders of one line kind through sq, batteries included: each
// pass looks along the line past the pieces already counted. line_attacks is
// get_rook_attacks or get_bishop_attacks; mask keeps the one line.
// Inlined: four calls per exchange share their loads and skip the call overhead.
template <u64 (*LineAttacks)(int, u64)>
[[gnu::always_inline]] inline void count_line(const Position& pos, int d[2], int sq, u64 mask, int slider, int weight, u64& transparent) {
    // Most lines hold no slider of either side: nothing to look along.
    const u64 sliders = pos.pieces[WHITE][slider] | pos.pieces[WHITE][QUEEN] | pos.pieces[BLACK][slider] |
                        pos.pieces[BLACK][QUEEN];
    if ((sliders & mask & ~transparent) == 0) return;
    const u64 all = all_occupied(pos) & ~bit(sq);
    for (;;) {
        u64 seen = LineAttacks(sq, all & ~transparent) & mask & ~transparent;
        u64 found = 0;
        for (int c = WHITE; c <= BLACK; c++) {
            u64 s = seen & pos.pieces[c][slider];
            u64 q = seen & pos.pieces[c][QUEEN];
            d[c] += weight * popcount(s) + 2 * popcount(q);
            found |= s | q;
        }
        if (!found) return;
        transparent |= found;
    }
}

// The descriptors before capping; stepper is the square of the pawn of the
// side to move counted as stepping onto an empty target (-1 when none).
void collect_raw(const Position& pos, int d[2], int sq, int& stepper) {
    const int s = pos.side;
    const u64 target = bit(sq);
    stepper = -1;
    for (int c = WHITE; c <= BLACK; c++)
        d[c] = 16 * popcount(knight_attacks[sq] & pos.pieces[c][KNIGHT]) + ((king_attacks[sq] & pos.pieces[c][KING]) ? 1 : 0);

    u64 transparent = 0;
    if (sq == pos.ep_square) {
        transparent |= bit(s == WHITE ? sq - 8 : sq + 8);
    } else if (pos.board[sq] == EMPTY_CELL) {
        const u64 pawns = pos.pieces[s][PAWN];
        const u64 occ = all_occupied(pos);
        // The squares one and two behind the target from the mover's view.
        const u64 one = s == WHITE ? target >> 8 : target << 8;
        const u64 two = s == WHITE ? target >> 16 : target << 16;
        const int fourth_rank = s == WHITE ? 3 : 4;
        u64 pawn = 0;
        if (pawns & one)
            pawn = one;
        else if (!(occ & one) && rank_of(sq) == fourth_rank && (pawns & two))
            pawn = two;
        if (pawn) {
            d[s] += 64;
            transparent |= pawn;
            stepper = lsb(pawn);
        }
    }

    count_line<get_rook_attacks>(pos, d, sq, file_mask[file_of(sq)], ROOK, 4, transparent);
    count_line<get_rook_attacks>(pos, d, sq, rank_mask[rank_of(sq)], ROOK, 4, transparent);

    // Pawns on the first diagonal: black one rank up towards the a-file, white
    // one rank down towards the h-file.
    {
        u64 b = ((target & 0x7F7F7F7F7F7F7F7FULL) << 9) & pos.pieces[BLACK][PAWN];
        u64 w = ((target & 0xFEFEFEFEFEFEFEFEULL) >> 9) & pos.pieces[WHITE][PAWN];
        d[BLACK] += 64 * popcount(b);
        d[WHITE] += 64 * popcount(w);
        transparent |= b | w;
    }
    count_line<get_bishop_attacks>(pos, d, sq, diagonals[rank_of(sq) - file_of(sq) + 7], BISHOP, 16, transparent);

    // Second diagonal: black one rank up towards the h-file, white one rank
    // down towards the a-file.
    {
        u64 b = ((target & 0xFEFEFEFEFEFEFEFEULL) << 7) & pos.pieces[BLACK][PAWN];
        u64 w = ((target & 0x7F7F7F7F7F7F7F7FULL) >> 7) & pos.pieces[WHITE][PAWN];
        d[BLACK] += 64 * popcount(b);
        d[WHITE] += 64 * popcount(w);
        transparent |= b | w;
    }
    count_line<get_bishop_attacks>(pos, d, sq, anti_diagonals[rank_of(sq) + file_of(sq)], BISHOP, 16, transparent);
}

}  // namespace

void init_see_table() {
    for (int t = 0; t < 6; t++) {
        for (int j = 0; j < 256; j++) {
            for (int k = 0; k < 256; k++) {
                int att[2] = {j, k};
                int best[2] = {-32767, -32767};
                int a = 0, s = 0, last = 0;
                int piece = t;
                for (;;) {
                    if (att[1 - s] == 0) break;
                    att[s] = (att[s] - WEIGHT[piece]) & 255;
                    s = 1 - s;
                    last = s;
                    a = -a;
                    if (a >= -best[1 - s]) break;
                    if (a > best[s]) best[s] = a;
                    a += see_value[piece];
                    piece = cheapest(att[s]);
                }
                if (last == 1) a = -a;
                int v = a > best[0] ? a : best[0];
                if (v > -best[1]) v = -best[1];
                see_table[t][j][k] = static_cast<i16>(v);
            }
        }
    }
}

void collect_attackers(const Position& pos, int d[2], int sq) {
    int stepper;
    collect_raw(pos, d, sq, stepper);
    d[WHITE] = clamp_descriptor(d[WHITE]);
    d[BLACK] = clamp_descriptor(d[BLACK]);
}

int compute_see(const Position& pos, Move m) {
    const int from = move_from(m), to = move_to(m);
    const int s = pos.side;
    const int type = cell_type(pos.board[from]);
    const int v = see_value[cell_type(pos.board[to])];
    int d[2];
    int stepper;
    collect_raw(pos, d, to, stepper);

    // A pawn that could only step onto the target no longer defends it once the
    // mover stands there, nor do the rooks and queens lined up behind it.
    if (stepper >= 0 && stepper != from) {
        d[s] -= 64;
        const int step = s == WHITE ? -8 : 8;  // away from the target
        for (int sq = stepper + step; sq >= 0 && sq < 64; sq += step) {
            int cell = pos.board[sq];
            if (cell == EMPTY_CELL) continue;
            int t = cell_type(cell);
            if (t == QUEEN)
                d[cell_colour(cell)] -= 2;
            else if (t == ROOK)
                d[cell_colour(cell)] -= 4;
            else
                break;
        }
    }
    return v + see_table[type][clamp_descriptor(d[s])][clamp_descriptor(d[s ^ 1])];
}
