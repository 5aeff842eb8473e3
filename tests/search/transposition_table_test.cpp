// The transposition table: probe rules, mate scores, resizing and a table
// that could not be allocated.
#include "search/transposition_table.h"

#include "tests/search/search_support.h"

namespace {

class TranspositionTableTest : public SearchTest {
protected:
    SearchFrame frame{};
    void SetUp() override {
        reset_search("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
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

void* refuse_allocation(std::size_t) { return nullptr; }

TEST_F(TranspositionTableTest, FailedAllocationLeavesNoTable) {
    tt_allocate = refuse_allocation;
    set_option_value(OPTION_HASH, "16");
    tt_allocate = [](std::size_t entries) -> void* { return std::calloc(entries, sizeof(HashEntry)); };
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
