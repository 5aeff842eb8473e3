// The endgame tablebase kit: registers Tarn's own table files (see
// tb_format.h), keeps the blocks it reads in a caller-given cache and answers
// the raw values of positions. The only calls the search makes.
#pragma once

#include "core/types.h"

// Bytes of one cache block: a small header of the kit's and 8192 table bytes.
constexpr i32 TB_CACHE_BLOCK_BYTES = 8284;

// Forgets every registered table and registers the valid files of each
// directory of the list (split at ',' and ';'; null or empty: none). A file
// that is truncated, damaged or not a table of this engine is refused with an
// "info string" line. Returns the most pieces of a registered table, or 0.
int tbk_init(const char* directories);

// Closes every open table file; registrations stay, files reopen when read.
// A reopened file that is not the one verified at registration (another
// size, modification time or file) has its data verified again.
void tbk_close_all_files();

// The cache: count blocks of TB_CACHE_BLOCK_BYTES each at memory (null or 0
// for none). The kit keeps no reference to an earlier block. Without a cache
// every read answers no result.
void tbk_set_cache(void* memory, i32 count);

// Table identifier for white P N B R Q, black P N B R Q counts: 0 none,
// negative when the table holds the material with the colours exchanged.
int tbk_find_table(const i32 counts[10]);

// Whether the file of the table (identifier > 0) for that side is registered.
bool tbk_table_available(int table, int side);

// Index of a position: the lists are the side named first's and the other's
// squares (pawns 0-2, knights 3-5, bishops 6-8, rooks 9-11, queens 12-14, the
// king 15); ep_square 127 when there is none; invert mirrors the board.
u64 tbk_index(int table, int side, const i32* first, const i32* second, i32 ep_square, i32 invert);

// Raw value at an index: 32767 no result, 0 a draw, 32767 - n a win in n
// moves for the side to move, n - 32766 mated in n moves.
i32 tbk_read_value(int table, int side, u64 index);

// Material look-ups made since start-up (tests check that none was made).
extern u64 tbk_lookups;
