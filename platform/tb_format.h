// Tarn's endgame table files, shared by the probing kit and the generator:
// the catalogue of endings, the index of a position within a table, the value
// bytes and the file header.
#pragma once

#include <cstddef>

#include "core/types.h"

constexpr int TB_MAX_PIECES = 4;  // kings included
constexpr int TB_TABLE_COUNT = 35;
constexpr i32 TB_NO_RESULT = 32767;
constexpr i32 TB_EP_NONE = 127;

// Value bytes: 0 a draw, 255 no result (a position that cannot occur), else
// the plies to mate plus one; an odd ply count wins for the side to move, an
// even one loses.
constexpr u8 TB_BYTE_DRAW = 0;
constexpr u8 TB_BYTE_NONE = 255;
constexpr int TB_MAX_PLIES = 252;

// Piece slots of a table: 0 the white king, 1 the black king, then the white
// pieces and then the black ones, each in the order of the counts.
struct TbMaterial {
    char name[8];  // "KQKP": white's pieces after the first K, black's after the second
    i32 counts[10];  // white P N B R Q, then black P N B R Q
    i32 slot_count;
    i32 colour[TB_MAX_PIECES];
    i32 type[TB_MAX_PIECES];
    bool pawns;
    // Pawns of both colours: a second half of the table holds the positions
    // in which the side to move may capture en passant.
    bool ep_region;
    u64 base_size;
    u64 size;  // entries of each side's file
};

// [0] is unused: table identifiers run from 1 to TB_TABLE_COUNT.
extern TbMaterial tb_materials[TB_TABLE_COUNT + 1];

// Builds the catalogue; later calls do nothing.
void init_tb_materials();

// The place of a piece type in a square list of the kit's probe (pawns 0-2,
// knights 3-5, bishops 6-8, rooks 9-11, queens 12-14, the king 15), and the
// count index of a type within one colour's five counts.
int tb_list_place(int type);
int tb_count_index(int type);

// The table for ten piece counts: its identifier, minus it when the table
// holds the material with the colours exchanged, 0 when there is none.
int tb_find_material(const i32 counts[10]);

// Index of the position given by one square per slot; ep marks a position in
// which the side to move may capture en passant. size when no entry fits.
u64 tb_index_of_slots(const TbMaterial& m, const i32* squares, bool ep);
// The same from the kit's two square lists; invert mirrors the board
// vertically (the first list then holds the table's white pieces).
u64 tb_index_of_lists(const TbMaterial& m, const i32* first, const i32* second, i32 ep_square, i32 invert);
// The inverse of tb_index_of_slots for index < size.
void tb_slots_of_index(const TbMaterial& m, u64 index, i32* squares, bool& ep);

// The kit's raw value of a value byte: win in n moves 32767 - n, mated in n
// moves n - 32766, draw 0, 32767 no result.
i32 tb_value_of_byte(u8 b);

// File layout: a 64-byte header, then one value byte per entry.
constexpr size_t TB_HEADER_SIZE = 64;
constexpr char TB_MAGIC[8] = {'T', 'A', 'R', 'N', 'E', 'G', 'T', 'B'};
constexpr u32 TB_FORMAT_VERSION = 1;

struct TbHeader {
    char magic[8];
    char name[8];
    u32 version;
    u32 side;
    u64 entries;
    u64 data_checksum;
    u64 reserved[2];
    u64 header_checksum;  // of the 56 bytes before it
};
static_assert(sizeof(TbHeader) == TB_HEADER_SIZE);

// "kqkp_w.ttb" / "kqkp_b.ttb".
void tb_file_name(const TbMaterial& m, int side, char* out, size_t size);

// Running checksum: feed every byte in order, starting from TB_CHECKSUM_SEED.
// Chunks other than the last must have a length divisible by eight.
constexpr u64 TB_CHECKSUM_SEED = 0x6a09e667f3bcc908ULL;
u64 tb_checksum(u64 h, const u8* data, size_t n);

void tb_fill_header(TbHeader& h, const TbMaterial& m, int side, u64 data_checksum);
// Whether a header read from a file is this engine's header for the table and side.
bool tb_header_matches(const TbHeader& h, const TbMaterial& m, int side);
