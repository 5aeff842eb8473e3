/*
 * Tests the eval command's printout: a golden text for one middlegame, the format of one row, and
 * that the printed total is evaluate's side-to-move score turned to White's view with the root
 * position left unchanged.
 */
#include "frontend/eval_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/evaluate.h"
#include "frontend/commands.h"
#include "tests/eval/term_support.h"

namespace {

class EvalCommand : public ::testing::Test {
protected:
    void SetUp() override { init_term_defaults(); }
};

// Sets up the position through term_position and returns everything print_eval writes.
std::string eval_text(const char* fen) {
    term_position(fen);
    return capture_stdout([] { print_eval(); });
}

// The white-view total that the command prints on its second line.
int printed_total(const std::string& text) {
    const std::string label = "Total (from White's point of view): ";
    const size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos);
    // atoi reads the signed number that follows the label on the Total line.
    return std::atoi(text.c_str() + at + label.size());
}

// Kings and pressure show the values of the command's own second call of the
// king term: here each zone has three holes (9 units) per call.
TEST_F(EvalCommand, GoldenPrintout) {
    const std::string golden =
        "\n"
        "-------------------------------------------\n"
        "Approximation used for lazy eval  : 42\n"
        "-------------------------------------------\n"
        "Total (from White's point of view): 75\n"
        "----------------------\n"
        "Pieces        : white  2960, black  2960 total     0 \n"
        "Pawns         : white   690, black   690 total     0 \n"
        "PCSQ MIDGAME  : white    59, black    29 total    30 \n"
        "PCSQ ENDGAME  : white    15, black    13 total     2 \n"
        "Mobility mg   : white     9, black   -15 total    24 \n"
        "Mobility eg   : white     1, black   -21 total    22 \n"
        "b->e.blockages     : white     0, black    -5 total     5 \n"
        "Strong squares: white     0, black     0 total     0 \n"
        "Patterns      : white     0, black    -2 total     2 \n"
        "Piece_attacks : white     5, black     5 total     0 \n"
        "Pawn structure: white     5, black     0 total     5 \n"
        "Passed pawns  : 0\n"
        "Kings         : 0\n"
        "Attackers     : white     0, black     0 total     0 \n"
        "Pressure      : white    18, black    18 total     0 \n"
        "\n"
        "----------------------\n";
    EXPECT_EQ(eval_text("r1b2rk1/pp1nqppp/2p1p3/3n4/2BP4/2N1PN2/PP3PPP/R2Q1RK1 w - - 0 1"), golden);
}

TEST_F(EvalCommand, RowFormat) {
    // The total is white minus black: -5 - 123456 = -123461. Numbers are right-aligned in five
    // columns and never cut off, as 123456 shows.
    EXPECT_EQ(capture_stdout([] { print_eval_row(-5, 123456); }), "white    -5, black 123456 total -123461 \n");
}

TEST_F(EvalCommand, TotalIsFromWhitesViewAndTheGamePositionStays) {
    for (const char* fen :
         {"r1b2rk1/pp1nqppp/2p1p3/3n4/2BP4/2N1PN2/PP3PPP/R2Q1RK1 b - - 0 1",
          "r1b2rk1/pp1nqppp/2p1p3/3n4/2BP4/2N1PN2/PP3PPP/R2Q1RK1 w - - 0 1", "8/5k2/8/3p4/3P4/2K5/8/8 b - - 0 1"}) {
        Position p = term_position(fen);
        eval_approx(p);
        const i32 v = evaluate(p);
        // evaluate scores for the side to move, so a Black-to-move score is negated.
        const i32 white_view = p.side == WHITE ? v : -v;

        parse_fen(fen);
        // A byte copy of the root position. The memcmp afterwards shows print_eval leaves it
        // exactly as it was.
        Position before = root_position;
        const std::string text = capture_stdout([] { print_eval(); });
        EXPECT_EQ(printed_total(text), white_view) << fen;
        EXPECT_EQ(std::memcmp(&before, &root_position, sizeof(Position)), 0) << fen;
    }
}

}  // namespace
