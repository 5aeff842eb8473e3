#include "book/book_table.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/zobrist.h"
#include "platform/clock.h"

BookEntry* book_entries = nullptr;
i32 book_count = 0;

namespace {

i32 book_capacity = 0;
// Open-addressing index over the keys: for each key the number of its first
// entry with a nonzero weight (the one the choice uses) plus one, 0 in a free
// cell. Half the cells at least stay free.
u32* key_index = nullptr;
u64 key_index_mask = 0;
int key_index_shift = 64;
// Drawn anew for every table, so that no book file can be made whose keys all
// fall into one run of cells.
u64 key_index_multiplier = 1;

// Zeroed memory for the tables, in huge pages where the system gives them: a
// large book's index is touched at random, and with small pages nearly every
// touch costs a page fault or a TLB miss.
void* alloc_table(std::size_t count, std::size_t size) {
    constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;
    const std::size_t bytes = count * size;
    if (bytes < HUGE_PAGE) return std::calloc(count, size);
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* p = std::aligned_alloc(HUGE_PAGE, rounded);
    if (!p) return nullptr;
    madvise(p, rounded, MADV_HUGEPAGE);
    std::memset(p, 0, rounded);
    return p;
}

u64 mix64(u64 x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

u64 draw_multiplier() {
    static u64 tables = 0;
    const u64 local = reinterpret_cast<std::uintptr_t>(&tables);
    return mix64(wall_clock_ms() ^ mix64(++tables) ^ mix64(local)) | 1;
}

// The top bits of the product depend on every bit of the key.
u64 index_cell(u64 key) { return (key * key_index_multiplier) >> key_index_shift; }

// The cell holding key, or the free cell where it would go.
u64 find_cell(u64 key) {
    u64 cell = index_cell(key);
    while (key_index[cell] != 0 && book_entries[key_index[cell] - 1].key != key) cell = (cell + 1) & key_index_mask;
    return cell;
}

// Indexes entry i unless it has no weight or its key has an entry already.
void index_entry(i32 i) {
    if (book_entries[i].weight == 0) return;
    const u64 cell = find_cell(book_entries[i].key);
    if (key_index[cell] == 0) key_index[cell] = static_cast<u32>(i) + 1;
}

}  // namespace

// Indexes the entries from first to end in order, so that the first weighted
// entry of a key is the one found. The cells are fetched ahead: a large book's
// index does not fit in any cache.
void index_entries(i32 first, i32 end) {
    constexpr i32 AHEAD = 16;
    for (i32 i = first; i < end; i++) {
        if (i + AHEAD < end) __builtin_prefetch(&key_index[index_cell(book_entries[i + AHEAD].key)]);
        index_entry(i);
    }
}

bool book_key(const Position& pos, Move m, u64& key) {
    const int from = move_from(m);
    int to = move_to(m);
    const int promotion = move_promotion(m);
    const int type = piece_on(pos, from);
    if (type == EMPTY || promotion > KNIGHT) return false;
    const int type_after = promotion ? promotion : type;
    // Castling is keyed with the rook's corner.
    if (type == KING) {
        if (m == MOVE_E1G1) to = 0;
        if (m == MOVE_E1C1) to = 7;
        if (m == MOVE_E8G8) to = 56;
        if (m == MOVE_E8C8) to = 63;
    }
    const int mirror = 56 * pos.side;
    const u64 signature =
        (get_piece_key(type_after, 0, to ^ mirror) ^ get_piece_key(type, 0, from ^ mirror)) & 0xFFFF;
    key = (signature << 48) | (pos.key & 0xFFFFFFFFFFFFULL);
    return true;
}

void free_book() {
    std::free(book_entries);
    std::free(key_index);
    book_entries = nullptr;
    key_index = nullptr;
    key_index_mask = 0;
    key_index_shift = 64;
    book_count = 0;
    book_capacity = 0;
}

bool start_book_table(i32 capacity) {
    free_book();
    if (capacity <= 0) return false;
    u64 cells = 2;
    int bits = 1;
    for (; cells < 2 * static_cast<u64>(capacity); bits++) cells <<= 1;
    book_entries = static_cast<BookEntry*>(alloc_table(static_cast<std::size_t>(capacity), sizeof(BookEntry)));
    key_index = static_cast<u32*>(alloc_table(cells, sizeof(u32)));
    if (!book_entries || !key_index) {
        free_book();
        return false;
    }
    key_index_mask = cells - 1;
    key_index_shift = 64 - bits;
    key_index_multiplier = draw_multiplier();
    book_capacity = capacity;
    return true;
}

void append_book_entry(const BookEntry& e) {
    if (!key_index || book_count >= book_capacity) return;
    book_entries[book_count] = e;
    index_entry(book_count++);
}

void add_book_entry(const Position& pos, Move m, u8 flags) {
    u64 key;
    if (!key_index || !book_key(pos, m, key)) return;
    // The first entry of a key stands, whatever its flags (all have weight 1).
    if (key_index[find_cell(key)] != 0) return;
    append_book_entry(BookEntry{key, 0, flags, 1});
}

const BookEntry* find_book_entry(u64 key) {
    if (!key_index) return nullptr;
    const u32 i = key_index[find_cell(key)];
    return i != 0 ? &book_entries[i - 1] : nullptr;
}
