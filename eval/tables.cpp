/*
 * Builds the evaluation's tables from White-view diagrams and rank lists and keeps them in the
 * globals declared in tables.h. init_eval sets the default values first. It then expands every
 * diagram into per-colour [colour][square] tables through pst_square and fills the closeness
 * table. Last, apply_piece_values lets the options change the piece values. init_bishop_blockers
 * builds per-colour pawn masks from a single White list and mirrors it for Black. build_order_pst
 * mixes the middlegame and endgame diagrams for one position into order_pst.
 */
#include "eval/tables.h"

#include <array>

#include "board/position.h"
#include "eval/game_phase.h"
#include "core/option_values.h"

// These are set when the program starts, so both hold values before init_eval runs; init_eval and
// apply_piece_values overwrite them later.
i32 endgame_threshold = 1309;
i32 killer_floor = 80;

// These are zero until init_eval sets them; apply_piece_values may then overwrite bishop_pair from
// its option.
i8 tempo;
i32 bishop_pair;
i32 knight_pair;
i32 rook_pair;
// The index is a count of pawns on one file and must stay below 7.
i8 doubled_penalty[7];

// Each is indexed [colour][real square]. init_psts writes every entry of both colours, because
// each half of pst_square is a permutation of 0..63.
i8 passer_pst[2][64];
i8 candidate_pst[2][64];
i8 weak_pawn_pst[2][64];
i8 duo_pst[2][64];
i8 bishop_block_pst[2][64];
i8 knight_outpost_pst[2][64];
i8 bishop_outpost_pst[2][64];

// Values run from 7 for a square paired with itself down to -7 for opposite corners. For example,
// two squares one rank and two files apart get 7 - 1 - 2 = 4.
i8 closeness[64][64];
// Bit p is set when a pawn on square p counts against a bishop on the indexed square; only
// init_bishop_blockers fills it.
u64 bishop_blockers[2][64];

namespace {

// Source tables are diagrams from White's side: entry i = 8 x row + file,
// row 0 = rank 8, file 0 = the a-file. pst_square[colour][i] is the square
// that entry i fills: 63 - i for White, the vertical mirror i ^ 7 for Black.
constexpr std::array<std::array<u8, 64>, 2> pst_square = [] {
    std::array<std::array<u8, 64>, 2> t{};
    for (int i = 0; i < 64; i++) {
        // Entry 0 is the diagram's a8 corner. White's 63 - 0 = 63 is sq('a', 8) = 8 * 7 + 7, and
        // Black's 0 ^ 7 = 7 is sq('a', 1), so Black reads the diagram upside down.
        t[WHITE][i] = static_cast<u8>(63 - i);
        t[BLACK][i] = static_cast<u8>(i ^ 7);
    }
    return t;
}();

// Middlegame then endgame values for pawn, knight, bishop, rook, queen, king.
const i8 pst_source[6][2][64] = {
    // pawn
    {{
       0,    0,    0,    0,    0,    0,    0,    0,
     -15,   -5,    0,    5,    5,    0,   -5,  -15,
     -15,   -5,    0,    5,    5,    0,   -5,  -15,
     -15,   -5,    0,   15,   15,    0,   -5,  -15,
     -15,   -5,    6,   25,   25,    6,   -5,  -15,
     -15,   -5,    3,   15,   15,    3,   -5,  -15,
     -15,    0,    0,    5,    5,    0,    0,  -15,
       0,    0,    0,    0,    0,    0,    0,    0,
    }, {
       0,    0,    0,    0,    0,    0,    0,    0,
      20,   20,   20,   20,   20,   20,   20,   20,
       5,    5,    5,    5,    5,    5,    5,    5,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
    }},
    // knight
    {{
     -48,  -24,   -8,   -8,   -8,   -8,  -24,  -48,
     -16,    0,    0,    0,    0,    0,    0,  -16,
      -8,    4,   10,   16,   16,   10,    4,   -8,
      -8,    4,    8,   14,   14,    8,    4,   -8,
      -8,    0,    6,   12,   12,    6,    0,   -8,
     -10,    0,    4,    8,    8,    4,    0,  -10,
     -16,   -8,    0,    2,    2,    0,   -8,  -16,
     -48,  -24,   -8,   -8,   -8,   -8,  -24,  -48,
    }, {
     -48,  -24,  -16,   -8,   -8,  -16,  -24,  -48,
     -24,   -8,    0,    0,    0,    0,   -8,  -24,
     -12,    0,    4,    6,    6,    4,    0,  -12,
      -8,    0,    6,    8,    8,    6,    0,   -8,
      -8,    0,    6,    8,    8,    6,    0,   -8,
     -12,    0,    4,    6,    6,    4,    0,  -12,
     -24,   -8,    0,    2,    2,    0,   -8,  -24,
     -48,  -24,  -16,   -8,   -8,  -16,  -24,  -48,
    }},
    // bishop
    {{
      -8,   -8,   -6,   -4,   -4,   -6,   -8,   -8,
      -8,    0,    0,    0,    0,    0,    0,   -8,
      -8,    0,    4,    4,    4,    4,    0,   -8,
      -8,    0,    4,    8,    8,    4,    0,   -8,
      -8,    0,    4,    8,    8,    4,    0,   -8,
      -8,    2,    4,    4,    4,    4,    2,   -8,
      -8,    2,    2,    2,    2,    2,    2,   -8,
     -18,  -18,  -16,  -14,  -14,  -16,  -18,  -18,
    }, {
     -18,  -12,   -9,   -6,   -6,   -9,  -12,  -18,
     -12,   -6,   -3,    0,    0,   -3,   -6,  -12,
      -9,   -3,    0,    3,    3,    0,   -3,   -9,
      -6,    0,    3,    6,    6,    3,    0,   -6,
      -6,    0,    3,    6,    6,    3,    0,   -6,
      -9,   -3,    0,    3,    3,    0,   -3,   -9,
     -12,   -6,   -3,    2,    2,   -3,   -6,  -12,
     -18,  -12,   -9,   -6,   -6,   -9,  -12,  -18,
    }},
    // rook
    {{
       4,    4,    4,    4,    4,    4,    4,    4,
      20,   20,   20,   20,   20,   20,   20,   20,
      -4,   -2,    0,    0,    0,    0,   -2,   -4,
      -4,   -2,    0,    0,    0,    0,   -2,   -4,
      -4,   -2,    0,    0,    0,    0,   -2,   -4,
      -4,   -2,    0,    0,    0,    0,   -2,   -4,
      -4,   -2,    1,    2,    2,    1,   -2,   -4,
       0,    0,    2,    4,    4,    2,    0,    0,
    }, {
       4,    4,    4,    4,    4,    4,    4,    4,
      20,   20,   20,   20,   20,   20,   20,   20,
      -4,    0,    0,    0,    0,    0,    0,   -4,
      -4,    0,    0,    0,    0,    0,    0,   -4,
      -4,    0,    0,    0,    0,    0,    0,   -4,
      -4,    0,    0,    0,    0,    0,    0,   -4,
      -4,    0,    0,    0,    0,    0,    0,   -4,
       0,    0,    2,    4,    4,    2,    0,    0,
    }},
    // queen
    {{
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    1,    1,    1,    1,    0,    0,
       0,    0,    1,    2,    2,    1,    0,    0,
       0,    0,    2,    3,    3,    2,    0,    0,
       0,    0,    2,    3,    3,    2,    0,    0,
       0,    0,    1,    2,    2,    1,    0,    0,
       0,    0,    1,    1,    1,    1,    0,    0,
      -5,   -5,   -5,   -5,   -5,   -5,   -5,   -5,
    }, {
     -24,  -16,  -12,   -8,   -8,  -12,  -16,  -24,
     -16,   -8,   -4,    0,    0,   -4,   -8,  -16,
     -12,   -4,    0,    2,    2,    0,   -4,  -12,
      -8,    0,    2,    4,    4,    2,    0,   -8,
      -8,    0,    2,    4,    4,    2,    0,   -8,
     -12,   -4,    0,    2,    2,    1,   -4,  -12,
     -16,   -8,   -4,    0,    0,   -4,   -8,  -16,
     -24,  -16,  -12,   -8,   -8,  -12,  -16,  -24,
    }},
    // king
    {{
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
     -40,  -40,  -40,  -40,  -40,  -40,  -40,  -40,
      15,   15,  -20,  -20,  -20,  -20,   15,   15,
      20,   40,   20,  -30,    0,  -20,   40,   20,
    }, {
     -10,   10,   20,   30,   30,   20,   10,  -10,
      10,   20,   30,   40,   40,   30,   20,   10,
      20,   30,   40,   50,   50,   40,   30,   20,
      30,   40,   50,   60,   60,   50,   40,   30,
      30,   40,   50,   60,   60,   50,   40,   30,
      20,   30,   40,   50,   50,   40,   30,   20,
      10,   20,   30,   40,   40,   30,   20,   10,
     -10,   10,   20,   30,   30,   20,   10,  -10,
    }},
};

// Piece type of each source table, in the source's order.
const int source_type[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

// Bonus of a passed pawn and of a candidate, by the rank in the pawn's own view.
const i8 passer_by_rank[8] = {0, 10, 10, 30, 50, 80, 120, 0};
const i8 candidate_by_rank[8] = {0, 5, 5, 10, 20, 35, 0, 0};

// These single-phase diagrams use the same White-view layout as pst_source, and init_psts expands
// each into its [colour][square] table.
const i8 weak_pawn_pst_source[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
     -12,  -14,  -16,  -18,  -18,  -16,  -14,  -12,
     -11,  -13,  -15,  -17,  -17,  -15,  -13,  -11,
     -10,  -12,  -14,  -16,  -16,  -14,  -12,  -10,
      -9,  -11,  -13,  -15,  -15,  -13,  -11,   -9,
      -8,  -10,  -12,  -14,  -14,  -12,  -10,   -8,
      -8,  -10,  -12,  -14,  -14,  -12,  -10,   -8,
       0,    0,    0,    0,    0,    0,    0,    0,
};

const i8 duo_pst_source[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       3,    6,   12,   15,   12,    6,    3,    0,
       1,    3,    6,   12,    6,    3,    1,    0,
       0,    3,    5,   10,    5,    3,    0,    0,
       0,    0,    3,    6,    3,    0,    0,    0,
       0,    0,    0,   -5,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
};

const i8 bishop_block_pst_source[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
     -10,    0,    0,    0,    0,    0,    0,  -10,
       0,  -10,   -5,   -5,   -5,   -5,  -10,    0,
     -15,   -5,   -5,   -5,   -5,   -5,   -5,  -15,
     -20,  -15,   -5,    0,    0,   -5,  -15,  -20,
};

const i8 knight_outpost_pst_source[64] = {
      -1,    0,    0,    0,    0,    0,    0,   -1,
      -1,   -1,    0,    0,    0,    0,   -1,   -1,
       0,    0,    9,   12,   12,    9,    0,    0,
       0,    0,    3,    9,    9,    6,    0,    0,
       0,    0,    3,    6,    6,    3,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
};

const i8 bishop_outpost_pst_source[64] = {
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    6,    8,    8,    6,    0,    0,
       0,    0,    4,    6,    6,    4,    0,    0,
       0,    0,    2,    4,    4,    2,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
       0,    0,    0,    0,    0,    0,    0,    0,
};

// Entry i goes to square 63 - i for White and i ^ 7 for Black. A value on the diagram's rank-2 row
// (entries 48..55) therefore lands on rank 2 for White and rank 7 for Black; for the a-file that
// is 15 and 55.
void expand(i8 (&table)[2][64], const i8 (&source)[64]) {
    for (int i = 0; i < 64; i++) {
        table[WHITE][pst_square[WHITE][i]] = source[i];
        table[BLACK][pst_square[BLACK][i]] = source[i];
    }
}

void expand_by_rank(i8 (&table)[2][64], const i8 (&by_rank)[8]) {
    for (int sq = 0; sq < 64; sq++) {
        table[WHITE][sq] = by_rank[rank_of(sq)];
        table[BLACK][sq] = by_rank[7 - rank_of(sq)];
    }
}

// Squares by file letter and rank number, for the blocker list.
constexpr int sq(char file, int rank) { return 8 * (rank - 1) + ('h' - file); }

// A bishop square with up to two own-pawn squares, all named from White's side.
struct BlockerEntry {
    int bishop;
    int pawns[2];  // -1 marks no second square
};

// Only White's list exists; init_bishop_blockers derives Black's masks from it, and unlisted
// squares keep an empty mask.
const BlockerEntry white_blockers[20] = {
    {sq('a', 1), {sq('c', 3), -1}},         {sq('b', 1), {sq('c', 2), sq('d', 3)}},
    {sq('c', 1), {sq('d', 2), sq('e', 3)}}, {sq('f', 1), {sq('e', 2), sq('d', 3)}},
    {sq('g', 1), {sq('f', 2), sq('e', 3)}}, {sq('h', 1), {sq('f', 3), -1}},
    {sq('a', 2), {sq('b', 3), sq('c', 4)}}, {sq('b', 2), {sq('c', 3), -1}},
    {sq('d', 2), {sq('e', 3), sq('f', 4)}}, {sq('e', 2), {sq('d', 3), sq('c', 4)}},
    {sq('g', 2), {sq('f', 3), -1}},         {sq('h', 2), {sq('g', 3), sq('f', 4)}},
    {sq('b', 3), {sq('c', 4), -1}},         {sq('c', 3), {sq('d', 4), -1}},
    {sq('d', 3), {sq('e', 4), sq('c', 4)}}, {sq('e', 3), {sq('f', 4), sq('d', 4)}},
    {sq('f', 3), {sq('e', 4), -1}},         {sq('g', 3), {sq('f', 4), -1}},
    {sq('a', 4), {sq('b', 3), -1}},         {sq('h', 4), {sq('g', 3), -1}},
};

int abs_int(int v) { return v < 0 ? -v : v; }

}  // namespace

// source_type turns the diagram index into the piece-type index of pst_mg and pst_eg. The passer
// and candidate tables come from rank lists instead of diagrams.
void init_psts() {
    for (int t = 0; t < 6; t++) {
        expand(pst_mg[source_type[t]], pst_source[t][0]);
        expand(pst_eg[source_type[t]], pst_source[t][1]);
    }
    expand(weak_pawn_pst, weak_pawn_pst_source);
    expand(duo_pst, duo_pst_source);
    expand(bishop_block_pst, bishop_block_pst_source);
    expand(knight_outpost_pst, knight_outpost_pst_source);
    expand(bishop_outpost_pst, bishop_outpost_pst_source);
    expand_by_rank(passer_pst, passer_by_rank);
    expand_by_rank(candidate_pst, candidate_by_rank);
}

// Uses only rank_of and file_of, so it does not depend on any other table being built first.
void init_closeness() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++)
            closeness[a][b] =
                static_cast<i8>(7 - abs_int(rank_of(a) - rank_of(b)) - abs_int(file_of(a) - file_of(b)));
}

// The zeroing comes first because the masks are OR-ed in, so a second call rebuilds the masks
// instead of adding to them. Black's mask on s is White's mask on the mirrored square s ^ 56 with
// its bytes swapped, which moves each rank byte to the mirrored rank. A Black bishop on c8 thus
// gets White c1's d2 and e3 as d7 and e6.
void init_bishop_blockers() {
    for (int c = 0; c < 2; c++)
        for (int s = 0; s < 64; s++) bishop_blockers[c][s] = 0;
    for (const BlockerEntry& entry : white_blockers)
        for (int p : entry.pawns)
            if (p >= 0) bishop_blockers[WHITE][entry.bishop] |= u64(1) << p;
    for (int s = 0; s < 64; s++) bishop_blockers[BLACK][s] = bswap64(bishop_blockers[WHITE][s ^ 56]);
}

// Only the queen, rook, bishop and knight values and bishop_pair come from options. killer_floor
// follows whatever piece_value[PAWN] holds: a pawn value of 100 gives 100 * 8 / 10 = 80.
void apply_piece_values() {
    piece_value[QUEEN] = static_cast<i32>(option_table[OPTION_QUEEN].current);
    piece_value[ROOK] = static_cast<i32>(option_table[OPTION_ROOK].current);
    piece_value[BISHOP] = static_cast<i32>(option_table[OPTION_BISHOP].current);
    piece_value[KNIGHT] = static_cast<i32>(option_table[OPTION_KNIGHT].current);
    bishop_pair = static_cast<i32>(option_table[OPTION_BISHOP_PAIR].current);
    killer_floor = piece_value[PAWN] * 8 / 10;
}

// The order matters. The defaults go into piece_value first, so endgame_threshold and see_value
// are taken from them before apply_piece_values applies the options.
void init_eval() {
    const i32 defaults[7] = {0, 975, 500, 335, 325, 100, 0};
    for (int t = 0; t < 7; t++) piece_value[t] = defaults[t];
    bishop_pair = 30;
    knight_pair = -8;
    rook_pair = -16;
    // Fixed from the default values, whatever the options say later.
    endgame_threshold = piece_value[QUEEN] + piece_value[BISHOP] - 1;
    killer_floor = 80;
    // The exchange values are copied before the options apply, so they keep the defaults even when
    // options change piece_value. The king then gets a large fixed value and the empty square gets
    // none.
    for (int t = 0; t < 7; t++) see_value[t] = piece_value[t];
    see_value[KING] = 20000;
    see_value[EMPTY] = 0;
    // Zero or one pawn on a file costs nothing, two cost 20, three cost 50, and four or more cost
    // 100.
    const i8 doubled[7] = {0, 0, -20, -50, -100, -100, -100};
    for (int n = 0; n < 7; n++) doubled_penalty[n] = doubled[n];
    tempo = 10;
    init_psts();
    init_closeness();
    // Values that an ini file or personality set during start-up stay in force.
    apply_piece_values();
}

// init_psts keeps the two phases apart. This instead stores one blend_phase mix of each middlegame
// and endgame entry, narrowed to i8, into order_pst, with the same pst_square placement. It
// rereads pst_source on each call, so it can be redone for any new position.
void build_order_pst(const Position& pos) {
    for (int t = 0; t < 6; t++) {
        int type = source_type[t];
        for (int i = 0; i < 64; i++) {
            i8 v = static_cast<i8>(blend_phase(pos, pst_source[t][0][i], pst_source[t][1][i]));
            order_pst[type][WHITE][pst_square[WHITE][i]] = v;
            order_pst[type][BLACK][pst_square[BLACK][i]] = v;
        }
    }
}

// start_search copies root_position into thread 0's block just before this
// runs, so the two positions are the same.
void build_order_pst() { build_order_pst(root_position); }
