// The book table: its entries with a key index, the book key of a move, and
// adding entries one by one.
#pragma once

#include "board/position.h"
#include "core/types.h"

constexpr u8 BOOK_PREFERRED = 1;
constexpr u8 BOOK_TOURNAMENT_PREFERRED = 2;
constexpr u8 BOOK_AVOID = 4;
constexpr u8 BOOK_TOURNAMENT_AVOID = 8;

// One (position, move) pair. Held in memory only; the file's 12-byte records
// are decoded field by field.
struct BookEntry {
    u64 key;
    i16 score;
    u8 flags;
    u8 weight;  // 0: never matched
};

extern BookEntry* book_entries;
extern i32 book_count;

// The book key of m in pos: the move's signature in the top 16 bits, the low
// 48 bits of the position key below. False ("no key") when m does not fit the
// board: an empty origin or a promotion field above 4.
bool book_key(const Position& pos, Move m, u64& key);

// Releases the book and starts an empty table with room for capacity entries
// and a key index; false (and no table) when capacity is 0 or memory runs out.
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
// move is judged by. A lookup in the index, whatever the size of the book.
const BookEntry* find_book_entry(u64 key);
// Releases the entries and the index: an empty book.
void free_book();
