/*
 * Fills the quiescence move list for the side to move. It covers king captures onto squares the
 * enemy king does not touch, other pieces' moves onto the caller's targets, pawn captures
 * including en passant, queen promotions, and selected pawn pushes. CaptureSink scores each move
 * by victim and mover before ListSink writes it, and store_list records the list in the position.
 * The colour is a template parameter, so the pawn shifts and rank masks are fixed at compile time.
 */
#include "board/captures.h"

#include "board/gen_common.h"

using namespace gen;

namespace {

// Subtracted from the victim's value: cheaper capturers come first.
constexpr int MOVER_PENALTY[5] = {10, 9, 5, 4, 3};  // KING .. KNIGHT

// A pair of squares: an enemy bishop's square and the pawn-push target that shuts it in.
struct TrapPush {
    int bishop;
    int target;
};
// An enemy bishop on the first square is shut in by a push to the second.
constexpr TrapPush WHITE_TRAPS[6] = {{8, 17}, {15, 22}, {16, 25}, {23, 30}, {56, 42}, {63, 45}};
constexpr TrapPush BLACK_TRAPS[6] = {{48, 41}, {55, 46}, {40, 33}, {47, 38}, {0, 18}, {7, 21}};
// Sets the bishop square of each pair, giving one mask to test before walking the six pairs.
constexpr u64 trap_region(const TrapPush (&traps)[6]) {
    u64 b = 0;
    for (const TrapPush& t : traps) b |= u64(1) << t.bishop;
    return b;
}

// The list writer with this generator's bonuses: valuable victims of cheap
// movers first.
struct CaptureSink : ListSink {
    using ListSink::ListSink;

    // Hides ListSink::piece; piece_moves is a template on the sink type, so it calls this version.
    // The victim bonus less the mover penalty ranks a queen taken by a knight above one taken by
    // the king.
    void piece(int type, int from, u64 targets) {
        while (targets) {
            int to = pop_lsb(targets);
            int victim = cell_type(pos.board[to]);
            // An empty target counts as quiet, so once history ordering is on it gets a history
            // score instead of the bonus.
            add(type, from, to, 0, victim == EMPTY, see_value[victim] - MOVER_PENALTY[type]);
        }
    }
    void pawn_captures(u64 targets, int delta, u64 last_rank) {
        while (targets) {
            int to = pop_lsb(targets);
            int promotes = (bit(to) & last_rank) != 0;
            int value = see_value[cell_type(pos.board[to])] + (promotes ? see_value[QUEEN] : 0);
            // The bonus never drops below a pawn's value, so an en-passant capture, whose target
            // square is empty, still ranks as taking a pawn.
            int bonus = value > see_value[PAWN] ? value : see_value[PAWN];
            add(PAWN, to - delta, to, promotes ? QUEEN : 0, false, bonus);
        }
    }
    void pushes(u64 targets, int step, u64 last_rank) {
        while (targets) {
            int to = pop_lsb(targets);
            int from = push_origin(pos, to, step);
            // Only queen promotions are produced here; a push to the last rank takes the queen's
            // value as its bonus.
            if (bit(to) & last_rank)
                add(PAWN, from, to, QUEEN, false, see_value[QUEEN]);
            else
                add(PAWN, from, to, 0, true);
        }
    }
};

template <int Us>
int generate(Position& pos, MoveEntry* list, u64 targets) {
    constexpr int them = Us ^ 1;
    using P = Pawn<Us>;
    CaptureSink out(pos, list);
    const u64 enemy = pos.occupied[them];
    const u64 occ = pos.occupied[Us] | enemy;

    const int k = pos.king_square[Us];
    // Squares next to the enemy king are removed, as the king could not move there.
    out.piece(KING, k, king_attacks[k] & enemy & ~king_attacks[pos.king_square[them]]);
    piece_moves<Us>(pos, out, ~u64(0), targets, occ);

    const u64 pawns = pos.pieces[Us][PAWN];
    // Adds the en-passant square to the pawn targets; an index past 63 adds nothing through
    // square_bit's zero entries.
    const u64 capture_targets = enemy | square_bit[pos.ep_square];
    out.pawn_captures(P::diag(pawns) & capture_targets, P::DIAG, P::LAST_RANK);
    out.pawn_captures(P::anti(pawns) & capture_targets, P::ANTI, P::LAST_RANK);

    // Pushes onto the seventh and eighth ranks, and bishop-trap pushes.
    u64 allowed = Us == WHITE ? 0xFFFF000000000000ULL : 0x000000000000FFFFULL;
    const auto& traps = Us == WHITE ? WHITE_TRAPS : BLACK_TRAPS;
    constexpr u64 region = trap_region(Us == WHITE ? WHITE_TRAPS : BLACK_TRAPS);
    const u64 bishops = pos.pieces[them][BISHOP];
    // A push target is let in only while an enemy bishop stands on its paired square; for white, a
    // black bishop on square 8 allows a push to 17.
    if (bishops & region) {
        for (const TrapPush& t : traps)
            if (bishops & bit(t.bishop)) allowed |= bit(t.target);
    }
    const u64 single = P::push(pawns) & ~occ;
    // Double pushes start from single pushes that land on DOUBLE_RANK, so both squares must be
    // empty.
    const u64 dbl = P::push(single & P::DOUBLE_RANK) & ~occ;
    out.pushes((single | dbl) & allowed, P::PUSH, P::LAST_RANK);

    return store_list(pos, out);
}

}  // namespace

int gen_captures(Position& pos, MoveEntry* list, u64 targets) {
    return pos.side == WHITE ? generate<WHITE>(pos, list, targets) : generate<BLACK>(pos, list, targets);
}
