// Searches with tablebases: the tables decide the score and the line.
#include "search/result_lines.h"
#include "search/tablebase.h"
#include "tests/platform/tb_support.h"
#include "tests/search/search_support.h"

namespace {

class TablebaseSearchTest : public SearchTest {
protected:
    void SetUp() override {
        init_search_engine_once();
        use_tables(generated_tables());
    }
    void TearDown() override {
        capture_stdout([] { tbk_init(""); });
        SearchTest::TearDown();
        set_option_value(OPTION_FULL_PV, "false");
    }
};

TEST_F(TablebaseSearchTest, RookEndingScoresAsMateAtLowDepth) {
    // A rook against a bare king is a mate in 16 at most: far beyond depth 3.
    reset_search("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    search_to_depth(3);
    EXPECT_GT(best_score, 30000) << best_score;
    EXPECT_LT(best_score, 32000);
    // Without tables the same depth sees no mate.
    capture_stdout([] { tbk_init(""); });
    reset_search("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    search_to_depth(3);
    EXPECT_LT(best_score, 30000);
}

TEST_F(TablebaseSearchTest, PrincipalVariationFollowsTheTables) {
    set_option_value(OPTION_FULL_PV, "true");
    // A rook ending with a long mate: the line runs on to the mate itself.
    reset_search("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    thread_block(0).ply = 0;
    static PvLine line;
    line.count = 0;
    build_pv(0, line, 0);
    ASSERT_GE(line.count, 3);
    EXPECT_EQ(line.count % 2, 1) << "white moves last";
    // The line is a mate: the position at its end has no legal move.
    Position p = root_position;
    for (int i = 0; i < line.count; i++) {
        int captured;
        make_move(p, line.moves[i], captured);
    }
    MoveEntry replies[MAX_MOVES];
    EXPECT_EQ(gen_legal_moves(0, p, replies), 0);
}

}  // namespace
