#include "eval/king_safety.h"

#include "board/attacks.h"
#include "board/position.h"
#include "eval/square_names.h"
#include "eval/weights.h"

u64 king_zone[2][64];

const i32 attacker_weight[24] = {0,  6,  12, 18, 24, 32, 48, 52, 56, 60, 64, 66,
                                 68, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70};
const i32 file_attack_weight[24] = {0, 2, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

namespace {

constexpr int LAST_WEIGHT_INDEX = 23;
constexpr int LAST_DANGER_INDEX = 255;

inline int clamp_index(int i, int last) { return i < 0 ? 0 : i > last ? last : i; }

constexpr u64 KING_WING_FILES = 0x0707070707070707ULL;   // f, g, h
constexpr u64 QUEEN_WING_FILES = 0xE0E0E0E0E0E0E0E0ULL;  // a, b, c

// By file (h-file first): the cost of a wing file without an own pawn.
const i32 missing_pawn[8] = {-15, -15, -8, 0, 0, -8, -15, -15};

inline u64 own_rank_mask(int colour, int rank) { return rank_mask[colour == WHITE ? rank : 7 - rank]; }

inline u64 all_attacks(const EvalData& e, int c) {
    return e.attacks[c][QUEEN] | e.rook_xray[c] | e.minor_attacks[c] | e.attacks[c][PAWN];
}
inline u64 support_attacks(const EvalData& e, int c) {
    return e.rook_xray[c] | e.minor_attacks[c] | e.attacks[c][PAWN];
}

// Attack units that colour c gathers against the enemy king beyond the piece terms,
// and the queen contact squares next to that king.
void add_zone_pressure(Position& pos, int c, int& queen_contact) {
    EvalData& e = pos.e;
    const int enemy = c ^ 1;
    const int king = pos.king_square[enemy];
    const u64 zone = king_zone[enemy][king];
    const u64 mine = all_attacks(e, c), theirs = all_attacks(e, enemy);
    const u64 pawns_attack = e.attacks[c][PAWN];

    i32 p = popcount(pawns_attack & zone);
    p += 3 * popcount(zone & ~pos.pieces[enemy][PAWN] & ~e.attacks[enemy][PAWN]);
    p += 2 * popcount(zone & mine & ~theirs);

    // Safe checks: checking squares the defender does not cover.
    const u64 rook_checks = get_rook_attacks(king, e.occupied) & ~theirs;
    const u64 bishop_checks = get_bishop_attacks(king, e.occupied) & ~theirs;
    const u64 knight_checks = knight_attacks[king] & ~theirs;
    const u64 queen = e.attacks[c][QUEEN];
    p += 3 * (popcount(queen & bishop_checks) + popcount(queen & rook_checks)) +
         2 * popcount(e.attacks[c][ROOK] & rook_checks) + popcount(e.attacks[c][KNIGHT] & knight_checks) +
         popcount(e.attacks[c][BISHOP] & bishop_checks);

    p += file_attack_weight[clamp_index(e.file_attacks[c], LAST_WEIGHT_INDEX)];
    e.pressure[c] += p;

    queen_contact = popcount(king_attacks[king] & queen & support_attacks(e, c) & ~theirs);
}

// Danger to the king of colour c from the enemy's attack units.
i32 king_danger_of(const EvalData& e, int c, int enemy_queen_contact) {
    const int enemy = c ^ 1;
    const int units = attacker_weight[clamp_index(e.attackers[enemy], LAST_WEIGHT_INDEX)] + e.pressure[enemy];
    return king_danger[clamp_index(units, LAST_DANGER_INDEX)] + 10 * enemy_queen_contact;
}

}  // namespace

void init_king_zones() {
    for (int s = 0; s < 64; s++) {
        const int file = file_of(s);
        u64 white = bit_at(s) | king_attacks[s], black = white;
        if (s + 16 < 64) {
            white |= bit_at(s + 16);
            if (file != 0) white |= bit_at(s + 15);
            if (file != 7) white |= bit_at(s + 17);
        }
        if (s - 16 >= 0) {
            black |= bit_at(s - 16);
            if (file != 0) black |= bit_at(s - 17);
            if (file != 7) black |= bit_at(s - 15);
        }
        king_zone[WHITE][s] = white;
        king_zone[BLACK][s] = black;
    }
    king_zone[WHITE][square_at('h', 1)] = king_zone[WHITE][square_at('g', 1)];
    king_zone[WHITE][square_at('a', 1)] = king_zone[WHITE][square_at('b', 1)];
    king_zone[BLACK][square_at('h', 8)] = king_zone[BLACK][square_at('g', 8)];
    king_zone[BLACK][square_at('a', 8)] = king_zone[BLACK][square_at('b', 8)];
}

i32 eval_king_safety(Position& pos) {
    EvalData& e = pos.e;
    int white_contact = 0, black_contact = 0;
    add_zone_pressure(pos, WHITE, white_contact);
    add_zone_pressure(pos, BLACK, black_contact);

    const i32 danger_white = king_danger_of(e, WHITE, black_contact);
    const i32 danger_black = king_danger_of(e, BLACK, white_contact);

    e.mg += eval_king_shelter(pos, WHITE) - eval_king_shelter(pos, BLACK);

    const i32 a = king_danger_weight[WHITE] * -danger_white / 64;
    const i32 b = king_danger_weight[BLACK] * -danger_black / 64;
    return (a - b) * 90 / 100;
}

i32 eval_king_shelter(Position& pos, int colour) {
    const int king = own_square(colour, pos.king_square[colour]);
    const int file = file_of(king), rank = rank_of(king);
    if (rank > 1) return 0;
    const bool king_side = file <= 2, queen_side = file >= 5;
    if (!king_side && !queen_side) return 0;

    const int enemy = colour ^ 1;
    const u64 own_pawns = pos.pieces[colour][PAWN], enemy_pawns = pos.pieces[enemy][PAWN];
    const u64 rooks = pos.pieces[colour][ROOK], bishops = pos.pieces[colour][BISHOP];
    const u64 kings = pos.pieces[colour][KING];
    const u64 wing = king_side ? KING_WING_FILES : QUEEN_WING_FILES;

    if (king_side) {
        if ((king == square_at('f', 1) || king == square_at('g', 1)) &&
            (on_own_square(rooks, colour, 'g', 1) || on_own_square(rooks, colour, 'h', 1) ||
             on_own_square(rooks, colour, 'h', 2)))
            pos.e.blockages[colour] -= 24;
    } else if ((king == square_at('b', 1) || king == square_at('c', 1)) &&
               (on_own_square(rooks, colour, 'b', 1) || on_own_square(rooks, colour, 'a', 1) ||
                on_own_square(rooks, colour, 'a', 2))) {
        pos.e.blockages[colour] -= 24;
    }

    i32 v = 20 * popcount(own_pawns & wing & own_rank_mask(colour, 1)) +
            15 * popcount(own_pawns & wing & own_rank_mask(colour, 2)) -
            8 * popcount(enemy_pawns & wing & own_rank_mask(colour, 2)) -
            4 * popcount(enemy_pawns & wing & own_rank_mask(colour, 3)) -
            2 * popcount(enemy_pawns & wing & own_rank_mask(colour, 4));

    // A wing file counts as open for the enemy when every enemy pawn on it is
    // held by an own pawn (or there is none).
    const u64 unheld_enemy = enemy_pawns & ~pos.e.attacks[colour][PAWN];
    const int first = king_side ? 0 : 5;
    for (int f = first; f < first + 3; f++)
        if (!(unheld_enemy & file_mask[f])) v -= 12;

    // Missing own pawns: the files next to the king's corner matter most.
    for (int f = first; f < first + 3; f++)
        if (!(own_pawns & file_mask[f])) v += missing_pawn[f];

    if (king_side) {
        if (on_own_square(own_pawns, colour, 'f', 2) && on_own_square(own_pawns, colour, 'g', 3)) {
            if (!on_own_square(bishops, colour, 'g', 2)) v -= 5;
            if (on_own_square(kings, colour, 'h', 2) && on_own_square(bishops, colour, 'g', 2) &&
                on_own_square(own_pawns, colour, 'h', 3))
                v += 15;
        }
    } else if (on_own_square(own_pawns, colour, 'c', 2) && on_own_square(own_pawns, colour, 'b', 3)) {
        if (!on_own_square(bishops, colour, 'b', 2)) v -= 5;
        if (on_own_square(kings, colour, 'a', 2) && on_own_square(bishops, colour, 'b', 2) &&
            on_own_square(own_pawns, colour, 'a', 3))
            v += 15;
    }
    return v;
}
