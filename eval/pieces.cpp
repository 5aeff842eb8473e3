/*
 * Computes the middlegame and endgame terms of knights, bishops, rooks and queens, and the attacks
 * on enemy pieces, adding them per colour into the fields of pos.e. Each piece routine is a
 * template on the colour, with a runtime wrapper that picks WHITE or BLACK. The routines read
 * bitboards that other code, or earlier calls, have filled: enemy pawn attacks, pawn spans, minor
 * attacks, mobility exclusions and the rook_xray built up by earlier rook calls. A term that reads
 * one of these sees only what has been filled before it runs, so the call order decides what it
 * counts.
 */
#include "eval/pieces.h"

#include "board/attacks.h"
#include "eval/king_safety.h"
#include "eval/square_names.h"
#include "eval/tables.h"

namespace {

// Mobility by piece type, phase (0 middlegame, 1 endgame) and the number of
// counted squares. A queen that sees 23 squares or more scores nothing.
const i32 mobility_bonus[5][2][28] = {
    {},  // the king has no mobility term
    {{-6, -4, -2, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0, 0},
     {-12, -8, -4, -2, 0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 0, 0, 0, 0, 0}},
    {{-6, -4, -2, 0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15},
     {-12, -8, -4, 0, 4, 8, 12, 16, 18, 20, 22, 24, 26, 28, 30}},
    {{-16, -12, -8, -4, -2, 0, 2, 4, 6, 8, 10, 12, 14, 14}, {-16, -12, -8, -4, -2, 0, 2, 4, 6, 8, 10, 12, 14, 14}},
    {{-16, -12, -8, 0, 4, 8, 12, 16, 16}, {-16, -12, -8, 0, 4, 8, 12, 16, 16}},
};

constexpr u64 CENTRE_4 = 0x0000001818000000ULL;   // d4 e4 d5 e5
constexpr u64 CENTRE_16 = 0x00003C3C3C3C0000ULL;  // c3 to f6

// Rank 0 to 7 counted from the colour's own side, so 6 is its seventh rank.
inline int own_rank(int colour, int square) { return rank_of(own_square(colour, square)); }
// Black's own rank r is board rank 7 - r: own rank 6 for Black selects rank_mask[1].
inline u64 own_rank_mask(int colour, int rank) { return rank_mask[colour == WHITE ? rank : 7 - rank]; }

// The zone is indexed by the king's colour as well as its square.
inline u64 enemy_king_zone(const Position& pos, int enemy) { return king_zone[enemy][pos.king_square[enemy]]; }

// Minor pieces: centre mobility bonus and the king-zone attack.
void minor_mobility_and_attack(Position& pos, int colour, u64 set, int type) {
    EvalData& e = pos.e;
    // Excluded squares are removed before counting, but the king-zone test below uses the whole
    // attack set.
    const u64 counted = set & ~e.mobility_excluded[colour];
    const int n = popcount(counted);
    // A square in CENTRE_4 also lies in CENTRE_16, so d4 to e5 add 2 each and the rest of c3 to f6
    // add 1; a knight on f3 seeing d4 and e5 gets +4 on top of its table value.
    e.mobility_mg[colour] += mobility_bonus[type][0][n] + popcount(counted & CENTRE_16) + popcount(counted & CENTRE_4);
    e.mobility_eg[colour] += mobility_bonus[type][1][n];
    // In the endgame only mobility counts; the king-zone attack is skipped.
    if (e.endgame) return;
    const int enemy = colour ^ 1;
    const u64 z = enemy_king_zone(pos, enemy) & set;
    if (z) {
        e.attackers[colour]++;
        // Each zone square counts one, less one for each of those that an enemy pawn covers.
        e.pressure[colour] += popcount(z) - popcount(z & e.attacks[enemy][PAWN]);
    }
}

// A bishop at home on f1, or on c1 as its mirror image (a, b, c, d for h, g,
// f, e): the castled king behind it, and the centre pawn held back by a man
// in front of it.
struct HomeBishop {
    int square;         // f1
    u64 castled_king;   // g1, h1, h2
    u64 centre_pawn;    // e2
    u64 pawn_stop;      // e3
};

// XOR with 7 flips the file and keeps the rank, so the queen-side entry is c1 with b1, a1, a2
// behind it, the pawn on d2 and the stop on d3.
constexpr HomeBishop make_home_bishop(int colour, bool queen_side) {
    const int mirror = queen_side ? 7 : 0;
    auto at = [&](char f, int r) { return own_square(colour, square_at(f, r) ^ mirror); };
    return {at('f', 1), bit_at(at('g', 1)) | bit_at(at('h', 1)) | bit_at(at('h', 2)), bit_at(at('e', 2)),
            bit_at(at('e', 3))};
}

// Indexed [colour][0 king side, 1 queen side].
constexpr HomeBishop home_bishops[2][2] = {
    {make_home_bishop(WHITE, false), make_home_bishop(WHITE, true)},
    {make_home_bishop(BLACK, false), make_home_bishop(BLACK, true)},
};

// Outpost: a square that no enemy pawn can ever attack scores its table
// value, and the support bonus more when an own pawn guards it.
bool add_outpost(EvalData& e, int colour, int square, const i8 (&table)[2][64], i32 support) {
    const u64 b = bit_at(square);
    // A square inside the enemy pawn span is no outpost, and false tells the caller to skip any
    // follow-up test.
    if (e.pawn_span[colour ^ 1] & b) return false;
    e.strong_squares[colour] += table[colour][square];
    if (e.attacks[colour][PAWN] & b) e.strong_squares[colour] += support;
    return true;
}

// The seventh rank pays only with targets there or the enemy king cut off on the eighth.
bool seventh_has_targets(const Position& pos, int colour) {
    const int enemy = colour ^ 1;
    // Own rank 7 is the enemy's back rank seen from this colour.
    return (pos.pieces[enemy][PAWN] & own_rank_mask(colour, 6)) != 0 || own_rank(colour, pos.king_square[enemy]) == 7;
}

// Each row adds its penalty to blockages when the bishop and the enemy pawn both stand on their
// squares.
struct TrapRow {
    int bishop;  // own-view squares
    int enemy_pawn;
    i32 penalty;
};

constexpr TrapRow trapped_bishop_rows[8] = {
    {square_at('h', 7), square_at('g', 6), -150}, {square_at('a', 7), square_at('b', 6), -150},
    {square_at('g', 8), square_at('f', 7), -150}, {square_at('b', 8), square_at('c', 7), -150},
    {square_at('h', 6), square_at('g', 5), -50},  {square_at('a', 6), square_at('b', 5), -50},
    {square_at('h', 1), square_at('f', 3), -100}, {square_at('a', 1), square_at('c', 3), -100},
};

// The union of the row bishop squares in White's view, built at compile time for the quick reject
// in eval_trapped_bishops.
constexpr u64 trap_squares() {
    u64 m = 0;
    for (const TrapRow& row : trapped_bishop_rows) m |= bit_at(row.bishop);
    return m;
}

// Knight on a trap square: a8 and h8 need one of two pawns, the others both.
i32 trapped_knight_penalty(u64 enemy_pawns, int colour, int own_sq) {
    auto has = [&](char file, int rank) { return on_own_square(enemy_pawns, colour, file, rank); };
    if (own_sq == square_at('a', 8)) return has('a', 7) || has('c', 7) ? -150 : 0;
    if (own_sq == square_at('h', 8)) return has('h', 7) || has('f', 7) ? -150 : 0;
    if (own_sq == square_at('a', 7)) return has('a', 6) && has('b', 7) ? -100 : 0;
    if (own_sq == square_at('h', 7)) return has('h', 6) && has('g', 7) ? -100 : 0;
    if (own_sq == square_at('b', 7)) return has('b', 6) && has('c', 7) ? -50 : 0;
    if (own_sq == square_at('g', 7)) return has('g', 6) && has('f', 7) ? -50 : 0;
    return 0;
}

}  // namespace

// The terms of one piece, built once per colour so that every colour-dependent
// square, mask and index folds to a constant.
template <int colour>
void knight_terms(Position& pos, int square) {
    EvalData& e = pos.e;
    // The trap squares carry -1 in the outpost table.
    if (add_outpost(e, colour, square, knight_outpost_pst, 3) && knight_outpost_pst[colour][square] == -1)
        e.blockages[colour] += trapped_knight_penalty(pos.pieces[colour ^ 1][PAWN], colour, own_square(colour, square));
    const u64 set = knight_attacks[square];
    // The attack set is recorded before the mobility and king-zone terms run.
    e.attacks[colour][KNIGHT] |= set;
    minor_mobility_and_attack(pos, colour, set, KNIGHT);
}

template <int colour>
void bishop_terms(Position& pos, int square) {
    EvalData& e = pos.e;
    const u64 own_pawns = pos.pieces[colour][PAWN];

    // Both home squares are tested; at most one can match.
    for (const HomeBishop& home : home_bishops[colour])
        if (square == home.square) {
            if (pos.pieces[colour][KING] & home.castled_king) e.patterns[colour] += 20;
            // Any man on the stop square counts, of either colour.
            if ((own_pawns & home.centre_pawn) && (all_occupied(pos) & home.pawn_stop)) e.blockages[colour] -= 15;
        }
    if (own_pawns & bishop_blockers[colour][square]) e.blockages[colour] += bishop_block_pst[colour][square];

    add_outpost(e, colour, square, bishop_outpost_pst, 2);
    // The bishop sees through its own queens.
    const u64 set = get_bishop_attacks(square, e.occupied & ~pos.pieces[colour][QUEEN]);
    e.attacks[colour][BISHOP] |= set;
    minor_mobility_and_attack(pos, colour, set, BISHOP);
}

template <int colour>
void rook_terms(Position& pos, int square) {
    EvalData& e = pos.e;
    const int enemy = colour ^ 1;
    const int enemy_king = pos.king_square[enemy];

    // Its square value already pays 20 for the seventh.
    if (own_rank(colour, square) == 6 && !seventh_has_targets(pos, colour)) e.patterns[colour] -= 20;

    // With no own pawn on its file the rook earns +10 on an open file, +5 when only enemy pawns
    // stand there.
    const u64 file = file_mask[file_of(square)];
    if (!(pos.pieces[colour][PAWN] & file)) {
        const int distance = file_of(square) - file_of(enemy_king);
        // Near means within one file of the enemy king: a rook on f with the king on g gives
        // distance -1.
        const bool near = distance >= -1 && distance <= 1 && !e.endgame;
        if (!(pos.pieces[enemy][PAWN] & file)) {
            e.patterns[colour] += 10;
            if (near) {
                e.pressure[colour] += 4;
                e.file_attacks[colour] += 2;
            }
        } else {
            e.patterns[colour] += 5;
            if (near) {
                e.pressure[colour] += 2;
                e.file_attacks[colour] += 1;
            }
        }
    }

    // Mobility uses the plain attack set, before any x-ray recomputation below.
    u64 set = get_rook_attacks(square, e.occupied);
    e.attacks[colour][ROOK] |= set;
    const u64 counted = set & ~e.mobility_excluded[colour];
    const int n = popcount(counted);
    e.mobility_mg[colour] += mobility_bonus[ROOK][0][n];
    e.mobility_eg[colour] += mobility_bonus[ROOK][1][n];

    const u64 zone = king_zone[enemy][enemy_king];
    // rook_rays is only a coarse filter; the real zone squares come from the attack set.
    if (!e.endgame && (zone & rook_rays[square])) {
        const u64 own_heavy = pos.pieces[colour][ROOK] | pos.pieces[colour][QUEEN];
        // With an own rook or queen in its line, the rook looks through them, and this wider set
        // also goes into rook_xray below.
        if (set & own_heavy) set = get_rook_attacks(square, e.occupied & ~own_heavy);
        const u64 z = zone & set;
        if (z) {
            e.attackers[colour]++;
            // Two per zone square, less one for each square an enemy minor or pawn defends.
            e.pressure[colour] += 2 * popcount(z) - popcount(z & (e.minor_attacks[enemy] | e.attacks[enemy][PAWN]));
            // rook_xray holds only the rooks handled before this one, as it is updated after the
            // test.
            if (z & e.rook_xray[colour]) e.pressure[colour] += 1;
        }
    }
    e.rook_xray[colour] |= set;
}

template <int colour>
void queen_terms(Position& pos, int square) {
    EvalData& e = pos.e;
    const int enemy = colour ^ 1;

    // Unlike the rook, a queen on the seventh gains only when the rank has targets.
    if (own_rank(colour, square) == 6 && seventh_has_targets(pos, colour)) e.patterns[colour] += 10;

    u64 set = get_queen_attacks(square, e.occupied);
    e.attacks[colour][QUEEN] |= set;
    const int n = popcount(set & ~e.mobility_excluded[colour]);
    e.mobility_mg[colour] += mobility_bonus[QUEEN][0][n];
    e.mobility_eg[colour] += mobility_bonus[QUEEN][1][n];

    // The endgame skips both the king attack and the early-sortie penalty below.
    if (e.endgame) return;
    const u64 own_sliders = pos.pieces[colour][BISHOP] | pos.pieces[colour][ROOK] | pos.pieces[colour][QUEEN];
    if (set & own_sliders) set = get_queen_attacks(square, e.occupied & ~own_sliders);
    const u64 z = enemy_king_zone(pos, enemy) & set;
    if (z) {
        e.attackers[colour]++;
        // Three per zone square, less two per defended one: three zone squares, one of them
        // pawn-covered, give 9 - 2 = 7.
        e.pressure[colour] += 3 * popcount(z) - 2 * popcount(z & (e.minor_attacks[enemy] | e.attacks[enemy][ROOK] |
                                                                  e.attacks[enemy][PAWN]));
        if (z & e.minor_attacks[colour]) e.pressure[colour] += 1;
        if (z & e.rook_xray[colour]) e.pressure[colour] += 2;
    }

    // An early queen sortie with the home pieces still undeveloped.
    if (own_square(colour, square) != square_at('d', 1)) {
        const u64 pawns = pos.pieces[colour][PAWN], knights = pos.pieces[colour][KNIGHT];
        const u64 bishops = pos.pieces[colour][BISHOP];
        const int undeveloped = on_own_square(pawns, colour, 'e', 2) + on_own_square(pawns, colour, 'd', 2) +
                                on_own_square(knights, colour, 'b', 1) + on_own_square(knights, colour, 'g', 1) +
                                on_own_square(bishops, colour, 'c', 1) + on_own_square(bishops, colour, 'f', 1);
        e.patterns[colour] -= 2 * undeveloped;
    }
}

// Explicit instantiations let other files call the templates declared in the header.
template void knight_terms<WHITE>(Position&, int);
template void knight_terms<BLACK>(Position&, int);
template void bishop_terms<WHITE>(Position&, int);
template void bishop_terms<BLACK>(Position&, int);
template void rook_terms<WHITE>(Position&, int);
template void rook_terms<BLACK>(Position&, int);
template void queen_terms<WHITE>(Position&, int);
template void queen_terms<BLACK>(Position&, int);

void eval_knight(Position& pos, int square, int colour) {
    colour == WHITE ? knight_terms<WHITE>(pos, square) : knight_terms<BLACK>(pos, square);
}
void eval_bishop(Position& pos, int square, int colour) {
    colour == WHITE ? bishop_terms<WHITE>(pos, square) : bishop_terms<BLACK>(pos, square);
}
void eval_rook(Position& pos, int square, int colour) {
    colour == WHITE ? rook_terms<WHITE>(pos, square) : rook_terms<BLACK>(pos, square);
}
void eval_queen(Position& pos, int square, int colour) {
    colour == WHITE ? queen_terms<WHITE>(pos, square) : queen_terms<BLACK>(pos, square);
}

void eval_trapped_bishops(Position& pos, int colour) {
    const u64 bishops = pos.pieces[colour][BISHOP];
    constexpr u64 white_traps = trap_squares();
    // bswap64 reverses the order of the ranks, giving the trap squares in Black's view.
    const u64 traps = colour == WHITE ? white_traps : bswap64(white_traps);
    if (!(bishops & traps)) return;
    const u64 enemy_pawns = pos.pieces[colour ^ 1][PAWN];
    // Each matching row adds its penalty, so one bishop could match more than one row.
    for (const TrapRow& row : trapped_bishop_rows)
        if ((bishops & bit_at(own_square(colour, row.bishop))) &&
            (enemy_pawns & bit_at(own_square(colour, row.enemy_pawn))))
            pos.e.blockages[colour] += row.penalty;
}

template <int colour>
i32 piece_attacks(const Position& pos) {
    const EvalData& e = pos.e;
    const int enemy = colour ^ 1;
    const u64 p = e.attacks[colour][PAWN], m = e.minor_attacks[colour], r = e.rook_xray[colour];
    const u64 minors = e.minors[enemy], rooks = pos.pieces[enemy][ROOK];
    // Enemy minors and rooks score by the weakest of this colour's attackers (pawn, minor, rook
    // x-ray); queen attacks play no part.
    i32 v = 10 * popcount(minors & p) + 5 * popcount(minors & m) + 3 * popcount(minors & r) + 15 * popcount(rooks & p) +
            10 * popcount(rooks & m) + 5 * popcount(rooks & r);

    // Queens' attacks count on neither side.
    const u64 attacked = king_zone[colour][pos.king_square[colour]] | p | m | r;
    const u64 defended =
        king_zone[enemy][pos.king_square[enemy]] | e.rook_xray[enemy] | e.minor_attacks[enemy] | e.attacks[enemy][PAWN];
    // A target must be attacked and either undefended or hit by an own pawn, so a pawn-attacked
    // piece scores both here and in the sum above.
    const u64 targets = (pos.pieces[enemy][QUEEN] | rooks | minors) & attacked & (~defended | p);
    // A piece_value of 320 would add 320 / 32 + 5 = 15.
    for (u64 b = targets; b;) v += piece_value[piece_on(pos, pop_lsb(b))] / 32 + 5;
    return v;
}

template i32 piece_attacks<WHITE>(const Position&);
template i32 piece_attacks<BLACK>(const Position&);

i32 eval_piece_attacks(const Position& pos, int colour) {
    return colour == WHITE ? piece_attacks<WHITE>(pos) : piece_attacks<BLACK>(pos);
}

// Returns the square's bit, 0 or 1.
int has_bishop_on(const Position& pos, int colour, int square) { return (pos.pieces[colour][BISHOP] >> square) & 1; }

int has_piece_on(const Position& pos, int colour, int type, int square) {
    // Reads the mailbox board rather than the bitboards.
    const int cell = pos.board[square];
    return cell_type(cell) == type && cell_colour(cell) == colour;
}
