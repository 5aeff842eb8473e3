#include "book/book_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "board/zobrist.h"
#include "book/internal_book.h"
#include "frontend/options.h"
#include "frontend/output.h"
#include "platform/clock.h"
#include "platform/file_open.h"

BookEntry* book_entries = nullptr;
i32 book_count = 0;
std::string loaded_book_path;
int (*book_random)() = std::rand;

namespace {

i32 book_capacity = 0;
// Open-addressing index over the keys of a table being built: entry numbers,
// -1 for a free cell. Absent for a book read from a file.
i32* key_index = nullptr;
u64 key_index_mask = 0;

const char* message_prefix() { return protocol_mode == PROTOCOL_UCI ? "info string " : ""; }

// The move signature sits in the top bits, so fold them down before mixing.
u64 index_cell(u64 key) { return ((key ^ (key >> 40)) * 0x9E3779B97F4A7C15ULL) >> 32; }

// The cell holding key, or the free cell where it would go.
u64 find_cell(u64 key) {
    u64 cell = index_cell(key) & key_index_mask;
    while (key_index[cell] >= 0 && book_entries[key_index[cell]].key != key) cell = (cell + 1) & key_index_mask;
    return cell;
}

u64 read_le(const unsigned char* p, int bytes) {
    u64 v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

BookEntry decode_record(const unsigned char* p) {
    BookEntry e;
    e.key = read_le(p, 8);
    e.score = static_cast<i16>(static_cast<u16>(read_le(p + 8, 2)));
    e.flags = p[10];
    e.weight = p[11];
    return e;
}

// Replaces the book by the records of path; false when it cannot be opened
// (or is too large to be a book), leaving the old book in place.
bool read_book_file(const std::string& path) {
    std::FILE* f = open_regular_file(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size / BOOK_RECORD_BYTES > BOOK_MAX_RECORDS) {
        std::fclose(f);
        return false;
    }
    free_book();
    const i64 records = st.st_size / BOOK_RECORD_BYTES;
    if (records > 0) {
        book_entries = static_cast<BookEntry*>(std::calloc(static_cast<std::size_t>(records), sizeof(BookEntry)));
        if (book_entries) book_capacity = static_cast<i32>(records);
    }
    // Only the records really read count; a short read leaves the rest out.
    constexpr int CHUNK = 1024;
    unsigned char buf[CHUNK * BOOK_RECORD_BYTES];
    i64 done = 0;
    while (book_entries && done < records) {
        const i64 want = records - done < CHUNK ? records - done : CHUNK;
        const std::size_t got = std::fread(buf, 1, static_cast<std::size_t>(want) * BOOK_RECORD_BYTES, f);
        const i64 whole = static_cast<i64>(got / BOOK_RECORD_BYTES);
        for (i64 i = 0; i < whole; i++) book_entries[done + i] = decode_record(buf + i * BOOK_RECORD_BYTES);
        done += whole;
        if (whole < want) break;
    }
    book_count = static_cast<i32>(done);
    std::fclose(f);
    return true;
}

}  // namespace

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
    book_count = 0;
    book_capacity = 0;
}

bool start_book_table(i32 capacity) {
    free_book();
    if (capacity <= 0) return false;
    u64 cells = 1;
    while (cells < 2 * static_cast<u64>(capacity)) cells <<= 1;
    book_entries = static_cast<BookEntry*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(BookEntry)));
    key_index = static_cast<i32*>(std::malloc(cells * sizeof(i32)));
    if (!book_entries || !key_index) {
        free_book();
        return false;
    }
    for (u64 i = 0; i < cells; i++) key_index[i] = -1;
    key_index_mask = cells - 1;
    book_capacity = capacity;
    return true;
}

void add_book_entry(const Position& pos, Move m, u8 flags) {
    u64 key;
    if (!key_index || !book_key(pos, m, key)) return;
    // The first entry of a key stands, whatever its flags.
    const u64 cell = find_cell(key);
    if (key_index[cell] >= 0 || book_count >= book_capacity) return;
    book_entries[book_count] = BookEntry{key, 0, flags, 1};
    key_index[cell] = book_count++;
}

void load_book() {
    std::srand(static_cast<unsigned>(gettime()));
    if (!option_value(OPTION_OWN_BOOK)) return;
    // A copy: the option's text may be replaced while the book loads.
    const std::string path = option_text(OPTION_OWN_BOOK_PATH);
    if (path == loaded_book_path) return;
    loaded_book_path = path;
    if (!read_book_file(path)) {
        std::printf("%sCannot open %s, a small internal book will be used instead!\n", message_prefix(), path.c_str());
        build_internal_book();
        return;
    }
    std::printf("%sOpening Book: %d entries loaded\n", message_prefix(), book_count);
}
