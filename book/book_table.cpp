#include "book/book_table.h"

#include <bit>
#include <cstdint>

#include "board/zobrist.h"
#include "platform/clock.h"
#include "platform/huge_pages.h"

BookEntry* book_entries = nullptr;
i32 book_count = 0;
BookIndex book_index = BOOK_INDEX_NONE;
void* (*book_allocate)(std::size_t bytes) = allocate_table;

namespace {

i32 book_capacity = 0;
std::size_t entries_bytes = 0;
// Open-addressing index over the keys: for each key the number of its first
// entry with a nonzero weight (the one the choice uses) plus one, 0 in a free
// cell. The full index keeps half its cells free at least, the compact one a
// fifth: a probe run always ends at a free cell.
u32* key_index = nullptr;
u64 key_index_cells = 0;
int key_index_shift = 64;  // of the full index: 64 - log2(cells)
std::size_t index_bytes = 0;
// Drawn anew for every table, so that no book file can be made whose keys all
// fall into one run of cells.
u64 key_index_multiplier = 1;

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

// The top bits of the product depend on every bit of the key; they are taken
// as a fraction of the cell count. The full index has a power of two of cells,
// so there that is a shift and the wrap at the end a mask, as cheap as a
// lookup gets; the compact one takes a multiply and a compare.
template <bool FULL>
u64 index_cell(u64 key) {
    const u64 product = key * key_index_multiplier;
    if constexpr (FULL) return product >> key_index_shift;
    return static_cast<u64>((static_cast<unsigned __int128>(product) * key_index_cells) >> 64);
}

// The cell holding key, or the free cell where it would go.
template <bool FULL>
u64 find_cell(u64 key) {
    u64 cell = index_cell<FULL>(key);
    while (key_index[cell] != 0 && book_entries[key_index[cell] - 1].key != key) {
        if constexpr (FULL)
            cell = (cell + 1) & (key_index_cells - 1);
        else if (++cell == key_index_cells)
            cell = 0;
    }
    return cell;
}

u64 find_cell(u64 key) { return book_index == BOOK_INDEX_FULL ? find_cell<true>(key) : find_cell<false>(key); }

// Indexes entry i unless it has no weight or its key has an entry already.
template <bool FULL>
void index_entry(i32 i) {
    if (book_entries[i].weight == 0) return;
    const u64 cell = find_cell<FULL>(book_entries[i].key);
    if (key_index[cell] == 0) key_index[cell] = static_cast<u32>(i) + 1;
}

// An index of cells, if there is memory for it.
bool allocate_index(u64 cells) {
    const std::size_t bytes = static_cast<std::size_t>(cells) * sizeof(u32);
    key_index = static_cast<u32*>(book_allocate(bytes));
    if (!key_index) return false;
    key_index_cells = cells;
    index_bytes = bytes;
    return true;
}

// The full index: a power of two of at least twice the entries.
u64 full_index_cells(i32 capacity) {
    u64 cells = 2;
    while (cells < 2 * static_cast<u64>(capacity)) cells <<= 1;
    return cells;
}

// The compact index: a quarter more cells than entries.
u64 compact_index_cells(i32 capacity) { return static_cast<u64>(capacity) + static_cast<u64>(capacity) / 4 + 1; }

bool holds_key(u64 key) {
    if (key_index) return key_index[find_cell(key)] != 0;
    for (i32 i = 0; i < book_count; i++)
        if (book_entries[i].key == key) return true;
    return false;
}

constexpr u64 POSITION_BITS = 0xFFFFFFFFFFFFULL;

// The lookup without an index. The choice asks for the moves of one position
// in a row, so one pass over the book gathers the first weighted entry of
// every move of the position, and the lookups that follow read them here.
struct ScannedPosition {
    bool valid;
    bool overflow;  // more moves than are kept here: the others are scanned for one by one
    u64 position;
    int count;
    u16 signatures[MAX_MOVES];
    i32 entries[MAX_MOVES];
};
ScannedPosition scanned = {};

void scan_position(u64 position) {
    scanned.valid = true;
    scanned.overflow = false;
    scanned.position = position;
    scanned.count = 0;
    for (i32 i = 0; i < book_count; i++) {
        const u64 key = book_entries[i].key;
        if ((key & POSITION_BITS) != position || book_entries[i].weight == 0) continue;
        const u16 signature = static_cast<u16>(key >> 48);
        int c = 0;
        while (c < scanned.count && scanned.signatures[c] != signature) c++;
        if (c < scanned.count) continue;  // the first entry of the key stands
        if (c == MAX_MOVES) {
            scanned.overflow = true;
            continue;
        }
        scanned.signatures[c] = signature;
        scanned.entries[c] = i;
        scanned.count++;
    }
}

const BookEntry* scan_for_entry(u64 key) {
    if (!scanned.valid || scanned.position != (key & POSITION_BITS)) scan_position(key & POSITION_BITS);
    const u16 signature = static_cast<u16>(key >> 48);
    for (int c = 0; c < scanned.count; c++)
        if (scanned.signatures[c] == signature) return &book_entries[scanned.entries[c]];
    if (!scanned.overflow) return nullptr;
    for (i32 i = 0; i < book_count; i++)
        if (book_entries[i].key == key && book_entries[i].weight != 0) return &book_entries[i];
    return nullptr;
}

// The lookup in the compact index or without one: out of line, so that the
// lookup in the full index, the usual one, is a short leaf.
[[gnu::noinline]] const BookEntry* find_entry_slowly(u64 key) {
    if (book_index == BOOK_INDEX_NONE) return book_entries ? scan_for_entry(key) : nullptr;
    const u32 i = key_index[find_cell<false>(key)];
    return i != 0 ? &book_entries[i - 1] : nullptr;
}

// The cells are fetched ahead: a large book's index does not fit in any cache.
template <bool FULL>
void index_entries(i32 first, i32 end) {
    constexpr i32 AHEAD = 16;
    for (i32 i = first; i < end; i++) {
        if (i + AHEAD < end) __builtin_prefetch(&key_index[index_cell<FULL>(book_entries[i + AHEAD].key)]);
        index_entry<FULL>(i);
    }
}

}  // namespace

// In order, so that the first weighted entry of a key is the one found.
void index_entries(i32 first, i32 end) {
    scanned.valid = false;
    if (!key_index) return;
    if (book_index == BOOK_INDEX_FULL)
        index_entries<true>(first, end);
    else
        index_entries<false>(first, end);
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
    key = (signature << 48) | (pos.key & POSITION_BITS);
    return true;
}

void free_book() {
    release_table(book_entries, entries_bytes);
    release_table(key_index, index_bytes);
    book_entries = nullptr;
    entries_bytes = 0;
    key_index = nullptr;
    key_index_cells = 0;
    key_index_shift = 64;
    index_bytes = 0;
    book_index = BOOK_INDEX_NONE;
    scanned.valid = false;
    book_count = 0;
    book_capacity = 0;
}

bool start_book_table(i32 capacity) {
    free_book();
    if (capacity <= 0) return false;
    entries_bytes = static_cast<std::size_t>(capacity) * sizeof(BookEntry);
    book_entries = static_cast<BookEntry*>(book_allocate(entries_bytes));
    if (!book_entries) {
        free_book();
        return false;
    }
    book_capacity = capacity;
    // The entries come first: a book without an index is slower, but whole.
    if (allocate_index(full_index_cells(capacity))) {
        book_index = BOOK_INDEX_FULL;
        key_index_shift = std::countl_zero(key_index_cells) + 1;
    } else if (allocate_index(compact_index_cells(capacity))) {
        book_index = BOOK_INDEX_COMPACT;
    }
    key_index_multiplier = draw_multiplier();
    return true;
}

void append_book_entry(const BookEntry& e) {
    if (!book_entries || book_count >= book_capacity) return;
    book_entries[book_count] = e;
    index_entries(book_count, book_count + 1);
    book_count++;
}

void add_book_entry(const Position& pos, Move m, u8 flags) {
    u64 key;
    if (!book_entries || !book_key(pos, m, key)) return;
    // The first entry of a key stands, whatever its flags (all have weight 1).
    if (holds_key(key)) return;
    append_book_entry(BookEntry{key, 0, flags, 1});
}

const BookEntry* find_book_entry(u64 key) {
    if (book_index != BOOK_INDEX_FULL) return find_entry_slowly(key);
    const u32 i = key_index[find_cell<true>(key)];
    return i != 0 ? &book_entries[i - 1] : nullptr;
}
