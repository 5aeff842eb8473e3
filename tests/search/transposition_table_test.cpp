// The transposition table: probe rules, mate scores, resizing, clearing and a
// table that could not be allocated.
#include "search/transposition_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/page_warmer.h"
#include "search/hash.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"
#include "tests/search/search_support.h"

namespace {

class TranspositionTableTest : public SearchTest {
protected:
    SearchFrame frame{};
    void SetUp() override {
        reset_search("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        // The resizes below start from the 8 MB table; a front-end test leaves
        // the default of 128.
        set_option_value(OPTION_HASH, "8");
        search_state = SEARCH_THINKING;
        thread_block(0).ply = 0;
    }
    Position& pos() { return thread_position(0); }
    void store(int depth, i32 score, Bound bound, Move move) {
        frame.depth = depth * ONE_PLY;
        store_tt(0, pos(), frame, score, bound, move);
    }
    i32 probe(int depth, i32 alpha, i32 beta, Move& move) {
        frame.depth = depth * ONE_PLY;
        return probe_tt(0, pos(), frame, alpha, beta, move);
    }
};

TEST_F(TranspositionTableTest, ProbeRules) {
    std::memcpy(&pos(), &root_position, sizeof(Position));
    const Move m = make_move_code(3, 11);
    struct Case {
        const char* what;
        int stored_depth, probe_depth;
        i32 score;
        Bound bound;
        i32 alpha, beta;
        i32 expected;
    } cases[] = {
        {"too shallow", 4, 5, 50, BOUND_EXACT, -100, 100, SCORE_NONE},
        {"lower bound above beta", 5, 5, 120, BOUND_LOWER, 99, 100, 120},
        {"lower bound below beta", 5, 5, 120, BOUND_LOWER, 149, 150, SCORE_NONE},
        {"upper bound below alpha", 5, 5, -40, BOUND_UPPER, -30, 10, -40},
        {"upper bound above alpha", 5, 5, -40, BOUND_UPPER, -50, 10, SCORE_NONE},
        {"exact", 6, 5, 7, BOUND_EXACT, 100, 200, 7},
    };
    for (const Case& c : cases) {
        clear_hash();
        store(c.stored_depth, c.score, c.bound, m);
        Move got = 0;
        EXPECT_EQ(probe(c.probe_depth, c.alpha, c.beta, got), c.expected) << c.what;
        EXPECT_EQ(got, m) << c.what << ": the move comes back on every match";
    }
}

TEST_F(TranspositionTableTest, EntriesThatNeverAnswerWithAScore) {
    std::memcpy(&pos(), &root_position, sizeof(Position));
    // Fifty 80: the store keeps only the move, as an upper bound of 32767.
    pos().fifty = 80;
    store(3, 55, BOUND_EXACT, 5);
    const HashEntry& e = hash_table[pos().key & hash_mask];
    EXPECT_EQ(e.score, SCORE_ILLEGAL);
    EXPECT_EQ(e.bound, BOUND_UPPER);
    Move got = 0;
    EXPECT_EQ(probe(3, -100, 100, got), SCORE_NONE);
    EXPECT_EQ(got, 5);
    pos().fifty = 0;

    // Stored while the engine played white: no score for an analysis search.
    engine_side = WHITE;
    store(3, 55, BOUND_EXACT, 5);
    engine_side = NO_ENGINE_SIDE;
    EXPECT_EQ(probe(3, -100, 100, got), SCORE_NONE);

    // The colour mirror shares the slot but not the check word.
    store(3, 55, BOUND_EXACT, 5);
    pos().side ^= 1;
    got = 0;
    EXPECT_EQ(probe(3, -100, 100, got), SCORE_NONE);
    EXPECT_EQ(got, 0);
    pos().side ^= 1;

    // Nothing is stored once the search is stopping.
    clear_hash();
    search_state = SEARCH_IDLE;
    store(3, 55, BOUND_EXACT, 5);
    EXPECT_EQ(hash_used, 0u);
}

TEST_F(TranspositionTableTest, MateScoresAreStoredRelativeToTheNode) {
    std::memcpy(&pos(), &root_position, sizeof(Position));
    thread_block(0).ply = 3;
    store(2, 31990, BOUND_EXACT, 0);
    EXPECT_EQ(hash_table[pos().key & hash_mask].score, 31993);
    thread_block(0).ply = 5;
    Move got;
    EXPECT_EQ(probe(2, -100, 100, got), 31988);
    thread_block(0).ply = 0;
}

TEST_F(TranspositionTableTest, ResizeKeepsWhatFits) {
    // Keys spread over the whole table.
    const u64 keys[] = {0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL, 0x00000000001FFFFFULL, 0x7FFF00000FF31234ULL};
    auto fill = [&] {
        for (u64 key : keys) {
            pos().key = key;
            store(4, 10, BOUND_EXACT, 7);
        }
    };
    auto found = [&](u64 key) {
        pos().key = key;
        Move got = 0;
        return probe(4, -100, 100, got) == 10;
    };
    set_option_value(OPTION_HASH, "2");
    clear_hash();
    fill();
    set_option_value(OPTION_HASH, "4");
    for (u64 key : keys) EXPECT_TRUE(found(key)) << std::hex << key;

    fill();
    set_option_value(OPTION_HASH, "2");
    for (u64 key : keys) EXPECT_EQ(found(key), (key & (4 * 65536 - 1)) < 2 * 65536) << std::hex << key;
    set_option_value(OPTION_HASH, "8");
}

// After a resize the fill counts the entries that the new table holds, so it
// never passes the table's size: a full 2 MB table shrunk to 1 MB is full,
// and grown again half full.
TEST_F(TranspositionTableTest, ResizeCountsWhatTheNewTableHolds) {
    set_option_value(OPTION_HASH, "2");
    clear_hash();
    for (u64 slot = 0; slot < hash_entries; slot++) {
        pos().key = slot << 32 | slot;  // no check word comes out 0
        store(4, 10, BOUND_EXACT, 7);
    }
    ASSERT_EQ(hash_used, hash_entries);
    struct {
        const char* hash;
        u64 used;
    } steps[] = {{"1", 65536}, {"2", 65536}, {"3", 65536}};
    for (const auto& step : steps) {
        set_option_value(OPTION_HASH, step.hash);
        EXPECT_EQ(hash_used, step.used) << step.hash;
        u64 held = 0;
        for (u64 i = 0; i < hash_entries; i++) held += hash_table[i].check != 0;
        EXPECT_EQ(hash_used, held) << step.hash;
    }
    clear_hash();
    set_option_value(OPTION_HASH, "8");
}

// Every way of emptying the tables empties them after each round of stores,
// not only after the first.
TEST_F(TranspositionTableTest, WrittenTablesComeBackEmptyFromEveryClear) {
    std::memcpy(&pos(), &root_position, sizeof(Position));
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    set_hash_size();
    const u64 pawn_key = 0x9e3779b97f4a7c15ULL;
    MoveEntry list[PV_LIST_SIZE] = {};
    list[0].move = make_move_code(sq("e2"), sq("e4"));
    const struct {
        const char* what;
        void (*empty)();
        bool tt_kept;  // a resize keeps the main table's entries
    } ways[] = {
        {"Clear Hash", [] { set_option_value(OPTION_CLEAR_HASH, ""); }, false},
        {"Clear Hash again", [] { set_option_value(OPTION_CLEAR_HASH, ""); }, false},
        {"Hash change", [] { set_option_value(OPTION_HASH, option_value(OPTION_HASH) == 8 ? "4" : "8"); }, true},
        {"Clear Hash after the change", [] { set_option_value(OPTION_CLEAR_HASH, ""); }, false},
    };
    for (const auto& way : ways) {
        store(4, 33, BOUND_EXACT, 9);
        store_pawn_hash(pawn_key, 5, 6);
        ASSERT_TRUE(store_pv_list(0, 0, list));
        Move got = 0;
        ASSERT_EQ(probe(4, -100, 100, got), 33) << way.what;
        way.empty();
        got = 0;
        EXPECT_EQ(probe(4, -100, 100, got), way.tt_kept ? 33 : SCORE_NONE) << way.what;
        EXPECT_EQ(got, way.tt_kept ? 9 : 0) << way.what;
        i32 mg = 0, eg = 0;
        EXPECT_FALSE(probe_pawn_hash(pawn_key, mg, eg)) << way.what;
        EXPECT_EQ(pv_store_used, 0) << way.what;
        EXPECT_EQ(pv_store_keys[0], 0u) << way.what;
        EXPECT_EQ(pv_store_lists[0][0].move, 0) << way.what;
    }
    set_option_value(OPTION_HASH, "8");
}

// Start-up allocates the table at its default size and then presses "Clear
// Hash": a table nothing has written stays untouched by both, its pages
// faulted in only by the warming beside them.
TEST_F(TranspositionTableTest, StartUpLeavesTheFreshTableUntouched) {
    page_warming_enabled = false;
    set_option_value(OPTION_HASH, "128");
    clear_hash();
    page_warming_enabled = true;
    EXPECT_EQ(hash_dirty, 0);
    EXPECT_EQ(pawn_hash_dirty, 0);
    EXPECT_EQ(pv_store_dirty, 0);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(hash_table) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(hash_table + hash_entries);
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
    std::size_t faulted = 0;
    for (unsigned char r : resident) faulted += r & 1;
    EXPECT_LT(faulted, resident.size() / 100) << "of " << resident.size() << " pages";
    set_option_value(OPTION_HASH, "8");
}

void* refuse_allocation(std::size_t) { return nullptr; }

TEST_F(TranspositionTableTest, FailedAllocationLeavesNoTable) {
    tt_allocate = refuse_allocation;
    set_option_value(OPTION_HASH, "16");
    tt_allocate = allocate_tt_entries;
    EXPECT_EQ(hash_table, nullptr);
    EXPECT_EQ(hash_entries, 0u);
    EXPECT_EQ(hash_mask, 0u);
    std::memcpy(&pos(), &root_position, sizeof(Position));
    store(3, 10, BOUND_EXACT, 7);
    Move got = 0;
    EXPECT_EQ(probe(3, -100, 100, got), SCORE_NONE);
    EXPECT_EQ(got, 0);
    // A search runs on without it.
    search_to_depth(3);
    EXPECT_NE(best_move, 0);
    set_option_value(OPTION_HASH, "8");
    EXPECT_EQ(hash_entries, 8u * 65536);
}

}  // namespace
