// Principal-variation and zero-window node rules, the draw score, and whole
// searches whose answers are known.
#include "board/legal.h"
#include "book/learning.h"
#include "board/zobrist.h"
#include "frontend/commands.h"
#include "search/draw_score.h"
#include "search/node_steps.h"
#include "search/pv_store.h"
#include "search/search.h"
#include "search/transposition_table.h"
#include "tests/search/search_support.h"

namespace {

using SearchNodesTest = SearchNodeTest;

TEST_F(SearchNodesTest, DrawScoreWithContempt) {
    init_search_engine_once();
    const char* rich = "r3k3/8/8/8/8/8/8/R2QK3 w - - 0 1";  // white has 1475 of pieces
    const char* poor = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";    // 500
    struct Case {
        const char* fen;
        i32 side;
        i32 expected;
    } cases[] = {{rich, WHITE, -10}, {rich, BLACK, 10}, {rich, NO_ENGINE_SIDE, 0}, {poor, WHITE, 0}, {poor, BLACK, 0}};
    for (const Case& c : cases) {
        capture_stdout([&] { parse_fen(c.fen); });
        engine_side = c.side;
        EXPECT_EQ(draw_score(root_position), c.expected) << c.fen << " side " << c.side;
    }
    engine_side = NO_ENGINE_SIDE;
}

TEST_F(SearchNodesTest, ZeroWindowMateDistance) {
    node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, FRAME_ZW_ENTER, 0, 31995, 3 * ONE_PLY);
    EXPECT_EQ(search(0), 31994);
    node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, FRAME_ZW_ENTER, 0, -31995, 3 * ONE_PLY);
    EXPECT_EQ(search(0), -31995);
}

TEST_F(SearchNodesTest, NullMovePreconditions) {
    SearchFrame& f = node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, FRAME_ZW_ENTER, 0, 1, 3 * ONE_PLY);
    EXPECT_TRUE(may_try_null_move(block(), f));
    f.depth = 511;
    EXPECT_FALSE(may_try_null_move(block(), f));
    f.depth = 3 * ONE_PLY;
    block().frames[1].state = FRAME_ZW_NULL_DONE;
    EXPECT_FALSE(may_try_null_move(block(), f)) << "right after a null move";
    block().frames[1].state = FRAME_EXIT;
    f.in_check = 1;
    EXPECT_FALSE(may_try_null_move(block(), f));
    f.in_check = 0;
    f.beta = -30000;
    EXPECT_FALSE(may_try_null_move(block(), f));
    f.beta = 1;
    SearchFrame& g = node_at("4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 2, FRAME_ZW_ENTER, 0, 1, 3 * ONE_PLY);
    EXPECT_FALSE(may_try_null_move(block(), g)) << "pawns only";
}

TEST_F(SearchNodesTest, LateMoveReductions) {
    init_search_engine_once();
    SearchFrame f{};
    f.pick_stage = PICK_REST;
    f.move_index = 4;
    f.depth = 1280;
    struct Case {
        bool quiet, checking, passer, in_check;
        i32 ext;
    } cases[] = {{true, false, false, false, -256}, {false, false, false, false, 0}, {true, true, false, false, 0},
                 {true, false, true, false, 0},      {true, false, false, true, 0}};
    for (const Case& c : cases) {
        f.in_check = c.in_check;
        f.reductions = 0;
        EXPECT_EQ(late_move_reduction(f, c.quiet, c.checking, c.passer), c.ext);
    }
    f.in_check = 0;
    f.move_index = 3;
    EXPECT_EQ(late_move_reduction(f, true, false, false), 0) << "too early in the list";
    f.move_index = 4;
    f.depth = 1279;
    EXPECT_EQ(late_move_reduction(f, true, false, false), 0) << "too shallow";
    // A factor of 0 leaves only the static term.
    f.depth = 1280;
    set_option_value(OPTION_LMR_EXTEND_FACT, "0");
    EXPECT_EQ(late_move_reduction(f, true, false, false), -256);
    set_option_value(OPTION_LMR_EXTEND_FACT, "1024");
}

TEST_F(SearchNodesTest, PassScheduleAndMultiPvRanking) {
    EXPECT_EQ(first_pass_depth(1100), 588);
    EXPECT_EQ(first_pass_depth(1536), 512);
    MoveEntry list[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    const i32 scores[4] = {50, 20, 35, 10};
    i32 alpha = -32030;
    std::vector<std::pair<int, int>> reported;
    for (int i = 0; i < 4; i++) {
        list[i].score = static_cast<i16>(scores[i]);
        if (scores[i] <= alpha) continue;
        int first, last;
        rank_multipv_line(list, i, scores[i], 3, first, last);
        reported.push_back({first, last});
        if (i >= 2) alpha = list[2].score;
    }
    EXPECT_EQ(list[0].score, 50);
    EXPECT_EQ(list[1].score, 35);
    EXPECT_EQ(list[2].score, 20);
    EXPECT_EQ(list[2].move, 2);
    EXPECT_EQ(alpha, 20);
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 3}}));
}

TEST_F(SearchNodesTest, RootNeverTakesADrawOrBoundThatADeeperNodeTakes) {
    // The root repeats an earlier position: it is searched all the same.
    reset_search(START_FEN);
    capture_stdout([] { set_position("position startpos moves g1f3 g8f6 f3g1 f6g8"); });
    search_to_depth(3);
    EXPECT_NE(best_move, 0);
    // The same position one ply down is a draw at once.
    SearchFrame& f = node_at(START_FEN, 1, FRAME_PV_ENTER, -100, 100, 3 * ONE_PLY);
    (void)f;
    capture_stdout([] { set_position("position startpos moves g1f3 g8f6 f3g1 f6g8"); });
    std::memcpy(&pos(), &root_position, sizeof(Position));
    EXPECT_EQ(search(0), 0);
}

TEST_F(SearchNodesTest, KnownResults) {
    struct Case {
        const char* fen;
        int depth;
        const char* best;  // empty: any move
        i32 low, high;     // the score range
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, "d1d8", 31990, 31999},  // mate in one
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 4, "", 31990, 31999},             // mate in two
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, "", 0, 0},                     // stalemate: no move
        {"rnb1kbnr/pppp1ppp/8/4p3/7q/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", 4, "f3h4", 500, 2000},
    };
    for (const Case& c : cases) {
        reset_search(c.fen);
        search_to_depth(c.depth);
        if (*c.best) {
            EXPECT_EQ(move_text(best_move), c.best) << c.fen;
        }
        EXPECT_GE(best_score, c.low) << c.fen;
        EXPECT_LE(best_score, c.high) << c.fen;
    }
}

TEST_F(SearchNodesTest, RootHitWithoutAMoveIsSearched) {
    reset_search("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    std::memcpy(&pos(), &root_position, sizeof(Position));
    SearchFrame f{};
    f.depth = 20 * ONE_PLY;
    search_state = SEARCH_THINKING;
    store_tt(0, pos(), f, 5000, BOUND_LOWER, 0);
    store_tt(0, pos(), f, -5000, BOUND_UPPER, 0);
    search_to_depth(4);
    EXPECT_EQ(pos().key, root_position.key);
    EXPECT_EQ(std::memcmp(pos().board, root_position.board, sizeof(pos().board)), 0);
    MoveEntry legal[MAX_MOVES];
    const int n = gen_legal_moves(0, root_position, legal);
    bool found = false;
    for (int i = 0; i < n; i++) found |= legal[i].move == best_move;
    EXPECT_TRUE(found);
}

TEST_F(SearchNodesTest, RestrictedRootDoesNotOutliveItsSearch) {
    reset_search(START_FEN);
    root_restrict_list[0] = MoveEntry{make_move_code(sq("e2"), sq("e4")), 0};
    root_restrict_list[1] = MoveEntry{make_move_code(sq("d2"), sq("d4")), 0};
    root_restrict_count = 2;
    search_to_depth(4);
    const std::string first = move_text(best_move);
    EXPECT_TRUE(first == "e2e4" || first == "d2d4") << first;
    EXPECT_EQ(root_restrict_count, -1);
    // The table alone would answer the root; the PV store is what is tested.
    clear_tt();
    search_to_depth(4);
    std::memcpy(&pos(), &root_position, sizeof(Position));
    MoveEntry stored[PV_LIST_SIZE];
    const int slot = lookup_pv_list(0, stored);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(pv_store_counts[slot], 20) << "every root move was searched";
}

}  // namespace

namespace {

TEST_F(SearchNodesTest, RootInCheckExtendsOncePerSearch) {
    // White is in check with a few replies: the root's extension is given once.
    reset_search("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");
    search_to_depth(6);
    const i32 depth = thread_block(0).frames[0].depth;
    EXPECT_GE(depth, 7 * ONE_PLY);
    EXPECT_LE(depth, 7 * ONE_PLY + 448);
}

}  // namespace

namespace {

TEST_F(SearchNodesTest, LearnedPositionAtPlyOneWinsOverTheTable) {
    SearchFrame& f = node_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 1, FRAME_PV_ENTER,
                             -1000, 1000, 2 * ONE_PLY);
    SearchFrame deep{};
    deep.depth = 20 * ONE_PLY;
    store_tt(0, pos(), deep, -777, BOUND_EXACT, 0);
    std::memset(learn_table, 0, sizeof(learn_table));
    store_learning(pos().key, 10 * ONE_PLY, 123);
    (void)f;
    EXPECT_EQ(search(0), 123);
    // A learned mate, stored at an older root, is one ply further from this one.
    node_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 1, FRAME_PV_ENTER, -32000, 32000,
            2 * ONE_PLY);
    std::memset(learn_table, 0, sizeof(learn_table));
    store_learning(pos().key, 10 * ONE_PLY, 31990);
    EXPECT_EQ(search(0), 31989);
    std::memset(learn_table, 0, sizeof(learn_table));
}

}  // namespace
