// Basic integer widths, square/piece/colour codes, moves and bit helpers
// shared by every subsystem.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t i8;
typedef int16_t i16;
typedef int32_t i32;
typedef int64_t i64;

// Squares: 0 = h1, 1 = g1, ..., 7 = a1, 8 = h2, ..., 63 = a8.
constexpr int NO_SQUARE = 64;

enum PieceType : int { KING = 0, QUEEN = 1, ROOK = 2, BISHOP = 3, KNIGHT = 4, PAWN = 5, EMPTY = 6 };
enum Colour : int { WHITE = 0, BLACK = 1 };

// A board cell holds (colour * 8 + type) << 4.
constexpr int EMPTY_CELL = 0x60;

constexpr int WHITE_OO = 1;
constexpr int WHITE_OOO = 2;
constexpr int BLACK_OO = 4;
constexpr int BLACK_OOO = 8;

typedef u16 Move;
constexpr Move NULL_MOVE = 0xFFFF;
constexpr Move MOVE_E1G1 = 67;
constexpr Move MOVE_E1C1 = 323;
constexpr Move MOVE_E8G8 = 3707;
constexpr Move MOVE_E8C8 = 3963;
constexpr Move MOVE_MIRROR = 0xE38;

constexpr int MAX_MOVES = 256;

struct MoveEntry {
    u16 move;
    i16 score;
};

// Index of the first entry holding m among count entries, -1 when none does.
inline int index_of_move(const MoveEntry* list, int count, Move m) {
    for (int i = 0; i < count; i++)
        if (list[i].move == m) return i;
    return -1;
}

// Keeps, in order, the entries of list whose moves are among allowed; returns
// how many were kept.
inline int keep_moves_in(MoveEntry* list, int count, const MoveEntry* allowed, int allowed_count) {
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (index_of_move(allowed, allowed_count, list[i].move) >= 0) list[kept++] = list[i];
    return kept;
}

inline int move_from(Move m) { return m & 63; }
inline int move_to(Move m) { return (m >> 6) & 63; }
inline int move_promotion(Move m) { return (m >> 12) & 7; }
inline Move make_move_code(int from, int to, int promotion = 0) {
    return static_cast<Move>(from | (to << 6) | (promotion << 12));
}

inline int rank_of(int sq) { return sq >> 3; }
inline int file_of(int sq) { return sq & 7; }  // 0 = h-file ... 7 = a-file

// Bit helpers: the compiler turns these into single instructions.
inline int popcount(u64 b) { return std::popcount(b); }
inline int lsb(u64 b) { return std::countr_zero(b); }
inline int msb(u64 b) { return 63 - std::countl_zero(b); }
inline int pop_lsb(u64& b) {
    int s = std::countr_zero(b);
    b &= b - 1;
    return s;
}
inline u64 bswap64(u64 v) { return __builtin_bswap64(v); }
inline u64 load_u64(const void* p) {
    u64 v;
    std::memcpy(&v, p, 8);
    return v;
}
