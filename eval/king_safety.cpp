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

// The squares of the shelter rules for one colour and wing, named for the
// king side; the queen side is its mirror image (a, b, c for h, g, f).
struct ShelterWing {
    u64 files[3];           // f, g, h
    u64 all_files;
    u64 shut_in_king;       // f1, g1
    u64 shut_in_rooks;      // g1, h1, h2
    u64 fianchetto_pawns;   // f2 and g3
    u64 fianchetto_bishop;  // g2
    u64 corner_king;        // h2
    u64 corner_pawns;       // g3 and h3
};

// By wing file (f, g, h): a file without an own pawn costs most next to the corner.
constexpr i32 missing_pawn[3] = {-8, -15, -15};

constexpr ShelterWing make_shelter_wing(int colour, bool queen_side) {
    const int mirror = queen_side ? 7 : 0;
    auto at = [&](char f, int r) { return bit_at(own_square(colour, square_at(f, r) ^ mirror)); };
    ShelterWing w{};
    const char names[3] = {'f', 'g', 'h'};
    for (int i = 0; i < 3; i++) {
        w.files[i] = 0x0101010101010101ULL << ((square_at(names[i], 1) ^ mirror) & 7);
        w.all_files |= w.files[i];
    }
    w.shut_in_king = at('f', 1) | at('g', 1);
    w.shut_in_rooks = at('g', 1) | at('h', 1) | at('h', 2);
    w.fianchetto_pawns = at('f', 2) | at('g', 3);
    w.fianchetto_bishop = at('g', 2);
    w.corner_king = at('h', 2);
    w.corner_pawns = at('g', 3) | at('h', 3);
    return w;
}

// By colour, then king side (0) or queen side (1).
constexpr ShelterWing shelter_wings[2][2] = {
    {make_shelter_wing(WHITE, false), make_shelter_wing(WHITE, true)},
    {make_shelter_wing(BLACK, false), make_shelter_wing(BLACK, true)},
};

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

// Built once per colour: the wing masks and own-view ranks fold to constants.
template <int colour>
i32 king_shelter(Position& pos) {
    const int king = own_square(colour, pos.king_square[colour]);
    const int file = file_of(king), rank = rank_of(king);
    if (rank > 1) return 0;
    const bool king_side = file <= 2, queen_side = file >= 5;
    if (!king_side && !queen_side) return 0;

    const ShelterWing& w = shelter_wings[colour][queen_side];
    const int enemy = colour ^ 1;
    const u64 own_pawns = pos.pieces[colour][PAWN], enemy_pawns = pos.pieces[enemy][PAWN];
    const u64 kings = pos.pieces[colour][KING], bishops = pos.pieces[colour][BISHOP];

    if ((kings & w.shut_in_king) && (pos.pieces[colour][ROOK] & w.shut_in_rooks)) pos.e.blockages[colour] -= 24;

    i32 v = 20 * popcount(own_pawns & w.all_files & own_rank_mask(colour, 1)) +
            15 * popcount(own_pawns & w.all_files & own_rank_mask(colour, 2)) -
            8 * popcount(enemy_pawns & w.all_files & own_rank_mask(colour, 2)) -
            4 * popcount(enemy_pawns & w.all_files & own_rank_mask(colour, 3)) -
            2 * popcount(enemy_pawns & w.all_files & own_rank_mask(colour, 4));

    // A wing file counts as open for the enemy when every enemy pawn on it is
    // held by an own pawn (or there is none).
    const u64 unheld_enemy = enemy_pawns & ~pos.e.attacks[colour][PAWN];
    for (int i = 0; i < 3; i++) {
        if (!(unheld_enemy & w.files[i])) v -= 12;
        if (!(own_pawns & w.files[i])) v += missing_pawn[i];
    }

    if ((own_pawns & w.fianchetto_pawns) == w.fianchetto_pawns) {
        if (!(bishops & w.fianchetto_bishop)) v -= 5;
        const bool corner = (kings & w.corner_king) && (own_pawns & w.corner_pawns) == w.corner_pawns;
        if (corner && (bishops & w.fianchetto_bishop)) v += 15;
    }
    return v;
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

    e.mg += king_shelter<WHITE>(pos) - king_shelter<BLACK>(pos);

    const i32 a = king_danger_weight[WHITE] * -danger_white / 64;
    const i32 b = king_danger_weight[BLACK] * -danger_black / 64;
    return (a - b) * 90 / 100;
}

i32 eval_king_shelter(Position& pos, int colour) {
    return colour == WHITE ? king_shelter<WHITE>(pos) : king_shelter<BLACK>(pos);
}
