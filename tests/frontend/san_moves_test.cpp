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
        {PINNER_TAKEN, "Bhxf4", "-1"},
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
        {PROMOTION, "exd8Q", "-1"},  // without "=" the letter is a new token
        {PROMOTION, "exd8=K", "-1"},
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
        // Piece moves with hints, and the forms that are no move.
        {KNIGHT_B6, "Nbd7", "b6d7"},
        {KNIGHT_B6, "Nbxd7", "-1"},
        {KNIGHT_B6, "Nd7", "b6d7"},
        {KNIGHT_B6, "Nxd7", "b6d7"},
        {ROOKS_A1_A5, "Ra3", "a5a3"},
        {ROOKS_A1_A5, "R1a3", "a1a3"},
        {ROOKS_A1_A5, "R1xa3", "-1"},
        {ROOKS_A1_A5, "Kd1 Kf2", "e1d1 e1f2"},
        {START, "Ng1f3", "g1f3"},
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
    for (const char* text : {"e", "ex", "exd", "exd8=", "N", "Nb", "Nb6", "R1", "O-"})
        EXPECT_EQ(parse_san_moves(exact_copy(text).get(), moves), -1) << text;
}

}  // namespace
