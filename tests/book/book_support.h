// Helpers for the book tests: a clean book, PV store and option table, a fixed
// random source, hand-made entries and book files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "book/book_choice.h"
#include "book/book_file.h"
#include "platform/huge_pages.h"
#include "search/pv_store.h"
#include "search/search_init.h"
#include "search/thread_block.h"
#include "tests/frontend/front_support.h"

// The random numbers the book draws, in order; 0 once they run out.
inline std::vector<int> fixed_randoms;
inline std::size_t randoms_drawn = 0;
inline int next_fixed_random() { return randoms_drawn < fixed_randoms.size() ? fixed_randoms[randoms_drawn++] : (randoms_drawn++, 0); }

inline void use_randoms(std::vector<int> values) {
    fixed_randoms = std::move(values);
    randoms_drawn = 0;
    book_random = next_fixed_random;
}

// The book table's allocations in the order they are asked for: false
// refuses one, as if memory had run out; the last value holds for all later
// ones. A table asks for its entries, then the full index, then the compact one.
inline std::vector<bool> allowed_allocations;
inline std::size_t allocations_asked = 0;
inline void* scripted_allocate(std::size_t bytes) {
    const std::size_t n = allocations_asked++;
    const bool allowed = n < allowed_allocations.size() ? allowed_allocations[n] : allowed_allocations.back();
    return allowed ? allocate_table(bytes) : nullptr;
}
inline void script_allocations(std::vector<bool> allowed) {
    allowed_allocations = std::move(allowed);
    allocations_asked = 0;
    book_allocate = scripted_allocate;
}

// The scripts that leave a table of one kind of index (the allocations after
// the first table succeed).
struct IndexCase {
    BookIndex index;
    std::vector<bool> allocations;
};
inline const IndexCase INDEX_CASES[] = {
    {BOOK_INDEX_FULL, {true}},
    {BOOK_INDEX_COMPACT, {true, false, true}},
    {BOOK_INDEX_NONE, {true, false, false, true}},
};

inline void reset_book() {
    free_book();
    book_allocate = allocate_table;
    loaded_book_path.clear();
    book_random = std::rand;
    fixed_randoms.clear();
    randoms_drawn = 0;
}

inline void set_thread_position(const char* fen) { parse_fen_into(thread_position(0), fen); }

// Options at their defaults, an empty book and an empty PV store, thread 0 in
// the start position.
class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_front_end();
        allocate_main_thread_block();
        pv_store_bytes = PV_STORE_DEFAULT_BYTES;
        alloc_pv_store();
        reset_book();
        set_thread_position(START_FEN);
    }
    void TearDown() override {
        reset_book();
        free_pv_store();
        reset_front_end();
        reset_book();
    }
};

// Coordinate text to a move code (no validation: tests write valid text).
inline Move move_of(const char* text) {
    const int promotion = text[4] == 'q' ? 1 : text[4] == 'r' ? 2 : text[4] == 'b' ? 3 : text[4] == 'n' ? 4 : 0;
    return make_move_code(sq(text), sq(text + 2), promotion);
}

inline void play(Position& pos, const char* text) {
    int captured;
    make_move(pos, move_of(text), captured);
}

inline u64 key_of(const Position& pos, const char* move) {
    u64 key = 0;
    EXPECT_TRUE(book_key(pos, move_of(move), key)) << move;
    return key;
}

struct TestEntry {
    const char* move;  // in thread 0's position
    i16 score;
    u8 flags;
    u8 weight;
};

// A book of exactly these entries, keyed in thread 0's position.
inline void set_book(const std::vector<TestEntry>& entries) {
    ASSERT_TRUE(start_book_table(static_cast<i32>(entries.size())));
    for (const TestEntry& e : entries)
        append_book_entry(BookEntry{key_of(thread_position(0), e.move), e.score, e.flags, e.weight});
}

// The legal moves of thread 0's position, in a full-size list.
struct MoveList {
    MoveEntry moves[MAX_MOVES] = {};
    i32 count = 0;
    MoveList() { count = gen_legal_moves(0, thread_position(0), moves); }
    explicit MoveList(const std::vector<const char*>& texts) {
        for (const char* t : texts) moves[count++] = MoveEntry{move_of(t), 0};
    }
    std::string text() const {
        std::string out;
        for (int i = 0; i < count; i++) {
            char buf[8];
            format_move(moves[i].move, buf);
            if (i) out += ' ';
            out += buf;
        }
        return out;
    }
};

// The book's choice for these moves of thread 0's position, in the order of
// stored when one is given; choice_kept is what the choice leaves the caller.
inline i32 choice_kept = 0;
inline Move choose_from(MoveEntry* moves, i32& count, int verbose, const MoveEntry* stored = nullptr,
                        i32 stored_count = 0) {
    return choose_book_move(thread_position(0), moves, count, stored, stored_count, verbose, choice_kept);
}

// 12-byte little-endian book records.
inline std::string book_record(u64 key, i16 score, u8 flags, u8 weight) {
    std::string r;
    for (int i = 0; i < 8; i++) r += static_cast<char>((key >> (8 * i)) & 0xFF);
    r += static_cast<char>(static_cast<u16>(score) & 0xFF);
    r += static_cast<char>(static_cast<u16>(score) >> 8);
    r += static_cast<char>(flags);
    r += static_cast<char>(weight);
    return r;
}

// Sets "OwnBookPath" the way a "setoption" line does; returns what was printed.
inline std::string set_book_path(const std::string& path) {
    return capture_stdout([&] { set_option_value(OPTION_OWN_BOOK_PATH, path.c_str()); });
}
