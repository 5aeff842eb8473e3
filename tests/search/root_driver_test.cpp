// The root driver's helpers: move ordering, the killers' shift, the
// repetition test of a root move and the choice of a ponder move.
#include "board/legal.h"
#include "board/make_move.h"
#include "board/see.h"
#include "book/learning.h"
#include "eval/tables.h"
#include "frontend/commands.h"
#include "search/pv_store.h"
#include "search/transposition_table.h"
#include "tests/search/search_support.h"

namespace {

using RootDriverTest = SearchTest;

TEST_F(RootDriverTest, ScoreMovesRewardsGoodCapturesAndRaisesKillers) {
    // The queen can take a knight (free) or a pawn that c7 defends.
    reset_search("4k3/2p5/3p4/8/n7/8/8/3QK1N1 w - - 0 1");
    Position& pos = thread_position(0);
    std::memcpy(&pos, &root_position, sizeof(Position));
    thread_block(0).ply = 0;
    const Move qxa4 = make_move_code(sq("d1"), sq("a4")), qxd6 = make_move_code(sq("d1"), sq("d6")),
               nf3 = make_move_code(sq("g1"), sq("f3")), nh3 = make_move_code(sq("g1"), sq("h3")),
               ne2 = make_move_code(sq("g1"), sq("e2"));
    auto table_terms = [&](Move m) {
        const int t = piece_on(pos, move_from(m));
        return order_pst[t][WHITE][move_to(m)] - order_pst[t][WHITE][move_from(m)] + compute_see(pos, m);
    };
    ASSERT_LT(table_terms(qxd6), -99);
    ASSERT_LT(table_terms(nf3), 79);
    ASSERT_LT(table_terms(nh3), 79);
    thread_block(0).killers[0][0] = nf3;
    thread_block(0).killers[0][1] = nh3;
    MoveEntry list[] = {{qxa4, 0}, {qxd6, 0}, {nf3, 0}, {nh3, 0}, {ne2, 0}};
    score_moves(0, pos, list, 5);
    EXPECT_EQ(list[0].score, table_terms(qxa4) + 100) << "a good capture";
    EXPECT_EQ(list[1].score, table_terms(qxd6)) << "a losing capture";
    EXPECT_EQ(list[2].score, killer_floor) << "killer 1";
    EXPECT_EQ(list[3].score, killer_floor - 1) << "killer 2";
    EXPECT_EQ(list[4].score, table_terms(ne2)) << "no killer";
    // A killer that loses material by exchange is not raised.
    thread_block(0).killers[0][0] = qxd6;
    score_moves(0, pos, list, 2);
    EXPECT_EQ(list[1].score, table_terms(qxd6));
    clear_killers(0);
}

TEST_F(RootDriverTest, ShiftKillersMovesEachPairTwoPliesUp) {
    init_search_engine_once();
    ThreadBlock& block = thread_block(0);
    for (int p = 0; p < MAX_PLY; p++) {
        block.killers[p][0] = static_cast<u16>(p + 1);
        block.killers[p][1] = static_cast<u16>(p + 1001);
    }
    shift_killers();
    for (int p = 0; p < MAX_PLY; p++) {
        const int from = p < MAX_PLY - 2 ? p + 2 : p;
        EXPECT_EQ(block.killers[p][0], from + 1) << p;
        EXPECT_EQ(block.killers[p][1], from + 1001) << p;
    }
    clear_killers(0);
}

TEST_F(RootDriverTest, AllowsRepetitionWhenAReplyRepeatsTheGame) {
    reset_search(START_FEN);
    capture_stdout([] { set_position("position startpos moves g1f3 g8f6"); });
    Position& pos = thread_position(0);
    std::memcpy(&pos, &root_position, sizeof(Position));
    // After Ng1 black's Ng8 brings back the start position.
    EXPECT_EQ(allows_repetition(pos, make_move_code(sq("f3"), sq("g1"))), 1);
    EXPECT_EQ(allows_repetition(pos, make_move_code(sq("e2"), sq("e4"))), 0);
    EXPECT_EQ(allows_repetition(pos, make_move_code(sq("f3"), sq("h4"))), 0);
    EXPECT_EQ(pos.key, root_position.key);
    EXPECT_EQ(std::memcmp(pos.board, root_position.board, sizeof(pos.board)), 0);
}

TEST_F(RootDriverTest, PonderMoveChoice) {
    // After Qa7 black may take the queen, move the rook or the king.
    const char* fen = "r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1";
    const Move qa7 = make_move_code(sq("a1"), sq("a7"));
    const Move rxa7 = make_move_code(sq("a8"), sq("a7")), kf8 = make_move_code(sq("e8"), sq("f8")),
               kd8 = make_move_code(sq("e8"), sq("d8")), ke7 = make_move_code(sq("e8"), sq("e7"));
    enum Source { NOTHING, TABLE, STORE };
    struct Case {
        Source source;
        Move stored;
        Move expected;
    } cases[] = {
        {NOTHING, 0, rxa7},    // the best-ordered reply
        {TABLE, kf8, kf8},     // the table's move
        {TABLE, ke7, rxa7},    // not a legal reply: ignored
        {STORE, kd8, kd8},     // the stored list's marked move
    };
    for (const Case& c : cases) {
        reset_search(fen);
        Position& pos = thread_position(0);
        std::memcpy(&pos, &root_position, sizeof(Position));
        thread_block(0).ply = 0;
        search_state = SEARCH_THINKING;
        if (c.source != NOTHING) {
            UndoBlock saved;
            save_undo(pos, saved);
            int captured;
            make_move(pos, qa7, captured);
            if (c.source == TABLE) {
                SearchFrame f{};
                store_tt(0, pos, f, 0, BOUND_EXACT, c.stored);
            } else {
                MoveEntry list[PV_LIST_SIZE] = {};
                const int n = gen_legal_moves(0, pos, list);
                list[index_of_move(list, n, c.stored)].score = SCORE_ILLEGAL;
                ASSERT_TRUE(store_pv_list(0, 0, list));
                pv_store_counts[0] = static_cast<u8>(n);
            }
            unmake_move(pos, qa7, captured, saved);
        }
        search_state = SEARCH_IDLE;
        EXPECT_EQ(move_text(choose_ponder_move(qa7)), move_text(c.expected)) << c.source;
        EXPECT_EQ(pos.key, root_position.key);
    }
    // No move, a move that is not legal here, and a move with one reply.
    EXPECT_EQ(choose_ponder_move(0), 0);
    EXPECT_EQ(choose_ponder_move(make_move_code(sq("e1"), sq("e3"))), 0);
    reset_search("7k/8/7P/8/8/8/8/R6K w - - 0 1");
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    EXPECT_EQ(move_text(choose_ponder_move(make_move_code(sq("a1"), sq("a8")))), "h8h7");
}

// The learning table keeps what a root search found: nothing when no root move
// got a score of its own (a stop before the first move's answer, where the
// first legal move stands in with 0, or a move played without a search).
TEST_F(RootDriverTest, ALearnedScoreIsOneTheSearchFound) {
    struct Case {
        const char* what;
        const char* fen;
        std::function<void()> go;
        bool learned;
    } cases[] = {
        {"stopped at the root", START_FEN, [] { search_nodes(1); }, false},
        {"stopped in the first move's answer", START_FEN, [] { search_nodes(2); }, false},
        {"one iteration", START_FEN, [] { search_to_depth(1); }, true},
        {"a stop in the second iteration", START_FEN, [] { search_nodes(60); }, true},
        {"the only move, on the clock", "k7/8/8/8/8/8/1r6/K7 w - - 0 1",
         [] {
             engine_side = WHITE;
             capture_stdout([] {
                 go_flags = GO_CLOCK;
                 go_waits_for_stop = 0;
                 clock_time[WHITE] = clock_time[BLACK] = 60000;
                 search_state = SEARCH_THINKING;
                 start_search();
             });
             engine_side = NO_ENGINE_SIDE;
         },
         false},
    };
    for (const Case& c : cases) {
        reset_search(c.fen);
        std::memset(learn_table, 0, sizeof learn_table);
        c.go();
        int found = 0;
        for (const LearnEntry& e : learn_table)
            if (e.key != 0) {
                found++;
                EXPECT_EQ(e.key, root_position.key) << c.what;
                EXPECT_EQ(e.score, best_score) << c.what;
                EXPECT_GE(e.depth, ONE_PLY) << c.what;
            }
        EXPECT_EQ(found, c.learned ? 1 : 0) << c.what;
    }
    // The quick move would otherwise wait for a "ponderhit" of a later test.
    std::memset(learn_table, 0, sizeof learn_table);
    clock_time[WHITE] = clock_time[BLACK] = 0;
    go_flags = 0;
    quick_move = 0;
}

}  // namespace
