#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "frontend/san_moves.h"
#include "tests/frontend/exact_text.h"

namespace {

// The moves read as coordinate text separated by blanks, or "-1".
std::string read_moves(const char* fen, const std::string& text) {
    capture_stdout([fen] { parse_fen(fen); });
    Move moves[MAX_MOVES + 1];
    moves[MAX_MOVES] = 0xABCD;  // a write past the array shows here
    const int n = parse_san_moves(text.c_str(), moves);
    EXPECT_EQ(moves[MAX_MOVES], 0xABCD) << text;
    if (n < 0) return "-1";
    std::string out;
    for (int i = 0; i < n; i++) {
        char buf[6];
        format_move(moves[i], buf);
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const START_BLACK = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
// Knights on d2 and g1 both reach f3.
const char* const TWO_KNIGHTS = "4k3/8/8/8/8/8/3N4/2K3N1 w - - 0 1";
// The same with the d2 knight pinned to c1 by the bishop on f4.
const char* const ONE_PINNED = "4k3/8/8/8/5b2/8/3N4/2K3N1 w - - 0 1";
// Bishops on h2 and d6 both take f4; the one on d6 is pinned by that very bishop.
const char* const PINNER_TAKEN = "1K5k/8/3B4/8/5b2/8/7B/8 w - - 0 1";
const char* const CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
const char* const PROMOTION = "3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char* const KNIGHT_B6 = "4k3/8/1N6/8/8/8/8/4K3 w - - 0 1";
const char* const ROOKS_A1_A5 = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";
const char* const PAWNS_EDGE = "4k3/3p4/8/8/8/8/3P4/4K3 w - - 0 1";
const char* const PAWNS_EDGE_BLACK = "4k3/3p4/8/8/8/8/3P4/4K3 b - - 0 1";
// Rooks on f6 and g4 both take g6 (a test suite's own line).
const char* const TWO_ROOKS_G6 = "3r3r/p4pk1/5Rp1/3q4/1p1P2RQ/5N2/P1P4P/2b4K w - - 0 1";
// Knights on a3 and c3 both take b5.
const char* const KNIGHTS_TAKE_B5 = "4k3/8/8/1p6/8/N1N5/8/4K3 w - - 0 1";
// Queens on a1 and h4 both take the rook on e1.
const char* const QUEENS_TAKE_E1 = "4k3/8/8/8/7Q/8/8/Q3r1K1 w - - 0 1";
const char* const PAWN_B7 = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
const char* const PAWN_B2_BLACK = "4k3/8/8/8/8/8/1p6/4K3 b - - 0 1";

TEST(SanMovesTest, TokensReadAsTheirMoves) {
    struct {
        const char* fen;
        const char* text;
        const char* moves;
    } cases[] = {
        // Of two knights the higher square, unless it is pinned.
        {TWO_KNIGHTS, "Nf3", "d2f3"},
        {ONE_PINNED, "Nf3", "g1f3"},
        {ONE_PINNED, "Ndf3", "-1"},
        // Taking the pinning piece keeps the pinned one on its line.
        {PINNER_TAKEN, "Bxf4", "d6f4"},
        {PINNER_TAKEN, "Bhxf4", "h2f4"},
        {PINNER_TAKEN, "Bhf4", "h2f4"},
        // Castling for the side to move, letters or digits.
        {CASTLES, "O-O", "e8g8"},
        {CASTLES, "0-0-0+", "e8c8"},
        {START, "O-O", "e1g1"},
        {START, "O-O-O", "e1c1"},
        {START, "O-", "-1"},
        {START, "10. e4", "-1"},  // the 0 of a move number begins a token
        // Pawn captures and promotions.
        {PROMOTION, "exd8=Q", "e7d8q"},
        {PROMOTION, "exd8=N+", "e7d8n"},
        {PROMOTION, "e8=R", "e7e8r"},
        {PROMOTION, "exd8Q", "e7d8q"},  // on the last rank the letter alone promotes
        {PAWN_B7, "b8Q bxa8N+", "b7b8q b7a8n"},
        {PAWN_B7, "b8=R", "b7b8r"},
        {PAWN_B2_BLACK, "b1Q b1=B", "b2b1q b2b1b"},
        {START, "e3Nf3", "e2e3 g1f3"},  // elsewhere the letter begins a new token
        {START, "e4N", "-1"},
        {PROMOTION, "exd8=K", "-1"},
        {PROMOTION, "exd8K", "-1"},  // no promotion; "K" alone is no move
        {PROMOTION, "exc8", "-1"},
        {START, "axc3", "-1"},
        // Pushes: one square, else two; none from behind the board.
        {START, "e4 e3", "e2e4 e2e3"},
        {START_BLACK, "e5 d6", "e7e5 d7d6"},
        {PAWNS_EDGE, "e1", "-1"},
        {PAWNS_EDGE, "d2", "-1"},
        {PAWNS_EDGE, "dxe1", "-1"},
        {PAWNS_EDGE, "d4", "d2d4"},
        {PAWNS_EDGE, "d5", "-1"},
        {PAWNS_EDGE_BLACK, "d8", "-1"},
        {PAWNS_EDGE_BLACK, "d7", "-1"},
        {PAWNS_EDGE_BLACK, "dxe8", "-1"},
        {START, "e", "-1"},
        {START, "e9", "-1"},
        // Piece moves as SAN writes them: the letter, an optional origin file,
        // an optional origin rank, an optional "x", the destination.
        {KNIGHT_B6, "Nbd7", "b6d7"},
        {KNIGHT_B6, "Nbxd7", "b6d7"},
        {KNIGHT_B6, "Nd7", "b6d7"},
        {KNIGHT_B6, "Nxd7", "b6d7"},
        {KNIGHT_B6, "Ncd7", "-1"},
        {TWO_ROOKS_G6, "Rfxg6+", "f6g6"},
        {TWO_ROOKS_G6, "Rgxg6", "g4g6"},
        {TWO_ROOKS_G6, "R6xg6 R4g6", "f6g6 g4g6"},
        {KNIGHTS_TAKE_B5, "Naxb5 Ncxb5 Nxb5", "a3b5 c3b5 a3b5"},
        {QUEENS_TAKE_E1, "Qaxe1 Qhxe1 Q4xe1 Q1e1", "a1e1 h4e1 h4e1 a1e1"},
        {QUEENS_TAKE_E1, "Qh4xe1 Qa1e1", "h4e1 a1e1"},
        {ROOKS_A1_A5, "Ra3", "a5a3"},
        {ROOKS_A1_A5, "R1a3", "a1a3"},
        {ROOKS_A1_A5, "R1xa3 R5xa3", "a1a3 a5a3"},
        {ROOKS_A1_A5, "Rx1a3", "-1"},  // the "x" comes after the origin
        {ROOKS_A1_A5, "Kd1 Kf2", "e1d1 e1f2"},
        {START, "Ng1f3 Ng1xf3", "g1f3 g1f3"},
        {START, "Nf4", "-1"},
        {START, "N", "-1"},
        {START, "Qh5", "-1"},
        // Noise between tokens; reading ends at ";".
        {START, "1. e4 !? d4+; c4", "e2e4 d2d4"},
        {START, "Zz", ""},
    };
    init_tables_once();
    for (const auto& c : cases) EXPECT_EQ(read_moves(c.fen, c.text), c.moves) << c.fen << " / " << c.text;
}

TEST(SanMovesTest, AtMostAFullListOfMoves) {
    std::string text;
    for (int i = 0; i < MAX_MOVES; i++) text += "e4 ";
    init_tables_once();
    EXPECT_EQ(read_moves(START, text).size(), MAX_MOVES * 5u - 1);
    EXPECT_EQ(read_moves(START, text + "e4"), "-1");
}

TEST(SanMovesTest, ReadsNothingPastTheText) {
    init_tables_once();
    capture_stdout([] { parse_fen(PROMOTION); });
    Move moves[MAX_MOVES];
    // Each ends where a longer token would go on reading.
    for (const char* text : {"e", "ex", "exd", "exd8=", "N", "Nb", "Nb6", "Nbx", "R1", "R1x", "Qh4x", "O-"})
        EXPECT_EQ(parse_san_moves(exact_copy(text).get(), moves), -1) << text;
}

}  // namespace
