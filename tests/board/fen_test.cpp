/*
 * Tests parse_fen's two kinds of failure on root_position: a field it cannot use either drops the
 * whole text, prints a message, returns false and loads the start position, or is repaired to a
 * default with a message while reading goes on and the call returns true. Each case compares the
 * exact text captured from stdout, and the repaired cases also check that the hash and pawn keys
 * match a fresh computation and that the key history holds only the new position. The last tests
 * cover en passant keys, material no game can reach, and format_move's text and returned end
 * pointer.
 */
#include <gtest/gtest.h>

#include "board/make_move.h"
#include "tests/test_support.h"

namespace {

class FenTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_tables_once();
        parse_fen(START_FEN);
        start = root_position;
    }
    // The start position as parsed in SetUp, the reference every fallback case is compared
    // against.
    Position start;
};

// Exact lines parse_fen prints; the first three and IN_CHECK go with a fallback to the start
// position, the other three with a repair of one field.
const char* const FALLBACK_FEW = "info string Invalid Fen: To few Elements - Loading Startposition instead ...\n";
const char* const BOARD_BAD = "info string Invalid Fen: Board corrupted - Loading Startposition instead ...\n";
const char* const SIDE_BAD = "info string Invalid Fen: Side To Move corrupted - Loading Startposition instead ...\n";
const char* const CASTLE_BAD = "info string Invalid Fen: Castling Rights corrupted - Ignore Castling Flags\n";
const char* const EP_BAD = "info string Invalid Fen: En Passant Square corrupted - Ignore EP-Square\n";
const char* const FIFTY_BAD = "info string Invalid Fen: 50-move counter corrupted - Assume ply = 0\n";
const char* const IN_CHECK = "info string Invalid Fen: Side Not To Move in Check - Loading Startposition instead ...\n";

// Compares board, key, side and castling only; the en passant square and fifty counter are not
// part of the check.
bool same_placement(const Position& a, const Position& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.key == b.key && a.side == b.side &&
           a.castling == b.castling;
}

TEST_F(FenTest, FallbacksToTheStartPosition) {
    struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"", FALLBACK_FEW},
        {"   ", FALLBACK_FEW},
        {"8/8/8/8/8/8/8/8 w - - 0 1", BOARD_BAD},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BOARD_BAD},     // seven squares
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BOARD_BAD},   // nine squares
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", BOARD_BAD},             // seven ranks
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BOARD_BAD},  // nine ranks
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNx w KQkq - 0 1", BOARD_BAD},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BOARD_BAD},
        {"rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BOARD_BAD},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRK w KQkq - 0 1", BOARD_BAD},  // piece on a ninth file
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1", BOARD_BAD},   // no white king
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", SIDE_BAD},
        {"4k3/8/8/8/8/8/8/4R2K w - - 0 1", IN_CHECK},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1", BOARD_BAD},
    };
    // own starts true so only a real false return passes; the key history must be back to one
    // entry even after a failed parse.
    for (const auto& c : cases) {
        bool own = true;
        std::string out = capture_stdout([&] { own = parse_fen(c.text); });
        EXPECT_EQ(out, c.message) << c.text;
        EXPECT_FALSE(own) << c.text;
        EXPECT_TRUE(same_placement(root_position, start)) << c.text;
        EXPECT_EQ(root_position.key_history_count, 1);
    }
}

TEST_F(FenTest, RepairsKeepReading) {
    struct {
        const char* text;
        std::string message;
        // Four-flag castling mask, 15 with every right; with the h1 rook missing one flag is
        // dropped, leaving 14.
        int castling;
        // The en passant square is kept only when a pawn of the side to move can take on it: with
        // a black pawn on d4, e3 stays as 2 * 8 + 3; without one it silently becomes NO_SQUARE.
        int ep_square;
        // Counts 0 to 100 are kept; 101, negative and overflowing counts print FIFTY_BAD and
        // become 0.
        int fifty;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
         "info string Invalid Fen: To few Elements - Assume no Castling-Right, no EP-Square and ply = 0\n", 0, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
         "info string Invalid Fen: To few Elements - Assume no EP-Square and ply = 0\n", 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "info string Invalid Fen: To few Elements - Assume ply = 0\n", 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7",
         "info string Invalid Fen: To few Elements - Ignore last Element\n", 15, NO_SQUARE, 7},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", CASTLE_BAD, 14, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", EP_BAD, 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1", EP_BAD, 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6xx 0 1", EP_BAD, 15, NO_SQUARE, 0},
        // the target square holds a piece
        {"4k3/8/4n3/4p3/8/8/8/4K3 w - e6 0 1", EP_BAD, 0, NO_SQUARE, 0},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "", 0, NO_SQUARE, 0},  // valid but no black pawn attacks it
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "", 0, 2 * 8 + 3, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100 1", "", 15, NO_SQUARE, 100},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 101 1", FIFTY_BAD, 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", FIFTY_BAD, 15, NO_SQUARE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999999999999999 1", FIFTY_BAD, 15,
         NO_SQUARE, 0},
    };
    for (const auto& c : cases) {
        // own starts false so only a true return passes.
        bool own = false;
        std::string out = capture_stdout([&] { own = parse_fen(c.text); });
        EXPECT_EQ(out, c.message) << c.text;
        EXPECT_TRUE(own) << c.text;
        EXPECT_EQ(root_position.castling, c.castling) << c.text;
        EXPECT_EQ(root_position.ep_square, c.ep_square) << c.text;
        EXPECT_EQ(root_position.fifty, c.fifty) << c.text;
        EXPECT_EQ(root_position.key, compute_key(root_position)) << c.text;
        EXPECT_EQ(root_position.pawn_key, compute_pawn_key(root_position)) << c.text;
        EXPECT_EQ(root_position.key_history_count, 1);
        // The single history entry is the key with side XORed in, not the bare key.
        EXPECT_EQ(root_position.key_history[0], root_position.key ^ root_position.side);
    }
}

TEST_F(FenTest, MissingFieldsEqualDashes) {
    // A text that stops after the side to move must hash exactly like one with explicit dashes and
    // zero counters, even with kings and rooks on their castling squares.
    capture_stdout([] { parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w"); });
    u64 bare = root_position.key;
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_EQ(root_position.key, bare);
}

TEST_F(FenTest, EnPassantFieldMatchesTheDoubleStep) {
    parse_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    Position p = root_position;
    int captured;
    // Making the double step beside the d4 pawn must give the same key as parsing the FEN with e3
    // set, so both paths hash the en passant square the same way.
    make_move(p, make_move_code(sq("e2"), sq("e4")), captured);
    parse_fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(root_position.ep_square, sq("e3"));
    EXPECT_EQ(root_position.key, p.key);
}

TEST_F(FenTest, PawnsOnTheLastRankAreAccepted) {
    // No message: a pawn on the first or last rank is not treated as a bad board.
    std::string out = capture_stdout([] { parse_fen("P3k3/8/8/8/8/8/8/4K2p w - - 0 1"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(root_position.pieces[WHITE][PAWN], square_bit[sq("a8")]);
}

// Each side: at most 16 men and 8 pawns, and no more pieces beyond the
// starting set than pawns it has lost.
TEST_F(FenTest, MaterialNoGameReachesIsABadBoard) {
    struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", true},   // 16 men
        {"4k3/8/8/8/8/P7/PPPPPPPP/RNBQKBNR w - - 0 1", false},  // a ninth pawn
        {"4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1", false},  // a third knight
        {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/PPPPPPP1/3QK2Q w - - 0 1", true},  // a second queen, a pawn gone
        {"4k3/8/8/8/8/8/PPPPPPPP/3QK2Q w - - 0 1", false},
        {"4k3/8/8/8/8/8/1PPPPPPP/RR2K2R w - - 0 1", true},
        {"4k3/8/8/8/8/P7/1PPPPPPP/RR2K2R w - - 0 1", false},
        {"4k3/8/8/8/8/8/PPPPPP2/1N1QKNNQ w - - 0 1", true},  // two beyond the set, two pawns gone
        {"4k3/8/8/8/8/8/PPPPPPP1/1N1QKNNQ w - - 0 1", false},
        {"4k3/8/8/8/8/8/2PPPPPP/BB2K1BB w - - 0 1", true},
        {"4k3/8/8/8/8/8/2PPPPPP/BBB1K1BB w - - 0 1", false},
        // Black: 16 men with four beyond the set, one of each kind.
        {"qqrrrbbb/nnnkpppp/8/8/8/8/8/4K3 w - - 0 1", true},
        {"qqrrrbbb/nnnkpppp/p7/8/8/8/8/4K3 w - - 0 1", false},
        {"qq2k3/ppppppp1/8/8/8/8/8/4K3 w - - 0 1", true},
        {"qq2k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", false},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/4K3 b - - 0 1", true},
        {"rnbqkbnr/pppppppp/p7/8/8/8/8/4K3 b - - 0 1", false},
        // 263 legal moves, more than a list holds.
        {"QQQQQQrk/Q4Qpp/Q5QQ/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1", false},
    };
    // own starts opposite to the expected result so only the right return passes; a rejected
    // material count falls back like any other bad board.
    for (const auto& c : cases) {
        bool own = !c.accepted;
        std::string out = capture_stdout([&] { own = parse_fen(c.text); });
        EXPECT_EQ(own, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(out, "") << c.text;
        } else {
            EXPECT_EQ(out, BOARD_BAD) << c.text;
            EXPECT_TRUE(same_placement(root_position, start)) << c.text;
        }
    }
}

TEST_F(FenTest, FormatMove) {
    // Room for five move characters and a terminator; format_move returns a pointer just past the
    // last character it wrote.
    char buf[8];
    // The null move prints as four zeros.
    EXPECT_EQ(format_move(NULL_MOVE, buf), buf + 4);
    EXPECT_STREQ(buf, "0000");
    EXPECT_EQ(format_move(make_move_code(sq("e2"), sq("e4")), buf), buf + 4);
    EXPECT_STREQ(buf, "e2e4");
    // A promotion adds a fifth, lower-case piece letter.
    EXPECT_EQ(format_move(make_move_code(sq("e7"), sq("e8"), KNIGHT), buf), buf + 5);
    EXPECT_STREQ(buf, "e7e8n");
    format_move(make_move_code(sq("a7"), sq("a8"), QUEEN), buf);
    EXPECT_STREQ(buf, "a7a8q");
    // Castling moves print as the king's from and to squares.
    format_move(MOVE_E1G1, buf);
    EXPECT_STREQ(buf, "e1g1");
    format_move(MOVE_E8C8, buf);
    EXPECT_STREQ(buf, "e8c8");
    // Promotion fields 5 to 7 have no letter and must not index past the table.
    EXPECT_EQ(format_move(make_move_code(sq("a7"), sq("a8"), 7), buf), buf + 4);
}

}  // namespace
