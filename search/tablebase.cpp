#include "search/tablebase.h"

#include <cstdlib>

#include "core/option_values.h"
#include "platform/tb_kit.h"
#include "search/draw_score.h"

namespace {

// The block handed to the kit, owned here so that a new size can replace it.
void* tb_cache_block = nullptr;

// Piece types in the kit's order of counts: pawn, knight, bishop, rook, queen.
constexpr int KIT_TYPES[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};

}  // namespace

int probe_tb(int thread, const Position& pos, i32 ply, i32& score) {
    if (thread != 0) return 0;
    // The tables know no castling: a right to castle may change the result.
    if (pos.castling) return 0;
    i32 counts[10];
    i32 lists[2][16];
    for (int c = 0; c < 2; c++) {
        for (int k = 0; k < 5; k++) {
            u64 b = pos.pieces[c][KIT_TYPES[k]];
            const int n = popcount(b);
            if (n > 3) return 0;  // no table has four of a kind
            counts[5 * c + k] = n;
            for (int j = 0; b; j++) lists[c][3 * k + j] = pop_lsb(b);
        }
        lists[c][15] = pos.king_square[c];
    }
    int table = tbk_find_table(counts);
    if (table == 0) return 0;
    int side = pos.side;
    int invert = 0;
    const i32* first = lists[WHITE];
    const i32* second = lists[BLACK];
    if (table < 0) {
        table = -table;
        side ^= 1;
        invert = 1;
        first = lists[BLACK];
        second = lists[WHITE];
    }
    if (!tbk_table_available(table, side)) return 0;
    const i32 ep = pos.ep_square == NO_SQUARE ? 127 : pos.ep_square;
    const u64 index = tbk_index(table, side, first, second, ep, invert);
    const i32 v = tbk_read_value(table, side, index);
    if (v == 32767) return 0;
    if (v > 0) score = 2 * v - 33534 - ply;
    else if (v < 0) score = 2 * v + 33532 + ply;
    else score = draw_score(pos);
    return 1;
}

int set_tb_path() {
    const std::string& path = option_text(OPTION_NALIMOV_PATH);
    return tbk_init(path.empty() ? nullptr : path.c_str());
}

int set_tb_cache() {
    const i64 bytes = option_value(OPTION_NALIMOV_CACHE) * 1048576;
    tbk_close_all_files();
    tbk_set_cache(nullptr, 0);
    std::free(tb_cache_block);
    tb_cache_block = nullptr;
    if (bytes < 56) return 0;
    tb_cache_block = std::malloc(static_cast<size_t>(bytes));
    if (!tb_cache_block) return 0;
    tbk_set_cache(tb_cache_block, static_cast<i32>(bytes / TB_CACHE_BLOCK_BYTES));
    return 1;
}
