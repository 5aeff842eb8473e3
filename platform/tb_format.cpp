/*
 * Builds the catalogue of the 35 tables of at most four pieces and maps positions to entries and
 * back: the white king folds into a quarter or half of the board and every other slot adds a
 * base-64 digit, base-48 for pawns. The file also decodes value bytes and names, checksums and
 * checks the 64-byte header. init_tb_materials must run before any lookup reads the catalogue.
 */
#include "platform/tb_format.h"

#include <cstdio>

TbMaterial tb_materials[TB_TABLE_COUNT + 1];

static u32 material_keys[TB_TABLE_COUNT + 1];
static bool materials_built = false;

// PAWN (5) gives place 0, QUEEN (1) gives 12, the king 15; the count index runs from 0 for pawns
// to 4 for queens.
int tb_list_place(int type) { return type == KING ? 15 : 3 * (PAWN - type); }
int tb_count_index(int type) { return PAWN - type; }

// Two bits a count: no table holds more than three of a kind.
static u32 counts_key(const i32* counts) {
    u32 k = 0;
    // Twenty bits in all; counts are kept to 0..3, so the mask loses nothing.
    for (int i = 0; i < 10; i++) k |= static_cast<u32>(counts[i] & 3) << (2 * i);
    return k;
}

// Types run QUEEN (1) .. PAWN (5), so ascending type is descending strength.
static void add_material(int id, const int* white, int nw, const int* black, int nb) {
    TbMaterial& m = tb_materials[id];
    m = TbMaterial{};
    int n = 0;
    m.name[n++] = 'K';
    for (int i = 0; i < nw; i++) m.name[n++] = "KQRBNP"[white[i]];
    m.name[n++] = 'K';
    for (int i = 0; i < nb; i++) m.name[n++] = "KQRBNP"[black[i]];
    for (int i = 0; i < nw; i++) m.counts[tb_count_index(white[i])]++;
    for (int i = 0; i < nb; i++) m.counts[5 + tb_count_index(black[i])]++;

    m.colour[0] = WHITE, m.type[0] = KING;
    m.colour[1] = BLACK, m.type[1] = KING;
    int s = 2;
    for (int c = 0; c < 2; c++)
        for (int t = PAWN; t >= QUEEN; t--)
            for (int j = 0; j < m.counts[5 * c + tb_count_index(t)]; j++) m.colour[s] = c, m.type[s++] = t;
    m.slot_count = s;

    const bool white_pawn = m.counts[0] > 0, black_pawn = m.counts[5] > 0;
    m.pawns = white_pawn || black_pawn;
    m.ep_region = white_pawn && black_pawn;
    // Pawnless tables keep the white king in one quarter of the board, tables
    // with pawns in one half (files h-e).
    u64 size = m.pawns ? 32 : 16;
    // KQKP: 32 king places times 64 times 64 times 48 gives 6291456 entries; pawnless KQK: 16
    // times 64 times 64 gives 65536.
    for (int i = 1; i < s; i++) size *= m.type[i] == PAWN ? 48 : 64;
    m.base_size = size;
    m.size = m.ep_region ? 2 * size : size;
    material_keys[id] = counts_key(m.counts);
}

void init_tb_materials() {
    if (materials_built) return;
    materials_built = true;
    int id = 1;
    // Identifiers 1-5 hold one white piece, 6-20 two white pieces, 21-35 one piece each with
    // black's never stronger than white's.
    for (int a = QUEEN; a <= PAWN; a++) add_material(id++, &a, 1, nullptr, 0);
    for (int a = QUEEN; a <= PAWN; a++)
        for (int b = a; b <= PAWN; b++) {
            const int pair[2] = {a, b};
            add_material(id++, pair, 2, nullptr, 0);
        }
    for (int a = QUEEN; a <= PAWN; a++)
        for (int b = a; b <= PAWN; b++) add_material(id++, &a, 1, &b, 1);
}

int tb_find_material(const i32 counts[10]) {
    int total = 0;
    for (int i = 0; i < 10; i++) {
        if (counts[i] < 0 || counts[i] > 3) return 0;
        total += counts[i];
    }
    if (total == 0 || total > TB_MAX_PIECES - 2) return 0;
    i32 swapped[10];
    // The colour-exchanged counts find a table holding the mirrored position; a symmetric material
    // like KPKP matches its own key first and gets a positive identifier.
    for (int i = 0; i < 5; i++) swapped[i] = counts[i + 5], swapped[i + 5] = counts[i];
    const u32 key = counts_key(counts), other = counts_key(swapped);
    for (int id = 1; id <= TB_TABLE_COUNT; id++) {
        if (material_keys[id] == key) return id;
        if (material_keys[id] == other) return -id;
    }
    return 0;
}

u64 tb_index_of_slots(const TbMaterial& m, const i32* squares, bool ep) {
    const int king = squares[0];
    // Pawnless, king on 45: file bit 4 gives flip 7, rank bit 32 adds 56, so k is 18 and the king
    // index is 2 * 4 + 2 = 10.
    int flip = (king & 4) ? 7 : 0;  // files d-a mirror onto h-e
    if (!m.pawns && (king & 32)) flip ^= 56;
    const int k = king ^ flip;
    u64 index = static_cast<u64>((k >> 3) * 4 + (k & 3));
    for (int i = 1; i < m.slot_count; i++) {
        const int s = squares[i] ^ flip;
        if (m.type[i] == PAWN) {
            if (s < 8 || s >= 56) return m.size;
            index = index * 48 + static_cast<u64>(s - 8);
        } else {
            index = index * 64 + static_cast<u64>(s);
        }
    }
    if (ep && m.ep_region) index += m.base_size;
    return index;
}

u64 tb_index_of_lists(const TbMaterial& m, const i32* first, const i32* second, i32 ep_square, i32 invert) {
    const int mirror = invert ? 56 : 0;
    i32 squares[TB_MAX_PIECES];
    int taken[2][6] = {};
    for (int i = 0; i < m.slot_count; i++) {
        const i32* list = m.colour[i] == WHITE ? first : second;
        const int t = m.type[i];
        // taken counts pieces of that colour and type already placed, so a second white rook reads
        // list place 10 after the first's 9.
        const int place = tb_list_place(t) + taken[m.colour[i]][t]++;
        const int s = list[place];
        if (s < 0 || s > 63) return m.size;
        squares[i] = s ^ mirror;
    }
    return tb_index_of_slots(m, squares, ep_square != TB_EP_NONE);
}

void tb_slots_of_index(const TbMaterial& m, u64 index, i32* squares, bool& ep) {
    ep = index >= m.base_size;
    if (ep) index -= m.base_size;
    // Digits come off from the last slot back, undoing the multiply order of tb_index_of_slots;
    // what remains is the folded king's index.
    for (int i = m.slot_count - 1; i >= 1; i--) {
        if (m.type[i] == PAWN) {
            squares[i] = static_cast<i32>(index % 48) + 8;
            index /= 48;
        } else {
            squares[i] = static_cast<i32>(index % 64);
            index /= 64;
        }
    }
    const int k = static_cast<int>(index);
    squares[0] = (k / 4) * 8 + (k % 4);
}

i32 tb_value_of_byte(u8 b) {
    if (b == TB_BYTE_DRAW) return 0;
    if (b == TB_BYTE_NONE) return TB_NO_RESULT;
    const i32 plies = b - 1;
    // Byte 2 (one ply) gives 32766, a win in one move; byte 3 gives -32765, mated in one; byte 1
    // gives -32766.
    if (plies & 1) return 32767 - (plies + 1) / 2;
    return plies / 2 - 32766;
}

void tb_file_name(const TbMaterial& m, int side, char* out, size_t size) {
    char lower[sizeof m.name];
    size_t i = 0;
    for (; i + 1 < sizeof lower && m.name[i]; i++) lower[i] = static_cast<char>(m.name[i] - 'A' + 'a');
    lower[i] = 0;
    std::snprintf(out, size, "%s_%c.ttb", lower, side == WHITE ? 'w' : 'b');
}

u64 tb_checksum(u64 h, const u8* data, size_t n) {
    constexpr u64 MULT = 0x9E3779B97F4A7C15ULL;  // odd: every step is a bijection
    size_t i = 0;
    // Whole 8-byte words first, then single bytes, so the grouping depends on where each chunk
    // ends; 13 bytes take one word step and five byte steps.
    for (; i + 8 <= n; i += 8) h = (h ^ load_u64(data + i)) * MULT;
    for (; i < n; i++) h = (h ^ data[i]) * MULT;
    return h;
}

static u64 header_sum(const TbHeader& h) {
    return tb_checksum(TB_CHECKSUM_SEED, reinterpret_cast<const u8*>(&h), offsetof(TbHeader, header_checksum));
}

void tb_fill_header(TbHeader& h, const TbMaterial& m, int side, u64 data_checksum) {
    // Starting from a zeroed header keeps the reserved words zero, and header_sum covers them
    // along with the data checksum.
    h = TbHeader{};
    std::memcpy(h.magic, TB_MAGIC, sizeof h.magic);
    std::memcpy(h.name, m.name, sizeof h.name);
    h.version = TB_FORMAT_VERSION;
    h.side = static_cast<u32>(side);
    h.entries = m.size;
    h.data_checksum = data_checksum;
    h.header_checksum = header_sum(h);
}

bool tb_header_matches(const TbHeader& h, const TbMaterial& m, int side) {
    return std::memcmp(h.magic, TB_MAGIC, sizeof h.magic) == 0 && std::memcmp(h.name, m.name, sizeof h.name) == 0 &&
           h.version == TB_FORMAT_VERSION && h.side == static_cast<u32>(side) && h.entries == m.size &&
           h.header_checksum == header_sum(h);
}
