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

// What attacks a square, both colours together, for the descriptors.
//
// Counted pieces never block: a rook or queen on a file or rank, a bishop or
// queen on a diagonal, and the pawn next to the target on a diagonal. So one
// lookup per line kind, with those pieces taken out of the occupancy, reaches
// past every battery up to the first piece that does block, and the counted
// pieces are exactly the sliders inside it.
struct Attackers {
    u64 orth;     // along the file and rank, through counted rooks and queens
    u64 diag;     // along the diagonals, through counted bishops, queens and pawns
    u64 pawns[2];
    int sq;
};

// clear holds the pieces on the target's file that no longer block it: the
// pawn taken en passant, or the stepping pawn.
[[gnu::always_inline]] inline Attackers find_attackers(const Position& pos, int sq, u64 clear) {
    const u64 occ = all_occupied(pos);
    const u64 queens = pos.pieces[WHITE][QUEEN] | pos.pieces[BLACK][QUEEN];
    const u64 rooks = pos.pieces[WHITE][ROOK] | pos.pieces[BLACK][ROOK];
    const u64 bishops = pos.pieces[WHITE][BISHOP] | pos.pieces[BLACK][BISHOP];
    Attackers a;
    a.sq = sq;
    // White pawns one rank down, black pawns one rank up, on either diagonal:
    // where a pawn of the other colour on the target would attack.
    a.pawns[WHITE] = pawn_attack_sets[BLACK][sq] & pos.pieces[WHITE][PAWN];
    a.pawns[BLACK] = pawn_attack_sets[WHITE][sq] & pos.pieces[BLACK][PAWN];
    a.orth = get_rook_attacks(sq, occ & ~(rooks | queens | clear));
    a.diag = get_bishop_attacks(sq, occ & ~(bishops | queens | a.pawns[WHITE] | a.pawns[BLACK]));
    return a;
}

// One colour's descriptor before capping, without a pawn stepping onto an
// empty target (the caller adds it).
[[gnu::always_inline]] inline int weigh(const Position& pos, const Attackers& a, int c) {
    const u64* p = pos.pieces[c];
    return 16 * popcount((knight_attacks[a.sq] & p[KNIGHT]) | (a.diag & p[BISHOP])) + 64 * popcount(a.pawns[c]) +
           4 * popcount(a.orth & p[ROOK]) + 2 * popcount((a.orth | a.diag) & p[QUEEN]) +
           ((king_attacks[a.sq] & p[KING]) ? 1 : 0);
}

// The pawn of the side to move that could step onto the empty target sq, or 0.
inline u64 stepping_pawn(const Position& pos, int sq) {
    const int s = pos.side;
    const u64 target = bit(sq);
    const u64 pawns = pos.pieces[s][PAWN];
    // The squares one and two behind the target from the mover's view.
    const u64 one = s == WHITE ? target >> 8 : target << 8;
    const u64 two = s == WHITE ? target >> 16 : target << 16;
    const int fourth_rank = s == WHITE ? 3 : 4;
    if (pawns & one) return one;
    if (!(all_occupied(pos) & one) && rank_of(sq) == fourth_rank && (pawns & two)) return two;
    return 0;
}

// The pawn taken when a pawn of the side to move captures en passant on sq.
inline u64 ep_victim(const Position& pos, int sq) { return bit(pos.side == WHITE ? sq - 8 : sq + 8); }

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
    u64 clear = 0;
    int stepper = 0;
    if (sq == pos.ep_square)
        clear = ep_victim(pos, sq);
    else if (pos.board[sq] == EMPTY_CELL) {
        clear = stepping_pawn(pos, sq);
        stepper = clear ? 64 : 0;
    }
    const Attackers a = find_attackers(pos, sq, clear);
    d[WHITE] = weigh(pos, a, WHITE);
    d[BLACK] = weigh(pos, a, BLACK);
    d[pos.side] += stepper;
    d[WHITE] = clamp_descriptor(d[WHITE]);
    d[BLACK] = clamp_descriptor(d[BLACK]);
}

int compute_see(const Position& pos, Move m) {
    const int from = move_from(m), to = move_to(m);
    const int s = pos.side;
    const int type = cell_type(pos.board[from]);
    const int v = see_value[cell_type(pos.board[to])];
    // A pawn that could only step onto the target defends it only when it is
    // the mover: once another piece stands there it can no longer step, and it
    // blocks the rooks and queens lined up behind it.
    u64 clear = 0;
    int stepper = 0;
    if (to == pos.ep_square) {
        clear = ep_victim(pos, to);
    } else if (pos.board[to] == EMPTY_CELL && stepping_pawn(pos, to) == bit(from)) {
        clear = bit(from);
        stepper = 64;
    }
    const Attackers a = find_attackers(pos, to, clear);
    // Nothing to recapture: every table entry without an enemy attacker is 0.
    const int other = weigh(pos, a, s ^ 1);
    if (other == 0) return v;
    const int own = weigh(pos, a, s) + stepper;
    return v + see_table[type][clamp_descriptor(own)][clamp_descriptor(other)];
}
