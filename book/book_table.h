// The book table: its entries with a key index, the book key of a move, and
// adding entries one by one.
#pragma once

#include <cstddef>

#include "board/position.h"
#include "core/types.h"

constexpr u8 BOOK_PREFERRED = 1;
constexpr u8 BOOK_TOURNAMENT_PREFERRED = 2;
constexpr u8 BOOK_AVOID = 4;
constexpr u8 BOOK_TOURNAMENT_AVOID = 8;

// One (position, move) pair, laid out as the book file's 12-byte record
// (little-endian): packed, so that a large book costs no padding. Read its
// fields by value; a reference to a packed member cannot be taken.
struct __attribute__((packed)) BookEntry {
    u64 key;
    i16 score;
    u8 flags;
    u8 weight;  // 0: never matched
};
static_assert(sizeof(BookEntry) == 12, "a book entry is one file record");

extern BookEntry* book_entries;
extern i32 book_count;

// How the table finds a key: the index it could allocate.
enum BookIndex : int {
    BOOK_INDEX_NONE = 0,     // no index: lookups scan the entries
    BOOK_INDEX_COMPACT = 1,  // about 5 bytes per entry, longer probe runs
    BOOK_INDEX_FULL = 2,     // 8 to 16 bytes per entry, short probe runs
};
extern BookIndex book_index;

// Where the table takes its memory: allocate_table, which gives zeroed pages.
// Tests replace it to make allocations fail.
extern void* (*book_allocate)(std::size_t bytes);

// The book key of m in pos: the move's signature in the top 16 bits, the low
// 48 bits of the position key below. False ("no key") when m does not fit the
// board: an empty origin or a promotion field above 4.
bool book_key(const Position& pos, Move m, u64& key);

// Releases the book and starts an empty table with room for capacity entries
// and the largest key index there is memory for (full, compact, or none).
// False (and no table) when capacity is 0 or the entries cannot be allocated.
bool start_book_table(i32 capacity);
// Puts e after the entries there are (nothing when the table is full). The
// entries stay in the order they came in; the index keeps, for each key, the
// first one with a nonzero weight.
void append_book_entry(const BookEntry& e);
// Indexes the entries from first to end, written straight into book_entries
// (a file read in chunks), in order.
void index_entries(i32 first, i32 end);
// Adds m of pos with flags, weight 1 and score 0, unless the key is already in
// the table or the table is full.
void add_book_entry(const Position& pos, Move m, u8 flags);
// The first entry with key and a nonzero weight, or nullptr: the entry a book
// move is judged by. A lookup in the index; without one, the first lookup of a
// position scans the book for all its moves, and its other moves are found
// from that.
const BookEntry* find_book_entry(u64 key);
// Releases the entries and the index: an empty book.
void free_book();
