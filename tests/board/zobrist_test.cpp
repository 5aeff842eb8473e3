/*
 * Checks the Zobrist keys: the byte table that the key windows are read from, the keys of set
 * positions, how castling and en-passant terms enter, and predict_key against make_move. Keys for
 * black are byte swaps of white's, so a colour-symmetric position hashes to a value that equals
 * its own swap. Most tests build a key two ways, by parsing a FEN and by playing moves from the
 * start, and expect the same value.
 */
#include <gtest/gtest.h>

#include "board/make_move.h"
#include "tests/test_support.h"

namespace {

class ZobristTest : public ::testing::Test {
protected:
    void SetUp() override { init_tables_once(); }
};

void play(Position& p, const char* m) {
    int captured;
    int promotion = 0;
    // m[4] is the terminator for four-letter moves; a fifth letter q, r, b or n maps to promotion
    // codes 1 to 4.
    if (m[4]) promotion = m[4] == 'q' ? 1 : m[4] == 'r' ? 2 : m[4] == 'b' ? 3 : 4;
    make_move(p, make_move_code(sq(m), sq(m + 2), promotion), captured);
}

TEST_F(ZobristTest, WindowsAndKeyBytes) {
    EXPECT_EQ(get_piece_key(KING, 0, 0), 0x456a96c1912cd954ULL);
    // Keys are 8-byte windows read straight out of zobrist_bytes, here starting at byte 383.
    EXPECT_EQ(get_piece_key(PAWN, 0, 63), load_u64(zobrist_bytes + 383));
    EXPECT_EQ(zobrist_bytes[390], 0x31);
    EXPECT_EQ(get_castle_key(0, 0), 0xfa3789673663c154ULL);
    EXPECT_EQ(get_castle_key(0, 1), 0xa6fa3789673663c1ULL);
    EXPECT_EQ(get_ep_key(0, 0), 0xc236b8636ac12c54ULL);
    EXPECT_EQ(get_ep_key(0, 7), 0xfae53790897667c2ULL);
    // Colour 1's en-passant key is the byte swap of colour 0's for the same file.
    EXPECT_EQ(get_ep_key(1, 7), bswap64(0xfae53790897667c2ULL));
}

TEST_F(ZobristTest, StartKeyAndMirrorAfterE2E4) {
    parse_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(root_position.key, 0x95518ecece8e5195ULL);
    // The start position is colour symmetric, so its key equals its own byte swap.
    EXPECT_EQ(root_position.key, bswap64(root_position.key));
    EXPECT_EQ(root_position.pawn_key, 0xbe57642f2f6457beULL);
    Position p = root_position;
    play(p, "e2e4");
    // No black pawn can take on e3, so e2e4 sets no en-passant square and adds no en-passant term.
    EXPECT_EQ(p.ep_square, NO_SQUARE);
    EXPECT_EQ(p.key, 0xf68b5877b6492e0aULL);
    // e7e5 alone with white to move is the colour mirror: same key, other side.
    parse_fen("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(root_position.key, 0xf68b5877b6492e0aULL);
    // Mirror positions share a key; only side to move, mixed in here, separates them.
    EXPECT_NE(root_position.key ^ root_position.side, p.key ^ p.side);
}

TEST_F(ZobristTest, EnPassantKeyByMovesAndByFen) {
    parse_fen(START_FEN);
    Position p = root_position;
    for (const char* m : {"e2e4", "d7d5", "e4e5", "f7f5"}) play(p, m);
    // f7f5 beside the pawn on e5 does set f6, and the played key matches the FEN with f6 given.
    EXPECT_EQ(p.ep_square, sq("f6"));
    EXPECT_EQ(p.key, 0x8553dc38211924b3ULL);
    parse_fen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(root_position.ep_square, sq("f6"));
    EXPECT_EQ(root_position.key, 0x8553dc38211924b3ULL);
    // compute_key rebuilds the key from scratch and must agree with the key parse_fen set.
    EXPECT_EQ(compute_key(root_position), root_position.key);
}

TEST_F(ZobristTest, CastlingTermsOfAbsentRights) {
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    u64 none = root_position.key;
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    u64 all = root_position.key;
    u64 c0 = get_castle_key(0, 0), c1 = get_castle_key(0, 1);
    // All four rights differ between the positions: white's two castle keys and the byte swaps of
    // those two for black.
    EXPECT_EQ(none ^ all, c0 ^ c1 ^ bswap64(c0) ^ bswap64(c1));
}

TEST_F(ZobristTest, PredictKeyMatchesMakeMove) {
    struct Case {
        const char* fen;
        const char* move;
        bool rights_change;
    } cases[] = {
        {START_FEN, "e2e4", false},
        {START_FEN, "g1f3", false},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", false},   // creates an en-passant square
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", false},   // en passant
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "e8d7", false},   // en-passant term leaves
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", false},
        {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8n", false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f2", false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1", false},       // king step off the e-file: no rook terms
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1", "e8c8", true},
    };
    for (const Case& c : cases) {
        // capture_stdout keeps parse_fen's printout out of the test output.
        capture_stdout([&] { parse_fen(c.fen); });
        Position p = root_position;
        Move m = make_move_code(sq(c.move), sq(c.move + 2),
                                c.move[4] ? (c.move[4] == 'q' ? 1 : c.move[4] == 'n' ? 4 : 2) : 0);
        u64 predicted = predict_key(p, m);
        const int old_rights = p.castling;
        play(p, c.move);
        u64 actual = p.key;
        if (c.rights_change) {
            // The prediction leaves out the terms of the rights lost (in the mover's plain form,
            // swapped by the final byte swap).
            u64 terms = 0;
            // The mover is root_position's side, taken from before the move was played on p.
            const int mover = root_position.side;
            for (int i = 0; i < 4; i++)
                if ((old_rights & (1 << i)) && !(p.castling & (1 << i)))
                    terms ^= get_castle_key((i >> 1) != mover, i);
            EXPECT_NE(predicted, actual) << c.fen << " " << c.move;
            EXPECT_EQ(predicted ^ bswap64(terms), actual) << c.fen << " " << c.move;
        } else {
            EXPECT_EQ(predicted, actual) << c.fen << " " << c.move;
        }
    }
}

}  // namespace
