#include <gtest/gtest.h>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "tests/eval/eval_support.h"

namespace {

class EndgameTest : public ::testing::Test {
protected:
    void SetUp() override { init_eval_defaults(); }
    void TearDown() override { init_eval_defaults(); }
};

struct DrawCase {
    const char* fen;
    int expected;
};

TEST_F(EndgameTest, InsufficientMaterial) {
    const DrawCase cases[] = {
        {"8/8/5k2/8/3K4/8/8/1B5n w - - 0 1", 1},  // minor against minor, kings in the middle
        {"8/8/8/8/5k1K/8/8/1B5n w - - 0 1", 1},   // the h-file is no edge
        {"8/8/8/8/K4k2/8/8/1B5n w - - 0 1", 0},   // the a-file is
        {"8/8/5k2/8/8/8/8/1B2K2n w - - 0 1", 0},  // so is rank 1
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},    // 500 is not below 400
        {"k7/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 1},  // two knights, kings on the edge
        {"8/8/5k2/8/3K4/8/8/1N4Nn w - - 0 1", 1}, // two knights against a minor in the middle
        {"k7/8/8/8/3K4/8/8/1N4Nn w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        {"k7/8/8/8/8/8/8/4K1B1 w - - 0 1", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(is_insufficient_material(position_of(c.fen)), c.expected) << c.fen;
}

TEST_F(EndgameTest, KingAndPawnAgainstKing) {
    const DrawCase cases[] = {
        {"8/8/8/4k3/4P3/4K3/8/8 b - - 0 1", 1},  // opposition behind the pawn, defender to move
        {"8/8/8/4k3/4P3/4K3/8/8 w - - 0 1", 0},
        {"8/8/8/4k3/4P3/3K4/8/8 w - - 0 1", 1},  // diagonally behind, attacker to move
        {"8/8/8/4k3/4P3/5K2/8/8 w - - 0 1", 1},
        {"8/8/8/4k3/4P3/3K4/8/8 b - - 0 1", 0},
        {"8/8/8/3k4/4P3/3K4/8/8 b - - 0 1", 1},  // both kings on the d-file
        {"8/8/8/5k2/4P3/5K2/8/8 b - - 0 1", 1},  // both on the f-file
        {"8/8/8/5k2/4P3/3K4/8/8 b - - 0 1", 0},  // opposite sides
        {"8/8/4k3/8/4P3/4K3/8/8 w - - 0 1", 1},  // two ranks ahead, attacker to move
        {"8/8/3k4/8/4P3/5K2/8/8 w - - 0 1", 1},
        {"8/8/5k2/8/4P3/3K4/8/8 w - - 0 1", 1},
        {"8/8/4k3/8/4P3/4K3/8/8 b - - 0 1", 0},
        {"8/8/2k5/8/4P3/4K3/8/8 w - - 0 1", 0},  // c6 is two files away
        {"4k3/8/4P3/4K3/8/8/8/8 w - - 0 1", 0},  // the defender on its back rank
        {"8/8/3k4/3p4/3K4/8/8/8 w - - 0 1", 1},  // the black pawn mirrors the rules
        {"8/8/3k4/3p4/3K4/8/8/8 b - - 0 1", 0},
        {"8/8/8/6k1/7P/6K1/8/8 b - - 0 1", 1},   // rook pawns: h4
        {"8/8/8/1k6/P7/1K6/8/8 b - - 0 1", 1},   // and a4
        {"8/8/8/4k3/4P3/4K3/4P3/8 b - - 0 1", 0},  // two pawns
        {"8/8/8/4k3/4P3/4K3/8/4p3 b - - 0 1", 0},  // a pawn each
    };
    for (const auto& c : cases) EXPECT_EQ(is_kpk_draw(position_of(c.fen)), c.expected) << c.fen;
}

TEST_F(EndgameTest, KnownDraw) {
    EXPECT_EQ(is_known_draw(position_of("8/8/8/4k3/4P3/4K3/8/8 b - - 0 1")), 1);
    EXPECT_EQ(is_known_draw(position_of("8/8/8/4k3/4P3/4K3/8/8 w - - 0 1")), 0);
    // A piece with pawns on the board: never known.
    EXPECT_EQ(is_known_draw(position_of("8/8/8/4k3/4P3/4K3/8/7N b - - 0 1")), 0);
    EXPECT_EQ(is_known_draw(position_of("k7/8/8/8/8/8/8/1N2K1N1 w - - 0 1")), 1);
    EXPECT_EQ(is_known_draw(position_of("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")), 0);
}

TEST_F(EndgameTest, DrawishEndings) {
    auto drawish_rook = [](const char* fen) {
        Position p = position_of(fen);
        eval_approx(p);  // fills the passed pawns the test reads
        return is_drawish_rook_ending(p);
    };
    EXPECT_EQ(drawish_rook("4k3/8/8/8/4P3/8/r7/4K2R w - - 0 1"), 1);    // king in front of the pawn
    EXPECT_EQ(drawish_rook("8/8/8/8/3kP3/8/r7/4K2R w - - 0 1"), 0);     // king beside it
    EXPECT_EQ(drawish_rook("r7/8/8/4p3/8/8/8/R3K1k1 w - - 0 1"), 1);    // the black pawn, white king in front
    EXPECT_EQ(drawish_rook("r7/4K3/8/4p3/8/8/R7/6k1 w - - 0 1"), 0);    // white king behind it
    EXPECT_EQ(drawish_rook("r7/6k1/5p2/8/4P1P1/8/8/R3K3 w - - 0 1"), 1);  // two pawns, none passed
    EXPECT_EQ(drawish_rook("k6r/8/8/P3p3/4P3/8/8/4K2R w - - 0 1"), 0);   // a passed pawn
    EXPECT_EQ(drawish_rook("r3k3/8/8/8/4P3/8/8/R3K1N1 w - - 0 1"), 0);   // more than a rook

    EXPECT_EQ(is_kqpkq_drawish(position_of("3k4/8/8/8/3P4/8/q7/3QK3 w - - 0 1")), 1);
    EXPECT_EQ(is_kqpkq_drawish(position_of("4k3/8/8/8/3P4/8/q7/3QK3 w - - 0 1")), 0);
    EXPECT_EQ(is_kqpkq_drawish(position_of("3qk3/8/8/8/3p4/8/8/3K3Q w - - 0 1")), 1);

    // Opposite bishops: only the bishops count when asked for any material.
    Position p = position_of("r2qkb2/8/8/8/8/8/8/R2QKB2 w - - 0 1");
    EXPECT_EQ(has_opposite_bishops(p, 1), 1);
    EXPECT_EQ(has_opposite_bishops(p, 0), 0);
    EXPECT_EQ(has_opposite_bishops(position_of("4kb2/8/8/8/8/8/8/4KB2 w - - 0 1"), 0), 1);
    EXPECT_EQ(has_opposite_bishops(position_of("4k1b1/8/8/8/8/8/8/4KB2 w - - 0 1"), 0), 0);
}

TEST_F(EndgameTest, GeometricRecognizers) {
    EXPECT_EQ(is_rook_pawn_draw_white(position_of("1k6/8/P7/8/8/8/8/4K3 w - - 0 1"), FILE_A), 1);
    EXPECT_EQ(is_rook_pawn_draw_white(position_of("2k5/8/P7/8/8/8/8/4K3 w - - 0 1"), FILE_A), 0);
    EXPECT_EQ(is_rook_pawn_draw_white(position_of("6k1/8/7P/8/8/8/8/4K3 w - - 0 1"), FILE_H), 1);
    EXPECT_EQ(is_rook_pawn_draw_black(position_of("4k3/8/8/8/8/p7/1K6/8 w - - 0 1"), FILE_A), 1);
    EXPECT_EQ(is_rook_pawn_draw_black(position_of("4k3/8/8/8/8/7p/8/6K1 w - - 0 1"), FILE_H), 1);

    EXPECT_EQ(is_wrong_bishop_white(position_of("k7/8/P7/8/8/8/8/2B1K3 w - - 0 1"), FILE_A), 1);  // dark bishop
    EXPECT_EQ(is_wrong_bishop_white(position_of("k7/8/P7/8/8/8/8/3BK3 w - - 0 1"), FILE_A), 0);   // light
    EXPECT_EQ(is_wrong_bishop_white(position_of("7k/8/7P/8/8/8/8/3BK3 w - - 0 1"), FILE_H), 1);
    EXPECT_EQ(is_wrong_bishop_black(position_of("4kb2/8/8/8/8/7p/8/7K w - - 0 1")), 1);   // f8 is dark, h1 light
    EXPECT_EQ(is_wrong_bishop_black(position_of("4k1b1/8/8/8/8/7p/8/7K w - - 0 1")), 0);  // g8 is light
    EXPECT_EQ(is_wrong_bishop_black(position_of("4k1b1/8/8/8/8/p7/8/K7 w - - 0 1")), 1);
    EXPECT_EQ(is_wrong_bishop_black(position_of("4kb2/8/8/8/8/p7/8/K7 w - - 0 1")), 0);

    EXPECT_EQ(is_bishop_blockade_white(position_of("7n/8/4k3/8/4P3/8/8/2B1K3 w - - 0 1")), 1);
    EXPECT_EQ(is_bishop_blockade_white(position_of("7n/8/4k3/8/4P3/8/8/3BK3 w - - 0 1")), 0);
    EXPECT_EQ(is_bishop_blockade_white(position_of("7n/8/3k4/8/4P3/8/8/2B1K3 w - - 0 1")), 0);
    EXPECT_EQ(is_bishop_blockade_black(position_of("2b1k3/8/8/4p3/8/4K3/8/7N w - - 0 1")), 1);
    EXPECT_EQ(is_bishop_blockade_black(position_of("2b1k3/8/8/4p3/8/4K3/8/8 w - - 0 1")), 0);  // no white piece

}

// Rook and rook pawn on the seventh against rook, each case for White and,
// through the colour mirror, the same case for Black.
TEST_F(EndgameTest, RookAndRookPawnAgainstRook) {
    const struct {
        const char* fen;
        int file;
        int expected;
        const char* what;
    } cases[] = {
        {"R7/P5k1/8/8/8/8/r7/4K3 w - - 0 1", FILE_A, 1, "rook in front, king g7, rook on the a-file"},
        {"R7/P6k/8/8/8/8/r7/4K3 w - - 0 1", FILE_A, 1, "king h7"},
        {"R7/P4k2/8/8/8/8/r7/4K3 w - - 0 1", FILE_A, 0, "king f7 is too near"},
        {"R7/P5k1/8/8/8/8/1r6/4K3 w - - 0 1", FILE_A, 0, "the defending rook off the a-file"},
        {"8/P5k1/8/8/8/8/r7/R3K3 w - - 0 1", FILE_A, 0, "own rook behind the pawn"},
        {"kr6/P7/8/8/8/8/8/4K2R w - - 0 1", FILE_A, 1, "king in front, rook on the last rank"},
        {"k7/P7/8/8/8/8/1r6/4K2R w - - 0 1", FILE_A, 0, "king in front, rook off the last rank"},
        {"7R/k6P/8/8/8/8/7r/4K3 w - - 0 1", FILE_H, 1, "h-file: king a7"},
        {"7R/1k5P/8/8/8/8/7r/4K3 w - - 0 1", FILE_H, 1, "h-file: king b7"},
        {"7R/1k5P/8/8/8/8/r7/4K3 w - - 0 1", FILE_H, 0, "h-file: the defending rook on the a-file"},
        {"6rk/7P/8/8/8/8/8/R3K3 w - - 0 1", FILE_H, 1, "h-file: king in front"},
        {"7r/6kP/8/8/8/8/8/R3K3 w - - 0 1", FILE_H, 0, "h-file: king beside the pawn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_krpkr_draw_white(position_of(c.fen), c.file), c.expected) << c.what;
        EXPECT_EQ(is_krpkr_draw_black(position_of(mirror_fen(c.fen).c_str()), c.file), c.expected) << c.what;
    }
}

TEST_F(EndgameTest, BishopAndKnightMate) {
    // The light-square bishop drives the lone king to a8 or h1.
    EXPECT_EQ(eval_kbnk(position_of("8/8/8/8/8/8/2K5/k2B1N2 w - - 0 1")), 5 * 4 - 200);
    EXPECT_EQ(eval_kbnk(position_of("k7/8/2K5/8/8/8/8/3B1N2 w - - 0 1")), 5 * 3);
    EXPECT_EQ(eval_kbnk(position_of("8/8/8/8/8/8/5K2/3B1N1k w - - 0 1")), 5 * 4);
    // Black's pieces: the dark-square bishop has the lone king where it wants it, the light one does not.
    EXPECT_EQ(eval_kbnk(position_of("3b1n2/8/8/8/8/2k5/8/K7 w - - 0 1")), -(5 * 3));
    EXPECT_EQ(eval_kbnk(position_of("4bn2/8/8/8/8/2k5/8/K7 w - - 0 1")), -(5 * 3) + 200);
    EXPECT_EQ(eval_kbnk(position_of("8/8/8/8/8/8/2K5/k1B2N2 w - - 0 1")), 5 * 4);
    EXPECT_EQ(eval_kbnk(position_of("4k3/8/8/8/8/8/8/2B1KN2 w - - 0 1")), -2 * 30);
    EXPECT_EQ(eval_kbnk(position_of("4k1n1/8/8/8/8/8/8/2B1KN2 w - - 0 1")), 0);  // the defender has a piece
    EXPECT_EQ(kbnk_light_pst[sq("a1")], 100);
    EXPECT_EQ(kbnk_light_pst[sq("b8")], 0);
    EXPECT_EQ(kbnk_light_pst[sq("g1")], 0);
    EXPECT_EQ(kbnk_dark_pst[sq("a2")], 0);
    EXPECT_EQ(kbnk_dark_pst[sq("e5")], 85);
    EXPECT_EQ(kbnk_dark_pst[sq("b1")], 0);
}

}  // namespace
