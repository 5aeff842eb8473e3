// Principal-variation and zero-window node rules, the draw score, and whole
// searches whose answers are known.
#include "board/legal.h"
#include "board/make_move.h"
#include "board/move_check.h"
#include "board/movegen.h"
#include "book/learning.h"
#include "board/zobrist.h"
#include "frontend/commands.h"
#include "search/draw_score.h"
#include "board/history.h"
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
    // Either bound ends the node before it searches a move.
    node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, FRAME_ZW_ENTER, 0, 31995, 3 * ONE_PLY);
    EXPECT_EQ(run(), 31994);
    EXPECT_EQ(node_count, 1u);
    node_at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 5, FRAME_ZW_ENTER, 0, -31995, 3 * ONE_PLY);
    EXPECT_EQ(run(), -31995);
    EXPECT_EQ(node_count, 1u);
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
    node_at(START_FEN, 1, FRAME_PV_ENTER, -100, 100, 3 * ONE_PLY);
    search_state = SEARCH_IDLE;
    capture_stdout([] { set_position("position startpos moves g1f3 g8f6 f3g1 f6g8"); });
    search_state = SEARCH_THINKING;
    std::memcpy(&pos(), &root_position, sizeof(Position));
    node_count = 0;
    EXPECT_EQ(search(0), 0);
    EXPECT_EQ(node_count, 1u);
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
    node_count = 0;
    EXPECT_EQ(search(0), 123);
    EXPECT_EQ(node_count, 1u);
    std::memset(learn_table, 0, sizeof(learn_table));
}

// A learned mate is what the older root's best move gave at least, one ply
// further from this root: it ends the node only when it reaches beta, for
// either side's mate.
TEST_F(SearchNodesTest, LearnedMateAtPlyOneIsALowerBound) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    struct Case {
        i32 learned, alpha, beta;
        bool ends;  // with the learned score made one ply nearer
    } cases[] = {
        {31990, -32000, 32000, false}, {31990, 31000, 31990, false}, {31990, 31000, 31989, true},
        {31990, -32000, 31000, true},  {-31990, -32000, 32000, false}, {-31990, -32000, -31989, true},
    };
    for (const Case& c : cases) {
        node_at(fen, 1, FRAME_PV_ENTER, c.alpha, c.beta, 2 * ONE_PLY);
        std::memset(learn_table, 0, sizeof(learn_table));
        store_learning(pos().key, 10 * ONE_PLY, c.learned);
        node_count = 0;
        const i32 s = search(0);
        const i32 nearer = c.learned > 0 ? c.learned - 1 : c.learned + 1;
        if (c.ends) {
            EXPECT_EQ(s, nearer) << c.learned << " beta " << c.beta;
            EXPECT_EQ(node_count, 1u) << c.learned << " beta " << c.beta;
        } else {
            EXPECT_GT(node_count, 1u) << c.learned << " beta " << c.beta << ": the node is searched";
            EXPECT_LT(std::abs(s), 30000) << c.learned << " beta " << c.beta;
        }
    }
    std::memset(learn_table, 0, sizeof(learn_table));
}

}  // namespace

namespace {

class SearchNodeRulesTest : public SearchNodeTest {
protected:
    // The position of fen after moves, with its game history, at a node.
    SearchFrame& node_after(const char* fen, const char* moves, int ply, i32 state, i32 alpha, i32 beta, i32 depth) {
        SearchFrame& f = node_at(fen, ply, state, alpha, beta, depth);
        char line[256];
        std::snprintf(line, sizeof line, "position fen %s moves %s", fen, moves);
        // Read while idle: during a search the line would end it instead.
        search_state = SEARCH_IDLE;
        capture_stdout([&] { set_position(line); });
        search_state = SEARCH_THINKING;
        std::memcpy(&pos(), &root_position, sizeof(Position));
        return f;
    }
    // Stores an entry for the position after move m, as its own node would.
    void store_child(Move m, i32 score, Bound bound, i32 depth) {
        UndoBlock saved;
        save_undo(pos(), saved);
        int captured;
        make_move(pos(), m, captured);
        SearchFrame child{};
        child.depth = depth;
        store_tt(0, pos(), child, score, bound, 0);
        unmake_move(pos(), m, captured, saved);
    }
    HashEntry entry_here() { return load_tt_entry(hash_table[pos().key & hash_mask]); }
};

TEST_F(SearchNodeRulesTest, RepeatedPositionInTheTreeIsADraw) {
    // White is a queen up, and the knights' moves bring the position back.
    const char* fen = "6nk/8/8/8/8/8/8/1Q4NK w - - 0 1";
    const char* moves = "g1f3 g8f6 f3g1 f6g8";
    struct Case {
        i32 state, alpha, beta, engine;
        i32 expected;
    } cases[] = {
        {FRAME_PV_ENTER, -100, 100, NO_ENGINE_SIDE, 0}, {FRAME_ZW_ENTER, 0, 1, NO_ENGINE_SIDE, 0},
        {FRAME_QS_ENTER, -100, 100, NO_ENGINE_SIDE, 0}, {FRAME_ZW_ENTER, -11, -10, WHITE, -10},
        {FRAME_QS_ENTER, -100, 100, BLACK, 10},
    };
    for (const Case& c : cases) {
        node_after(fen, moves, 2, c.state, c.alpha, c.beta, 2 * ONE_PLY);
        engine_side = c.engine;
        EXPECT_EQ(run(), c.expected) << c.state << " engine " << c.engine;
        EXPECT_EQ(node_count, 1u) << c.state;
    }
    engine_side = NO_ENGINE_SIDE;
}

TEST_F(SearchNodeRulesTest, MateDistanceBoundsOfPvAndQuiescenceNodes) {
    const char* fen = "4k3/4p3/8/8/8/8/4P3/R3K3 w - - 0 1";
    struct Case {
        i32 state, alpha, beta, expected;
    } cases[] = {
        {FRAME_PV_ENTER, 31995, 32000, 31995},   {FRAME_QS_ENTER, 31995, 32000, 31995},
        {FRAME_PV_ENTER, -32000, -31996, -31995}, {FRAME_QS_ENTER, -32000, -31996, -31995},
    };
    for (const Case& c : cases) {
        node_at(fen, 5, c.state, c.alpha, c.beta, 2 * ONE_PLY);
        EXPECT_EQ(run(), c.expected) << c.state << " " << c.alpha << " " << c.beta;
    }
}

TEST_F(SearchNodeRulesTest, ReducedMoveThatFailsHighIsSearchedAgainAtFullDepth) {
    // Qd3 hangs the queen to the rook. The node resumes as its reduced child
    // returned a score of 0 (beta): reduced, the move is searched again and
    // fails low; unreduced, the cutoff stands.
    const char* fen = "4k3/8/8/3r4/8/8/8/3QK3 w - - 0 1";
    const Move qd3 = make_move_code(sq("d1"), sq("d3"));
    for (const i32 ext : {-256, 0}) {
        SearchFrame& f = node_at(fen, 1, FRAME_ZW_MOVE_DONE, 0, 0, 2 * ONE_PLY);
        open_frame(block(), f);
        f.moves[0] = MoveEntry{qd3, -SCORE_MATE};
        f.move_count = f.pick_end = 1;
        f.move_index = 0;
        f.pick_stage = PICK_REST;
        f.move = qd3;
        f.ext = ext;
        make_move(pos(), qd3, f.captured);
        block().ply = 1;
        const i32 s = search(0);
        if (ext < 0) {
            EXPECT_LT(s, -500);
            EXPECT_EQ(block().frames[1].best_move, 0);
        } else {
            EXPECT_EQ(s, 0);
            EXPECT_EQ(block().frames[1].best_move, qd3);
        }
    }
}

TEST_F(SearchNodeRulesTest, EnhancedTranspositionCutoff) {
    const char* fen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
    const Move ra8 = make_move_code(sq("a1"), sq("a8"));
    struct Case {
        i32 score;
        Bound bound;
        i32 stored_depth;  // plies
        i32 stored_engine, probe_engine;
        i32 beta;
        i32 expected;  // SCORE_NONE: no cutoff
    } cases[] = {
        {-50, BOUND_EXACT, 5, NO_ENGINE_SIDE, NO_ENGINE_SIDE, 50, 50},
        {-50, BOUND_EXACT, 5, NO_ENGINE_SIDE, NO_ENGINE_SIDE, 51, SCORE_NONE},
        {-50, BOUND_UPPER, 5, NO_ENGINE_SIDE, NO_ENGINE_SIDE, 50, 50},
        {-50, BOUND_LOWER, 5, NO_ENGINE_SIDE, NO_ENGINE_SIDE, 50, SCORE_NONE},
        {-50, BOUND_EXACT, 4, NO_ENGINE_SIDE, NO_ENGINE_SIDE, 50, SCORE_NONE},  // shallower than 5 plies
        {-50, BOUND_EXACT, 5, NO_ENGINE_SIDE, WHITE, 50, SCORE_NONE},           // another contempt side
    };
    for (const Case& c : cases) {
        SearchFrame& f = node_at(fen, 1, FRAME_ZW_ENTER, 0, c.beta, 6 * ONE_PLY);
        open_frame(block(), f);
        f.move_count = 255;
        engine_side = c.stored_engine;
        store_child(ra8, c.score, c.bound, c.stored_depth * ONE_PLY);
        engine_side = c.probe_engine;
        Move found = 0;
        EXPECT_EQ(probe_etc(0, pos(), f, c.beta, found), c.expected) << c.bound << " " << c.beta;
        if (c.expected != SCORE_NONE) {
            EXPECT_EQ(found, ra8);
        }
        EXPECT_EQ(f.depth, 6 * ONE_PLY);
        MoveEntry list[MAX_MOVES];
        EXPECT_EQ(f.move_count, gen_moves(pos(), list));
    }
    engine_side = NO_ENGINE_SIDE;

    // A mate that the child stored counts from the child, one ply below this
    // node: mated 3 plies after it (ply 5 from the root) is mate at ply 5 here.
    {
        SearchFrame& f = node_at(fen, 1, FRAME_ZW_ENTER, 0, 31000, 6 * ONE_PLY);
        open_frame(block(), f);
        f.move_count = 255;
        block().ply = 2;  // where the child's own node stores it
        store_child(ra8, 5 - SCORE_MATE, BOUND_EXACT, 5 * ONE_PLY);
        block().ply = 1;
        Move found = 0;
        EXPECT_EQ(probe_etc(0, pos(), f, 31000, found), SCORE_MATE - 5);
    }

    // A move that repeats a position: with contempt 10 and the engine playing
    // black, the repetition is worth +10 to white to move there, so -10 here.
    const char* rich = "6nk/8/8/8/8/8/8/1Q4NK w - - 0 1";
    for (const auto& [beta, expected] : {std::pair{-10, -10}, {-9, SCORE_NONE}}) {
        SearchFrame& f = node_after(rich, "g1f3 g8f6 f3g1", 3, FRAME_ZW_ENTER, 0, beta, 6 * ONE_PLY);
        open_frame(block(), f);
        f.move_count = 255;
        engine_side = BLACK;
        Move found = 0;
        EXPECT_EQ(probe_etc(0, pos(), f, beta, found), expected) << beta;
        if (expected != SCORE_NONE) {
            EXPECT_EQ(move_text(found), "f6g8");
        }
    }
    engine_side = NO_ENGINE_SIDE;

    // A zero-window node of 6 plies with a hash move takes the cutoff and
    // stores it as a lower bound; one of less than 6 plies does not look.
    for (const i32 depth : {6 * ONE_PLY, 6 * ONE_PLY - 1}) {
        node_at(fen, 1, FRAME_ZW_ENTER, 0, 50, depth);
        SearchFrame shallow{};
        store_tt(0, pos(), shallow, 0, BOUND_EXACT, ra8);
        store_child(ra8, -50, BOUND_EXACT, 5 * ONE_PLY);
        const i32 s = run();
        if (depth == 6 * ONE_PLY) {
            EXPECT_EQ(s, 50);
            EXPECT_EQ(node_count, 1u);
            EXPECT_EQ(entry_here().bound, BOUND_LOWER);
            EXPECT_EQ(entry_here().score, 50);
            EXPECT_EQ(entry_here().move, ra8);
        } else {
            EXPECT_GT(node_count, 1u);
        }
    }
    // A PV node looks without a hash move and at any depth.
    node_at(fen, 1, FRAME_PV_ENTER, -100, 50, 2 * ONE_PLY);
    store_child(ra8, -50, BOUND_EXACT, ONE_PLY);
    EXPECT_EQ(run(), 50);
    EXPECT_EQ(node_count, 1u);
    EXPECT_EQ(entry_here().bound, BOUND_LOWER);
}

// A root that the table answers shows a result line only for an exact score:
// a bound still answers the iteration (a fail high is searched again), but
// the line would claim the bound as the score.
// A node limit that falls inside a principal-variation node, after a move
// raised alpha, leaves a lower bound of that move for the node at most: the
// moves not yet searched could still do better. At every stopping point, at
// ply 1 and at the root (with "MultiPV" 1 and 3), no exact entry is left; the
// node that runs to its end stores its score as exact.
TEST_F(SearchNodeRulesTest, ANodeThatALimitStopsLeavesNoExactScore) {
    const char* fen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
    struct Case {
        int ply;
        const char* multipv;
    } cases[] = {{1, "1"}, {0, "1"}, {0, "3"}};
    for (const Case& c : cases) {
        set_option_value(OPTION_MULTIPV, c.multipv);
        node_at(fen, c.ply, FRAME_PV_ENTER, -32000, 32000, 2 * ONE_PLY);
        const u64 key = pos().key;
        const i32 side = pos().side;
        auto entry = [&](HashEntry& e) {
            e = load_tt_entry(hash_table[key & hash_mask]);
            return tt_entry_matches(e, key, side);
        };
        capture_stdout([&] { run(); });
        const u64 whole = node_count;
        HashEntry e;
        ASSERT_TRUE(entry(e)) << c.ply << " " << c.multipv;
        EXPECT_EQ(e.bound, BOUND_EXACT) << c.ply << " " << c.multipv << ": the node's end";
        int lower = 0;
        for (u64 limit = 2; limit < whole; limit++) {
            node_at(fen, c.ply, FRAME_PV_ENTER, -32000, 32000, 2 * ONE_PLY);
            go_flags = GO_NODES;
            limit_nodes = static_cast<i32>(limit);
            capture_stdout([&] { run(); });
            ASSERT_EQ(node_count, limit) << "the limit stopped the node";
            if (!entry(e)) continue;
            EXPECT_NE(e.bound, BOUND_EXACT) << c.ply << " " << c.multipv << " stopped at " << limit;
            lower += e.bound == BOUND_LOWER;
        }
        EXPECT_GT(lower, 0) << c.ply << " " << c.multipv << ": a move raised alpha before some stop";
    }
    set_option_value(OPTION_MULTIPV, "1");
}

// At the MultiPV root a later line's move is searched in a window of 30 around
// its list score l. A score on the window's edge is where the child failed,
// a bound and not the move's score: the move is searched again with the full
// window, as it is outside the window; strictly inside, the score stands.
// The node resumes as its child returned 0.
TEST_F(SearchNodeRulesTest, MultiPvLineOnItsWindowsEdgeIsSearchedAgain) {
    const char* fen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
    const Move first = make_move_code(sq("a1"), sq("a7")), second = make_move_code(sq("e2"), sq("e4"));
    set_option_value(OPTION_MULTIPV, "2");
    struct Case {
        i16 list_score;
        bool again;
    } cases[] = {{30, true}, {-30, true}, {29, false}, {-29, false}, {31, true}, {-31, true}};
    for (const Case& c : cases) {
        SearchFrame& f = node_at(fen, 0, FRAME_PV_MULTIPV_DONE, -1000, 1000, 2 * ONE_PLY);
        open_frame(block(), f);
        f.moves[0] = MoveEntry{first, 50};
        f.moves[1] = MoveEntry{second, c.list_score};
        f.move_count = 2;
        f.move_index = 1;
        f.full_depth = f.depth;
        f.pass_alpha = f.alpha;
        f.best = 50;
        f.best_move = first;
        f.move = second;
        make_move(pos(), second, f.captured);
        capture_stdout([&] { run(); });
        EXPECT_EQ(node_count > 0, c.again) << "list score " << c.list_score;
    }
    set_option_value(OPTION_MULTIPV, "1");
}

TEST_F(SearchNodeRulesTest, RootHitShowsOnlyAnExactScore) {
    const char* fen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";
    const Move ra8 = make_move_code(sq("a1"), sq("a8"));
    struct Case {
        const char* what;
        Bound bound;
        bool at_root;  // else stored by the child, found by the enhanced cutoff
        bool line;
    } cases[] = {
        {"exact", BOUND_EXACT, true, true},
        {"lower bound", BOUND_LOWER, true, false},
        {"enhanced cutoff", BOUND_EXACT, false, false},
    };
    for (const Case& c : cases) {
        node_at(fen, 0, FRAME_PV_ENTER, -100, 100, 4 * ONE_PLY);
        SearchFrame deep{};
        deep.depth = 10 * ONE_PLY;
        if (c.at_root)
            store_tt(0, pos(), deep, 500, c.bound, ra8);
        else
            store_child(ra8, -500, c.bound, 10 * ONE_PLY);
        i32 s = 0;
        const std::string out = capture_stdout([&] {
            s = run();
            flush_output(true);
        });
        EXPECT_EQ(s, 500) << c.what;
        EXPECT_EQ(node_count, 1u) << c.what;
        EXPECT_EQ(best_move, ra8) << c.what;
        EXPECT_EQ(best_score, 500) << c.what;
        EXPECT_EQ(out.find("score cp 500 ") != std::string::npos, c.line) << c.what << ": " << out;
    }
}

// The game: a search of one position, then of a position two plies
// later. What the first search stored must not make the second claim a mate
// shorter than the real one (here g2e4 a4a5 c2b1, mate in 2), nor a mate that
// a later line takes back.
TEST_F(SearchNodeRulesTest, AnEarlierSearchOfTheGameGivesNoFalseMate) {
    const char* fen = "3k4/8/4p3/4Pp2/PpN5/1P6/K5b1/3q4 b - - 3 50";
    std::memset(learn_table, 0, sizeof(learn_table));
    reset_search(fen);
    engine_side = BLACK;
    search_nodes(100000);
    capture_stdout([&] { set_position((std::string("position fen ") + fen + " moves d1c2 c4b2").c_str()); });
    const std::string out = search_nodes(100000);
    engine_side = NO_ENGINE_SIDE;
    std::memset(learn_table, 0, sizeof(learn_table));
    bool mate_seen = false;
    int lines = 0;
    for (const std::string& line : lines_of(out)) {
        const std::size_t at = line.find(" score ");
        if (line.rfind("info multipv", 0) != 0 || at == std::string::npos) continue;
        lines++;
        int n = 0;
        if (std::sscanf(line.c_str() + at, " score mate %d", &n) == 1) {
            EXPECT_GE(n, 2) << out;
            mate_seen = true;
        } else {
            EXPECT_FALSE(mate_seen) << "a mate taken back:\n" << out;
        }
    }
    EXPECT_GT(lines, 3) << out;
    EXPECT_EQ(best_score, SCORE_MATE - 3) << out;
}

TEST_F(SearchNodeRulesTest, NullMoveFailHighStoresBetaAndReturnsItsScore) {
    node_at("4k3/8/8/8/8/8/P7/Q3K3 w - - 0 1", 1, FRAME_ZW_ENTER, 0, 1, 2 * ONE_PLY);
    const i32 s = run();
    EXPECT_GT(s, 500);
    EXPECT_EQ(node_count, 2u) << "the node and its null move's quiescence child";
    EXPECT_EQ(entry_here().bound, BOUND_LOWER);
    EXPECT_EQ(entry_here().score, 1);
}

TEST_F(SearchNodeRulesTest, CheckExtensionByTheNumberOfReplies) {
    // One evasion (the queen is covered) and two.
    const char* one = "4k3/8/8/8/8/4p3/3q4/4K3 w - - 0 1";
    const char* two = "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1";
    struct Case {
        const char* fen;
        i32 state;
        i32 gained;
    } cases[] = {{one, FRAME_ZW_ENTER, 448}, {two, FRAME_ZW_ENTER, 384}, {two, FRAME_PV_ENTER, 384}};
    for (const Case& c : cases) {
        node_at(c.fen, 1, c.state, -1, 0, 2 * ONE_PLY);
        run();
        EXPECT_EQ(block().frames[1].depth - 2 * ONE_PLY, c.gained) << c.fen << " " << c.state;
        EXPECT_EQ(block().frames[1].ext_sum, c.gained) << c.fen << " " << c.state;
    }
}

TEST_F(SearchNodeRulesTest, PassedPawnsOfAZeroWindowNode) {
    // Knights on both sides keep the positions out of the pawn-ending draws.
    struct Case {
        const char* fen;
        const char* white;  // the passers, "" for none
        const char* black;
    } cases[] = {
        {"1n2k3/8/3p4/4P3/8/8/8/1N2K3 w - - 0 1", "e5", ""},  // d6 attacks e5, no square ahead
        {"1n2k3/3p4/8/4P3/8/8/8/1N2K3 w - - 0 1", "", ""},    // d7 attacks e6
        {"1n2k3/4p3/8/4P3/8/8/8/1N2K3 w - - 0 1", "", ""},    // e7 stands ahead
        {"1n2k3/8/8/4P3/3p4/8/8/1N2K3 w - - 0 1", "e5", "d4"},
        {"1n2k3/7p/8/P7/8/8/8/1N2K3 w - - 0 1", "a5", ""},    // the h-file is no neighbour
        {"1n2k3/8/8/8/4p3/3P4/8/1N2K3 w - - 0 1", "", "e4"},  // d3 attacks e4 only
        {"1n2k3/8/8/8/4p3/8/3P4/1N2K3 w - - 0 1", "", ""},    // d2 attacks e3
        {"1n2k3/8/8/8/4P3/8/8/1N2K3 w - - 0 1", "", ""},      // rank 4 is too far back
    };
    auto squares = [](const char* name) { return *name ? u64(1) << sq(name) : u64(0); };
    for (const Case& c : cases) {
        node_at(c.fen, 1, FRAME_ZW_ENTER, 999, 1000, ONE_PLY);
        run();
        EXPECT_EQ(block().frames[1].passers[WHITE], squares(c.white)) << c.fen;
        EXPECT_EQ(block().frames[1].passers[BLACK], squares(c.black)) << c.fen;
    }
}

TEST_F(SearchNodeRulesTest, FutilityPrunesQuietMovesButNotAPasser) {
    // White, a rook down, is futile at 2 plies with beta 0. After the pawn
    // capture, the king moves are skipped unsearched, while the e5 pawn, whose
    // neighbour d6 attacks no square ahead of it, is pushed and searched
    // (thread 0 marks every searched quiet move in the history table).
    node_at("r3k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 1, FRAME_ZW_ENTER, -1, 0, 2 * ONE_PLY);
    EXPECT_LT(run(), 0);
    EXPECT_EQ(block().frames[1].futile, 1);
    EXPECT_EQ(history_table[sq("e5") * 64 + sq("e6")], 29) << "the passer's push was searched";
    EXPECT_EQ(history_table[sq("e1") * 64 + sq("d2")], 30) << "the king move was skipped";
    // A quiet move that gives check is searched too.
    node_at("4k3/8/q2p4/4P3/8/8/8/4K2R w - - 0 1", 1, FRAME_ZW_ENTER, -1, 0, 2 * ONE_PLY);
    EXPECT_LT(run(), 0);
    EXPECT_EQ(history_table[sq("h1") * 64 + sq("h8")], 29) << "the check was searched";
    EXPECT_EQ(history_table[sq("h1") * 64 + sq("h2")], 30) << "the rook move was skipped";
    init_history_table();
}

TEST_F(SearchNodeRulesTest, PasserMoveIsNotReduced) {
    // At 5 plies the push comes last among the quiet moves (its history is
    // lowest), far enough for a reduction; as a passer's move it keeps its
    // depth, which its child's table entry shows.
    node_at("r3k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 1, FRAME_ZW_ENTER, -1, 0, 5 * ONE_PLY);
    history_table[sq("e5") * 64 + sq("e6")] = -100;
    EXPECT_LT(run(), 0);
    int captured;
    make_move(pos(), make_move_code(sq("e5"), sq("e6")), captured);
    EXPECT_EQ(entry_here().depth, 4);
    init_history_table();
}

TEST_F(SearchNodeRulesTest, PvHashMoveMissingFromTheListCountsAsTheFirstEntry) {
    // The pinned knight's move is pseudo-legal but not legal: no list holds
    // it. The node searches as if its first generated move were the hash
    // move, in one pass, and keeps every generated move.
    const char* fen = "4r1k1/8/8/8/8/8/4N3/R3K3 w - - 0 1";
    const Move pinned = make_move_code(sq("e2"), sq("c3"));
    node_at(fen, 1, FRAME_PV_ENTER, -1000, 1000, 4 * ONE_PLY);
    MoveEntry legal[MAX_MOVES];
    const int n = gen_legal_moves(0, pos(), legal);
    ASSERT_EQ(is_pseudo_legal(pos(), pinned), 1);
    ASSERT_LT(index_of_move(legal, n, pinned), 0);
    u64 nodes[2];
    i32 scores[2];
    const Move hash_moves[2] = {pinned, legal[0].move};
    for (int i = 0; i < 2; i++) {
        node_at(fen, 1, FRAME_PV_ENTER, -1000, 1000, 4 * ONE_PLY);
        SearchFrame shallow{};
        store_tt(0, pos(), shallow, 0, BOUND_EXACT, hash_moves[i]);
        scores[i] = run();
        nodes[i] = node_count;
        const SearchFrame& f = block().frames[1];
        EXPECT_EQ(f.move_count, n);
        EXPECT_LT(index_of_move(f.moves, f.move_count, pinned), 0);
        for (int k = 0; k < n; k++) EXPECT_GE(index_of_move(f.moves, f.move_count, legal[k].move), 0);
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(scores[0], scores[1]);
}

}  // namespace
