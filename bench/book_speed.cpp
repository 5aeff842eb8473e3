#include "bench/book_speed.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legal.h"
#include "book/book_choice.h"
#include "book/book_file.h"
#include "frontend/options.h"
#include "platform/huge_pages.h"
#include "search/root_driver.h"
#include "search/thread_block.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Squares as the move text names them.
int square(const char* name) { return 8 * (name[1] - '1') + ('h' - name[0]); }

void put_record(unsigned char* p, u64 key, u8 flags, u8 weight) {
    for (int i = 0; i < 8; i++) p[i] = static_cast<unsigned char>(key >> (8 * i));
    p[8] = p[9] = 0;
    p[10] = flags;
    p[11] = weight;
}

// records random records, the start position's e2e4 and d2d4 among them far
// apart; false when the file cannot be written.
bool write_book(const char* path, i64 records) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    Position start;
    parse_fen_into(start, START_FEN);
    u64 e2e4 = 0, d2d4 = 0;
    book_key(start, make_move_code(square("e2"), square("e4"), 0), e2e4);
    book_key(start, make_move_code(square("d2"), square("d4"), 0), d2d4);
    std::mt19937_64 random(12345);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(BOOK_RECORD_BYTES) * 65536);
    bool ok = true;
    for (i64 done = 0; done < records && ok;) {
        const i64 n = records - done < 65536 ? records - done : 65536;
        for (i64 i = 0; i < n; i++) {
            const i64 at = done + i;
            u64 key = random();
            if (at == records / 3) key = e2e4;
            if (at == 2 * records / 3) key = d2d4;
            put_record(&chunk[static_cast<std::size_t>(i) * BOOK_RECORD_BYTES], key, BOOK_PREFERRED,
                       static_cast<u8>(1 + key % 5));
        }
        ok = std::fwrite(chunk.data(), BOOK_RECORD_BYTES, static_cast<std::size_t>(n), f) == static_cast<std::size_t>(n);
        done += n;
    }
    return std::fclose(f) == 0 && ok;
}

// Book choices until half a second has passed (at least four): in fen, or in
// fen and other by turns, as for the root and then the ponder position of a
// search (the book is asked about another position each time).
void time_choices(const char* what, const char* fen, const char* other = nullptr) {
    Position positions[2];
    parse_fen_into(positions[0], fen);
    if (other) parse_fen_into(positions[1], other);
    thread_position(0) = positions[0];
    int calls = 0;
    Move last = 0;
    auto t0 = std::chrono::steady_clock::now();
    do {
        if (other) thread_position(0) = positions[calls & 1];
        MoveEntry list[MAX_MOVES];
        i32 n = gen_legal_moves(0, thread_position(0), list);
        const Move m = choose_book_move_with_pv_store(list, n, 0);
        if ((calls & 1) == 0 || !other) last = m;
        calls++;
    } while (calls < 4 || seconds_since(t0) < 0.5);
    const double s = seconds_since(t0);
    char text[8] = "none";
    if (last) format_move(last, text);
    std::printf("book choice %-12s %9.1f us per choice (%d choices, move %s)\n", what, s * 1e6 / calls, calls, text);
}

const char* const OUT_OF_BOOK = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

const char* index_name(BookIndex index) {
    return index == BOOK_INDEX_FULL ? "full index" : index == BOOK_INDEX_COMPACT ? "compact index" : "no index";
}

// The allocations of a load that are refused, as if memory had run out: bit n
// for the n-th. A table asks for its entries first, then for the full index,
// then for the compact one.
u32 refused_allocations = 0;
int allocations = 0;
void* allocate_unless_refused(std::size_t bytes) {
    return (refused_allocations >> ++allocations) & 1 ? nullptr : allocate_table(bytes);
}

// Loads the book of "OwnBookPath" anew.
void time_load() {
    auto t0 = std::chrono::steady_clock::now();
    loaded_book_path.clear();
    allocations = 0;
    load_book();
    std::printf("book load %.3f s (%s)\n", seconds_since(t0), index_name(book_index));
}

}  // namespace

void bench_book_speed(i64 records) {
    char path[] = "/tmp/tarn_bench_book_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::printf("book: cannot make a temporary file\n");
        return;
    }
    close(fd);
    auto t0 = std::chrono::steady_clock::now();
    if (!write_book(path, records)) {
        std::printf("book: cannot write %s\n", path);
        unlink(path);
        return;
    }
    std::printf("book file of %" PRId64 " records written in %.3f s\n", records, seconds_since(t0));
    // The path without a load ("OwnBook" off), so that every load is timed.
    set_option_value(OPTION_OWN_BOOK, "false");
    set_option_value(OPTION_OWN_BOOK_PATH, path);
    set_option_value(OPTION_OWN_BOOK, "true");
    // Each index the book falls back to when memory runs short, the normal one first.
    book_allocate = allocate_unless_refused;
    for (const u32 refused : {0u, 1u << 2, 1u << 2 | 1u << 3}) {
        refused_allocations = refused;
        time_load();
        time_choices("in book", START_FEN);
        time_choices("out of book", OUT_OF_BOOK);
        time_choices("by turns", START_FEN, OUT_OF_BOOK);
    }
    book_allocate = allocate_table;
    unlink(path);
    free_book();
}
