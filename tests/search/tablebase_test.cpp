#include "search/tablebase.h"

#include <gtest/gtest.h>

#include "frontend/options.h"
#include "search/draw_score.h"
#include "search/root_state.h"
#include "search/tablebase_check.h"
#include "tests/eval/eval_support.h"
#include "tests/platform/tb_support.h"

namespace {

class Tablebase : public ::testing::Test {
protected:
    void SetUp() override {
        init_eval_defaults();
        engine_side = NO_ENGINE_SIDE;
        option_table[OPTION_CONTEMPT].current = 0;
        use_folder(generated_tables());
    }
    void TearDown() override {
        option_table[OPTION_NALIMOV_PATH].current_text.clear();
        set_tb_path();
        option_table[OPTION_NALIMOV_CACHE].current = 1;
        set_tb_cache();
        engine_side = NO_ENGINE_SIDE;
        option_table[OPTION_CONTEMPT].current = 0;
    }
    static std::string use_folder(const std::string& folder) {
        option_table[OPTION_NALIMOV_PATH].current_text = folder;
        option_table[OPTION_NALIMOV_CACHE].current = 1;
        return capture_stdout([] {
            set_tb_path();
            EXPECT_EQ(set_tb_cache(), 1);
        });
    }
    // The score of a position, or SCORE_NONE-like -99999 without a hit.
    static i32 probe(const char* fen, i32 ply = 0, int thread = 0) {
        Position p = position_of(fen);
        i32 score = -99999;
        return probe_tb(thread, p, ply, score) ? score : -99999;
    }
};

TEST_F(Tablebase, KnownPositionsAndLongestMates) {
    const struct {
        const char* fen;
        i32 score;
    } cases[] = {
        {"7k/Q7/6K1/8/8/8/8/8 w - - 0 1", 31998},      // Qg7 mates
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -32000},    // mated
        {"7k/8/6Q1/8/8/8/8/K7 b - - 0 1", 0},           // stalemate
        {"8/8/8/8/8/6k1/q7/7K b - - 0 1", 31998},       // black's queen mates: colours exchanged
        {"8/8/8/8/8/6k1/6q1/7K w - - 0 1", -32000},    // white mated by the exchanged table
        {"4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", 0},        // stalemate with a pawn
        {"7k/8/8/8/8/8/7P/7K w - - 0 1", 0},           // rook pawn, king in the corner
    };
    for (const auto& c : cases) EXPECT_EQ(probe(c.fen), c.score) << c.fen;
    // The king on the sixth in front of its pawn wins with either side to move.
    EXPECT_GT(probe("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"), 30000);
    EXPECT_LT(probe("4k3/8/4K3/4P3/8/8/8/8 b - - 0 1"), -30000);

    // The longest mates over every position of the table.
    const struct {
        const char* name;
        i32 moves;
    } longest[] = {{"KQK", 10}, {"KRK", 16}, {"KPK", 28}};
    for (const auto& l : longest) {
        const int id = table_id(l.name);
        i32 most = 0;
        for (u64 i = 0; i < tb_materials[id].size; i++) {
            const i32 v = tbk_read_value(id, WHITE, i);
            if (v > 0 && v != TB_NO_RESULT) most = std::max(most, 32767 - v);
        }
        EXPECT_EQ(most, l.moves) << l.name;
    }
}

// The raw values of a crafted KQRK table map onto scores at ply 7.
TEST_F(Tablebase, RawValuesMapOntoScores) {
    const char* fen = "7k/8/8/8/8/8/8/KQR5 w - - 0 1";
    engine_side = BLACK;
    option_table[OPTION_CONTEMPT].current = 25;
    const Position p = position_of(fen);
    ASSERT_EQ(draw_score(p), 25);
    const struct {
        u8 byte;
        i32 score;
    } cases[] = {{2, 31998 - 7}, {1, -32000 + 7}, {20, 31980 - 7}, {0, 25}, {255, -99999}};
    for (const auto& c : cases) {
        const std::string folder = scratch_folder();
        write_table_file(folder, "KQRK", WHITE, std::vector<u8>(tb_materials[table_id("KQRK")].size, c.byte));
        EXPECT_EQ(use_folder(folder), "");
        EXPECT_EQ(probe(fen, 7), c.score) << int(c.byte);
    }
}

// A KPKP table in which only the capture-en-passant entry of one position
// wins; its twin without the right loses.
TEST_F(Tablebase, EnPassantSquareReachesTheTable) {
    const char* with_ep = "8/8/8/3pP3/8/8/8/K6k w - d6 0 1";
    const char* without = "8/8/8/3pP3/8/8/8/K6k w - - 0 1";
    const int id = table_id("KPKP");
    i32 white[16] = {}, black[16] = {};
    white[0] = sq("e5"), white[15] = sq("a1");
    black[0] = sq("d5"), black[15] = sq("h1");
    std::vector<u8> bytes(tb_materials[id].size, TB_BYTE_DRAW);
    bytes[tbk_index(id, WHITE, white, black, sq("d6"), 0)] = 2;
    bytes[tbk_index(id, WHITE, white, black, 127, 0)] = 1;
    const std::string folder = scratch_folder();
    write_table_file(folder, "KPKP", WHITE, bytes);
    use_folder(folder);
    ASSERT_EQ(position_of(with_ep).ep_square, sq("d6"));
    EXPECT_EQ(probe(with_ep), 31998);
    EXPECT_EQ(probe(without), -32000);
}

TEST_F(Tablebase, OnlyThreadZeroProbesAndOnlyTableMaterial) {
    const char* kqk = "7k/Q7/6K1/8/8/8/8/8 w - - 0 1";
    u64 before = tbk_lookups;
    EXPECT_EQ(probe(kqk, 0, 1), -99999);
    EXPECT_EQ(tbk_lookups, before);
    EXPECT_EQ(probe("7k/8/8/8/8/8/NNNN4/K7 w - - 0 1"), -99999);  // four knights
    EXPECT_EQ(tbk_lookups, before);
    EXPECT_EQ(probe("7k/8/8/8/8/8/PPP5/KQR5 w - - 0 1"), -99999);  // seven pieces
    EXPECT_EQ(probe("7k/8/8/8/8/8/8/K7 w - - 0 1"), -99999);  // bare kings
    EXPECT_GT(probe("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), 30000);
    EXPECT_EQ(probe("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"), -99999);  // may castle
    EXPECT_EQ(probe(kqk), 31998);
}

TEST_F(Tablebase, MissingFolderOrNoTablesMeansNoProbe) {
    for (const char* path : {"/no/such/folder", "", "C:\\EGTB\\"}) {
        EXPECT_EQ(use_folder(path), "") << path;
        EXPECT_EQ(probe("7k/Q7/6K1/8/8/8/8/8 w - - 0 1"), -99999) << path;
    }
}

TEST_F(Tablebase, ACacheChangeKeepsTheRegistrations) {
    option_table[OPTION_NALIMOV_CACHE].current = 3;
    EXPECT_EQ(set_tb_cache(), 1);
    EXPECT_EQ(probe("7k/Q7/6K1/8/8/8/8/8 w - - 0 1"), 31998);
}

// Every legal position of a table agrees with a one-ply look through the
// board's own move generator: the value is the best over the replies.
class TablebaseAgreesWithTheBoard : public Tablebase, public ::testing::WithParamInterface<const char*> {};

TEST_P(TablebaseAgreesWithTheBoard, EveryPositionIsTheBestOfItsReplies) {
    const int id = table_id(GetParam());
    for (int side = 0; side < 2; side++) {
        u64 checked = 0;
        EXPECT_EQ(check_tb_table(id, side, 1, checked), 0u) << GetParam() << " side " << side;
        EXPECT_GT(checked, tb_materials[id].size / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(SmallTables, TablebaseAgreesWithTheBoard, ::testing::Values("KQK", "KRK", "KPK"));

}  // namespace
