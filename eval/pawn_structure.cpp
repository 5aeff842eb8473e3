#include "eval/pawn_structure.h"

#include "board/attacks.h"
#include "eval/square_names.h"
#include "eval/tables.h"
#include "eval/weights.h"
#include "core/search_state.h"

const i32 weak_count_penalty[14] = {0, 0, 5, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};

namespace {

constexpr int MAX_DOUBLED_INDEX = 6;
constexpr int MAX_WEAK_INDEX = 13;

// Ranks strictly above / below the given rank.
inline u64 ranks_above(int rank) { return rank >= 7 ? 0 : ~u64(0) << (8 * (rank + 1)); }
inline u64 ranks_below(int rank) { return rank <= 0 ? 0 : ~u64(0) >> (8 * (8 - rank)); }

inline u64 adjacent_files(int file) {
    u64 m = 0;
    if (file > 0) m |= file_mask[file - 1];
    if (file < 7) m |= file_mask[file + 1];
    return m;
}

inline i32 doubled_term(int count) { return doubled_penalty[count < MAX_DOUBLED_INDEX ? count : MAX_DOUBLED_INDEX]; }
inline i32 weak_count_term(int count) { return weak_count_penalty[count < MAX_WEAK_INDEX ? count : MAX_WEAK_INDEX]; }

// A candidate sits on a half-open file, is neither weak nor passed, has no
// enemy pawn controlling its path from both sides, and has at least as many
// own pawns beside or behind it on the adjacent files as there are enemy pawns
// on those files that guard the squares ahead of it. With the file half-open,
// "passed" is exactly "no such guard", so the test needs no stored passer set.
bool is_candidate(u64 own, u64 enemy, int colour, int square) {
    const int file = file_of(square), rank = rank_of(square);
    const u64 ahead = colour == WHITE ? ranks_above(rank) : ranks_below(rank);
    if (enemy & file_mask[file] & ahead) return false;
    // Guards stand two ranks or more ahead: one rank ahead only hits the pawn itself.
    const int guard_rank = colour == WHITE ? rank + 1 : rank - 1;
    const u64 guard_zone = colour == WHITE ? ranks_above(guard_rank) : ranks_below(guard_rank);
    u64 guards_left = 0, guards_right = 0;
    if (file > 0) guards_left = enemy & file_mask[file - 1] & guard_zone;
    if (file < 7) guards_right = enemy & file_mask[file + 1] & guard_zone;
    if (guards_left == 0 && guards_right == 0) return false;  // passed
    if (guards_left != 0 && guards_right != 0) return false;
    const u64 behind_or_level = colour == WHITE ? ~ranks_above(rank) : ~ranks_below(rank);
    const int helpers = popcount(own & adjacent_files(file) & behind_or_level);
    return helpers >= popcount(guards_left | guards_right);
}

}  // namespace

void score_pawn_structure(Position& pos) {
    EvalData& e = pos.e;
    i32 mg = 0, eg = 0;

    const u64 white = pos.pieces[WHITE][PAWN], black = pos.pieces[BLACK][PAWN];
    i32 s = 0;
    for (int f = 0; f < 8; f++)
        s += doubled_term(popcount(white & file_mask[f])) - doubled_term(popcount(black & file_mask[f]));

    // Weak: no own pawn on an adjacent file level with or behind it, so the
    // square in front lies outside the own pawn span.
    const u64 white_weak = white & ~(e.pawn_span[WHITE] >> 8);
    const u64 black_weak = black & ~(e.pawn_span[BLACK] << 8);
    for (u64 b = white_weak; b;) {
        const int sq = pop_lsb(b);
        s += weak_pawn_pst[WHITE][sq];
        if (calc_pawn_attacks(WHITE, bit_at(sq)) & white) s += 4;
    }
    s -= weak_count_term(popcount(white_weak));
    for (u64 b = black_weak; b;) {
        const int sq = pop_lsb(b);
        s -= weak_pawn_pst[BLACK][sq];
        if (calc_pawn_attacks(BLACK, bit_at(sq)) & black) s -= 4;
    }
    s += weak_count_term(popcount(black_weak));

    const i32 d = s * pawn_weight / 64;
    mg = d;
    eg = d;

    for (u64 b = white & ~white_weak; b;) {
        const int sq = pop_lsb(b);
        if (is_candidate(white, black, WHITE, sq)) eg += candidate_pst[WHITE][sq];
    }
    for (u64 b = black & ~black_weak; b;) {
        const int sq = pop_lsb(b);
        if (is_candidate(black, white, BLACK, sq)) eg -= candidate_pst[BLACK][sq];
    }

    // Duos: a pawn whose neighbour toward the h-file is an own pawn.
    for (u64 b = white & (white << 1) & not_h_file; b;) mg += duo_pst[WHITE][pop_lsb(b)];
    for (u64 b = black & (black << 1) & not_h_file; b;) mg -= duo_pst[BLACK][pop_lsb(b)];

    auto w = [white](char file, int rank) { return (white & bit_at(square_at(file, rank))) != 0; };
    auto k = [black](char file, int rank) { return (black & bit_at(square_at(file, rank))) != 0; };
    if (w('e', 4) && w('d', 3)) mg += 5;
    if (k('e', 5) && k('d', 6)) mg -= 5;
    if (w('d', 4)) {
        if (w('c', 3)) mg += 5;
        if (w('e', 3)) mg += 5;
        if (w('c', 5) && k('d', 5) && k('c', 6)) mg -= 10;
    }
    if (k('d', 5)) {
        if (k('c', 6)) mg -= 5;
        if (k('e', 6)) mg -= 5;
        if (k('c', 4) && w('d', 4) && w('c', 3)) mg += 10;
    }

    e.pawn_mg = mg;
    e.pawn_eg = eg;
    // Outside a search nothing is cached: the weights may not be the search's.
    if (search_state != SEARCH_IDLE) store_pawn_hash(pos.pawn_key, mg, eg);
}

int has_pawn_on(const Position& pos, int colour, int square) { return (pos.pieces[colour][PAWN] >> square) & 1; }
