// The board record, its queries and the placement routines that keep every
// incremental sum (bitboards, cells, counts, material, square sums, keys) exact.
#pragma once

#include <cstddef>
#include <type_traits>

#include "core/types.h"
#include "board/eval_data.h"
#include "board/piece_tables.h"
#include "board/zobrist.h"

constexpr int KEY_HISTORY_SIZE = 256;

// The six fields saved before a move and copied back when it is taken back.
struct UndoBlock {
    u64 key;
    u64 pawn_key;
    i32 ep_square;
    i32 castling;
    i32 side;
    i32 fifty;
};

struct Position {
    u64 pieces[2][6];
    u64 occupied[2];
    i32 board[64];
    i32 king_square[2];
    i32 piece_count[2][6];
    u64 key_history[KEY_HISTORY_SIZE];
    // May exceed KEY_HISTORY_SIZE in a very long line; entries past the array are
    // counted but not stored.
    i32 key_history_count;
    // Null moves on the key history not yet taken back. They leave fifty as it
    // is, so a repetition may lie up to fifty + history_nulls entries back.
    i32 history_nulls;
    // Undo block: key .. fifty, contiguous and in this order.
    u64 key;
    u64 pawn_key;
    i32 ep_square;
    i32 castling;
    i32 side;
    i32 fifty;
    i32 material[2];
    i32 pcsq_mg[2];
    i32 pcsq_eg[2];
    EvalData e;
    MoveEntry* move_list;
    i32 move_count;
};

static_assert(std::is_trivially_copyable_v<Position>);
static_assert(offsetof(Position, pawn_key) - offsetof(Position, key) == offsetof(UndoBlock, pawn_key));
static_assert(offsetof(Position, ep_square) - offsetof(Position, key) == offsetof(UndoBlock, ep_square));
static_assert(offsetof(Position, castling) - offsetof(Position, key) == offsetof(UndoBlock, castling));
static_assert(offsetof(Position, side) - offsetof(Position, key) == offsetof(UndoBlock, side));
static_assert(offsetof(Position, fifty) - offsetof(Position, key) == offsetof(UndoBlock, fifty));

inline void save_undo(const Position& pos, UndoBlock& saved) { std::memcpy(&saved, &pos.key, sizeof(UndoBlock)); }
inline void restore_undo(Position& pos, const UndoBlock& saved) { std::memcpy(&pos.key, &saved, sizeof(UndoBlock)); }

extern Position root_position;

inline u64 all_occupied(const Position& pos) { return pos.occupied[WHITE] | pos.occupied[BLACK]; }
inline int cell_type(int cell) { return (cell >> 4) & 7; }
inline int cell_colour(int cell) { return cell >> 7; }
inline int piece_on(const Position& pos, int sq) { return (pos.board[sq] >> 4) & 7; }

inline int get_colour(const Position& pos, int sq) {
    u64 b = u64(1) << sq;
    if (pos.occupied[WHITE] & b) return WHITE;
    if (pos.occupied[BLACK] & b) return BLACK;
    return 2;
}
inline bool has_colour(const Position& pos, int colour, int sq) { return get_colour(pos, sq) == colour; }
inline bool is_capture(const Position& pos, Move m) { return (pos.board[move_to(m)] & 0x70) != 0x60; }
inline bool is_ep_capture(const Position& pos, Move m) {
    return move_to(m) == pos.ep_square && (pos.board[move_from(m)] & 0x70) == 0x50;
}
inline bool is_king_on(const Position& pos, int colour, int sq) { return (pos.pieces[colour][KING] >> sq) & 1; }

int step_square(int square, int step);
void clear_position(Position& pos);

// Placement routines, inline so that making and unmaking a move runs them
// without calls. With keys: add_piece, remove_piece, move_piece. Without:
// put_piece, take_piece, shift_piece.
inline u64 piece_term(const Position& pos, int c, int t, int sq) {
    return get_piece_key(t, c != pos.side, sq ^ (56 * c));
}
inline u64 pawn_term(int c, int sq) { return get_piece_key(PAWN, c, sq ^ (56 * c)); }

inline void put_piece(Position& pos, int c, int t, int sq) {
    pos.pcsq_mg[c] += pst_mg[t][c][sq];
    pos.pcsq_eg[c] += pst_eg[t][c][sq];
    const u64 b = u64(1) << sq;
    pos.pieces[c][t] |= b;
    pos.occupied[c] |= b;
    pos.piece_count[c][t]++;
    if (t != PAWN) pos.material[c] += piece_value[t];
    pos.board[sq] = (c * 8 + t) << 4;
}

inline void add_piece(Position& pos, int c, int t, int sq) {
    put_piece(pos, c, t, sq);
    if (t == PAWN) pos.pawn_key ^= pawn_term(c, sq);
    if (t == KING) pos.king_square[c] = sq;
    pos.key ^= piece_term(pos, c, t, sq);
}

inline void take_piece(Position& pos, int c, int t, int sq) {
    pos.pcsq_mg[c] -= pst_mg[t][c][sq];
    pos.pcsq_eg[c] -= pst_eg[t][c][sq];
    const u64 b = u64(1) << sq;
    pos.pieces[c][t] ^= b;
    pos.occupied[c] ^= b;
    pos.piece_count[c][t]--;
    if (t != PAWN) pos.material[c] -= piece_value[t];
    pos.board[sq] = EMPTY_CELL;
}

inline void remove_piece(Position& pos, int c, int t, int sq) {
    take_piece(pos, c, t, sq);
    if (t == PAWN) pos.pawn_key ^= pawn_term(c, sq);
    pos.key ^= piece_term(pos, c, t, sq);
}

inline void shift_piece(Position& pos, int t, int from, int to) {
    const int c = pos.side;
    pos.pcsq_mg[c] += pst_mg[t][c][to] - pst_mg[t][c][from];
    pos.pcsq_eg[c] += pst_eg[t][c][to] - pst_eg[t][c][from];
    const u64 b = (u64(1) << from) | (u64(1) << to);
    pos.pieces[c][t] ^= b;
    pos.occupied[c] ^= b;
    if (t == KING) pos.king_square[c] = to;
    pos.board[to] = pos.board[from];
    pos.board[from] = EMPTY_CELL;
}

inline void move_piece(Position& pos, int t, int from, int to) {
    const int c = pos.side;
    pos.key ^= get_piece_key(t, 0, from ^ (56 * c)) ^ get_piece_key(t, 0, to ^ (56 * c));
    if (t == PAWN) pos.pawn_key ^= pawn_term(c, from) ^ pawn_term(c, to);
    shift_piece(pos, t, from, to);
}

// Appends key ^ side for the current position; counts past the array without storing.
inline void push_key_history(Position& pos) {
    if (pos.key_history_count >= 0 && pos.key_history_count < KEY_HISTORY_SIZE)
        pos.key_history[pos.key_history_count] = pos.key ^ static_cast<u64>(pos.side);
    pos.key_history_count++;
}

// Counts stamped among the entries first, first - 2, ... down to the oldest
// that can still repeat. Every entry appended flips the side to move, so every
// second entry is a position of the same side. A capture or pawn move sets
// fifty to 0 and no position before it can recur; null moves do not count in
// fifty, so they widen the range by one entry each.
inline int count_every_second(const Position& pos, u64 stamped, int first) {
    const int oldest = pos.key_history_count - 1 - pos.fifty - pos.history_nulls;
    // Entries past the array were counted but not stored.
    if (first >= KEY_HISTORY_SIZE) first -= (first - KEY_HISTORY_SIZE) / 2 * 2 + 2;
    int count = 0;
    for (int i = first; i >= 0 && i >= oldest; i -= 2) count += pos.key_history[i] == stamped;
    return count;
}

// The same for a position one move ahead of pos, its key already combined
// with its side to move (the side not to move in pos).
inline int count_in_history(const Position& pos, u64 stamped) {
    // The position after a move would take entry key_history_count.
    return count_every_second(pos, stamped, pos.key_history_count - 2);
}

// How often the position with this key and pos's side to move occurs among
// the earlier entries of the key history. Inline: it runs at every node.
inline int count_repetitions(const Position& pos, u64 key) {
    // Entry key_history_count - 1 is pos itself and never compared.
    return count_every_second(pos, key ^ static_cast<u64>(pos.side), pos.key_history_count - 3);
}
