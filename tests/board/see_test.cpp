#include <gtest/gtest.h>

#include "board/see.h"
#include "eval/tables.h"
#include "tests/board/gen_test_support.h"

namespace {

class SeeTest : public ::testing::Test {
protected:
    void SetUp() override { init_generator_tables_once(); }

    static int see(const char* fen, const char* move) {
        Position p = position_from_fen(fen);
        return compute_see(p, mv(move));
    }
};

TEST_F(SeeTest, TableEntries) {
    for (int t = 0; t < 6; t++) {
        for (int j = 0; j < 256; j++) {
            EXPECT_EQ(see_table[t][j][0], 0);
            for (int k = 0; k < 256; k++) {
                ASSERT_LE(see_table[t][j][k], 0);
                ASSERT_GE(see_table[t][j][k], -20000);
            }
        }
    }
    EXPECT_EQ(see_table[KNIGHT][16][64], -325);
    EXPECT_EQ(see_table[PAWN][64][16], -100);
    EXPECT_EQ(see_table[KING][1][64], -20000);
    // A rook on a square the enemy rook covers is lost; with a second own rook
    // behind it the enemy does not take.
    EXPECT_EQ(see_table[ROOK][4][4], -500);
    EXPECT_EQ(see_table[ROOK][8][4], 0);
}

TEST_F(SeeTest, Exchanges) {
    struct Case {
        const char* fen;
        const char* move;
        int want;
    } cases[] = {
        // An undefended victim gives its full value.
        {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", 500},
        // Knight takes a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -225},
        // A pawn steps onto a square an enemy knight attacks.
        {"4k3/5n2/8/8/4P3/8/8/4K3 w - - 0 1", "e4e5", -100},
        // The king steps onto a square a pawn attacks.
        {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1e2", -20000},
        // A rook onto an empty square behind which an own pawn and rook stand on
        // the file: the pawn cannot retake on an occupied square, and blocks the rook.
        {"4k3/8/5n2/8/R7/4P3/8/4R1K1 w - - 0 1", "a4e4", -500},
        // The pawn itself moving keeps its count, and the rook behind it defends.
        {"4k3/8/5n2/8/8/4P3/8/4R1K1 w - - 0 1", "e3e4", 0},
        // En passant counts no captured pawn.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        // Black to move: bishop takes a knight, undefended and then defended by the queen.
        {"4k3/8/8/8/q7/8/2N5/1b2K3 b - - 0 1", "b1c2", 325},
        {"4k3/8/8/8/8/8/2N5/1b1QK3 b - - 0 1", "b1c2", -10},
    };
    for (const Case& c : cases) EXPECT_EQ(see(c.fen, c.move), c.want) << c.fen << " " << c.move;
}

TEST_F(SeeTest, Descriptors) {
    int d[2];
    // A rook battery counts twice for white, a queen behind them for black.
    Position p = position_from_fen("4k3/8/8/4p3/4R3/4R3/7K/4q3 w - - 0 1");
    collect_attackers(p, d, sq("e5"));
    EXPECT_EQ(d[WHITE], 8);
    EXPECT_EQ(d[BLACK], 2);
    // A pawn counted on a diagonal does not hide the bishop behind it.
    p = position_from_fen("4k3/8/8/4p3/3P4/2B5/8/4K3 w - - 0 1");
    collect_attackers(p, d, sq("e5"));
    EXPECT_EQ(d[WHITE], 64 + 16);
    EXPECT_EQ(d[BLACK], 0);
    // Kings and knights.
    p = position_from_fen("8/8/8/3n4/4K3/2n5/8/k7 w - - 0 1");
    collect_attackers(p, d, sq("e3"));
    EXPECT_EQ(d[WHITE], 1);
    EXPECT_EQ(d[BLACK], 16);
    // More attackers than a game can have: the descriptor stops at 255.
    p = position_from_fen("k7/8/3N1N2/2N3N1/4r3/2NP1PN1/3N1N2/4K3 w - - 0 1");
    collect_attackers(p, d, sq("e4"));
    EXPECT_EQ(d[WHITE], 255);
    EXPECT_EQ(compute_see(p, mv("c3e4")), 500);
}

TEST_F(SeeTest, EveryTargetSquareStaysOnTheBoard) {
    // Edge and corner targets with pawns around them on both sides.
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "p1p1p1pk/1P1P1P1P/8/8/8/8/p1p1p1p1/KP1P1P1P w - - 0 1",
        "p1p1p1pk/1P1P1P1P/8/8/8/8/p1p1p1p1/KP1P1P1P b - - 0 1",
    };
    for (const char* fen : fens) {
        Position p = position_from_fen(fen);
        for (int s = 0; s < 64; s++) {
            int d[2];
            collect_attackers(p, d, s);
            EXPECT_GE(d[WHITE], 0);
            EXPECT_LE(d[WHITE], 255);
            EXPECT_GE(d[BLACK], 0);
            EXPECT_LE(d[BLACK], 255);
        }
    }
}

}  // namespace
