/*
 * Checks the console-only commands: the board diagram, the feature list, "perft" with and without
 * "div", a perft suite read from an EPD file, and perft after a refused position. Each handler
 * runs on its command text through run_on_exact_text, and stdout is captured. parse_summary
 * accepts a summary line only in its exact form. perft_counts builds on it to collect the counts
 * and check that the depths rise 1, 2, 3 in order. Positions come from parse_fen or the "position"
 * command, and perft must leave the game position as it found it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "frontend/commands.h"
#include "tests/board/gen_test_support.h"
#include "tests/frontend/exact_text.h"

namespace {

// A perft summary line "depth:\tms\tcount", exactly.
bool parse_summary(const std::string& line, unsigned& depth, u64& count) {
    // The milliseconds are read only so the line can be rebuilt below; the test never checks them.
    unsigned long long ms = 0, c = 0;
    int used = 0;
    // %n stores how many characters were consumed and is not counted in the return value, so 3
    // means all three numbers were read; "3:\t12\t8902" gives depth 3, count 8902 and used 10.
    if (std::sscanf(line.c_str(), "%u:\t%llu\t%llu%n", &depth, &ms, &c, &used) != 3) return false;
    // Fails a line with anything after the count, such as a trailing space or a per-move suffix.
    if (used != static_cast<int>(line.size())) return false;
    count = c;
    // Rebuilding the text rejects forms the scan takes loosely, such as "03:" or extra whitespace
    // where the format's tab matches any run of whitespace.
    return std::to_string(depth) + ":\t" + std::to_string(ms) + "\t" + std::to_string(c) == line;
}

class ConsoleToolsTest : public ::testing::Test {
protected:
    void SetUp() override { init_generator_tables_once(); }

    static std::string run(void (*handler)(const char*), const char* text) { return run_on_exact_text(handler, text); }

    // The counts of the summary lines "d:\tms\tcount", checking their form.
    static std::vector<u64> perft_counts(const std::string& out) {
        // Returns the counts in output order, so index 0 is depth 1.
        std::vector<u64> counts;
        std::istringstream in(out);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "Performance Test");
        unsigned expected_depth = 0, depth;
        u64 count;
        while (std::getline(in, line)) {
            // Skipping every other line lets the same helper read divide output, where per-move
            // lines sit between the summaries.
            if (!parse_summary(line, depth, count)) continue;
            // A skipped or repeated depth fails here, because the expected depth moves up by one
            // on each summary.
            EXPECT_EQ(depth, ++expected_depth);
            counts.push_back(count);
        }
        return counts;
    }
};

TEST_F(ConsoleToolsTest, BoardDiagram) {
    parse_fen(START_FEN);
    std::string out = capture_stdout(print_board);
    EXPECT_EQ(out,
              "\n   a b c d e f g h\n\n"
              "8  r n b q k b n r  8\n"
              "7  p p p p p p p p  7\n"
              "6  . . . . . . . .  6\n"
              "5  . . . . . . . .  5\n"
              "4  . . . . . . . .  4\n"
              "3  . . . . . . . .  3\n"
              "2  P P P P P P P P  2\n"
              "1  R N B Q K B N R  1\n"
              "\n   a b c d e f g h\n\n");
    // Black to move does not change the orientation: rank 8 is still printed first and rank 1
    // last, with the a-file on the left.
    parse_fen("8/8/8/8/4k3/8/7q/K7 b - - 0 1");
    out = capture_stdout(print_board);
    EXPECT_NE(out.find("\n4  . . . . k . . .  4\n"), std::string::npos);
    EXPECT_NE(out.find("\n2  . . . . . . . q  2\n"), std::string::npos);
    EXPECT_NE(out.find("\n1  K . . . . . . .  1\n"), std::string::npos);
}

TEST_F(ConsoleToolsTest, FeatureList) {
    EXPECT_EQ(capture_stdout(print_features),
              "--------------------------------\n"
              "mate distance pruning         ON\n"
              "enhanced transposition cutoff ON\n"
              "history move ordering         ON\n"
              "internal iterative deepening  ON\n"
              "IID in cut nodes             OFF\n"
              "--------------------------------\n");
}

TEST_F(ConsoleToolsTest, PerftLines) {
    parse_fen(START_FEN);
    const Position before = root_position;
    std::string out = run(run_perft, "perft 1");
    // 17 is the length of "Performance Test\n".
    ASSERT_EQ(out.compare(0, 17, "Performance Test\n"), 0) << out;
    ASSERT_EQ(out.back(), '\n');
    unsigned depth;
    u64 count;
    // Cutting off the header and the final line feed leaves exactly one summary line, so any extra
    // line makes the parse fail.
    ASSERT_TRUE(parse_summary(out.substr(17, out.size() - 18), depth, count)) << out;
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(perft_counts(run(run_perft, "perft 4")), (std::vector<u64>{20, 400, 8902, 197281}));
    // The game position is left alone.
    EXPECT_EQ(root_position.key, before.key);
    EXPECT_EQ(std::memcmp(root_position.board, before.board, sizeof before.board), 0);
    EXPECT_EQ(root_position.key_history_count, before.key_history_count);

    // Nothing or no number after the word: the header alone.
    EXPECT_EQ(run(run_perft, "perft"), "Performance Test\n");
    EXPECT_EQ(run(run_perft, "perft "), "Performance Test\n");
    EXPECT_EQ(run(run_perft, "perft x"), "Performance Test\n");
    EXPECT_EQ(run(run_perft, "perft -3"), "Performance Test\n");
}

TEST_F(ConsoleToolsTest, PerftDivide) {
    parse_fen(START_FEN);
    std::string out = run(run_perft, "perft 3 div");
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "Performance Test");
    // The moves in the order they are printed. This pins the generator's move order, so reordering
    // generation breaks the test.
    const char* order[20] = {"g1h3", "g1f3", "b1c3", "b1a3", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3",
                             "b2b3", "a2a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4", "b2b4", "a2a4"};
    const u64 totals[3] = {20, 400, 8902};
    for (int depth = 1; depth <= 3; depth++) {
        u64 sum = 0;
        for (int i = 0; i < 20; i++) {
            ASSERT_TRUE(std::getline(in, line));
            std::string prefix = std::string(order[i]) + " ";
            ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
            u64 c = std::stoull(line.substr(prefix.size()));
            // At depth 1 every root move is a single leaf.
            if (depth == 1) {
                EXPECT_EQ(c, 1u);
            }
            sum += c;
        }
        // The per-move counts must add up to the summary that follows them, e.g. 20 lines summing
        // to 400 at depth 2.
        EXPECT_EQ(sum, totals[depth - 1]);
        ASSERT_TRUE(std::getline(in, line));
        unsigned d;
        u64 count;
        ASSERT_TRUE(parse_summary(line, d, count)) << line;
        EXPECT_EQ(d, unsigned(depth));
        EXPECT_EQ(count, totals[depth - 1]);
    }
    // Output ends right after the depth-3 summary.
    EXPECT_FALSE(std::getline(in, line));
}

// Every position of the perft suite through the real "position" and "perft"
// commands, to the deepest depth whose count stays small enough for a unit test.
TEST_F(ConsoleToolsTest, PerftSuite) {
#if defined(__SANITIZE_ADDRESS__)
    // The limit on a single depth's count is lower under AddressSanitizer, whose slower runs would
    // otherwise stretch the test.
    const u64 limit = 1000000;
#else
    const u64 limit = 3000000;
#endif
    std::ifstream file(std::string(TARN_TEST_DATA) + "/perft.epd");
    ASSERT_TRUE(file.good());
    std::string line;
    int positions = 0;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with '#' are not positions.
        if (line.empty() || line[0] == '#') continue;
        size_t semi = line.find(';');
        ASSERT_NE(semi, std::string::npos);
        std::string fen = line.substr(0, semi);
        std::vector<u64> want;
        // Starting at the ';' makes the first field ";D1".
        std::istringstream fields(line.substr(semi));
        std::string depth_field;
        u64 count;
        while (fields >> depth_field >> count) {
            // Depth fields must run ;D1, ;D2, … with no gap, since want.size() + 1 is the next
            // depth.
            ASSERT_EQ(depth_field, ";D" + std::to_string(want.size() + 1));
            // Stops at the first count over the limit, so the deeper, larger depths of that line
            // are never run.
            if (count > limit) break;
            want.push_back(count);
        }
        // A position whose depth-1 count already exceeds the limit is skipped.
        if (want.empty()) continue;
        // A valid FEN loads silently.
        EXPECT_EQ(run(set_position, ("position fen " + fen).c_str()), "") << fen;
        std::string cmd = "perft " + std::to_string(want.size());
        EXPECT_EQ(perft_counts(run(run_perft, cmd.c_str())), want) << fen;
        positions++;
    }
    // Requiring more than 40 positions catches a data file that is empty or cut short.
    EXPECT_GT(positions, 40);
}

// A board with 263 legal moves, more than a list holds, is refused: perft
// counts the start position instead of a cut list.
TEST_F(ConsoleToolsTest, PerftAfterARefusedBoard) {
    EXPECT_EQ(run(set_position, "position fen QQQQQQrk/Q4Qpp/Q5QQ/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1"),
              "info string Invalid Fen: Board corrupted - Loading Startposition instead ...\n");
    // 20 and 400 are the start position's counts, so the refused board really was replaced.
    EXPECT_EQ(perft_counts(run(run_perft, "perft 2")), (std::vector<u64>{20, 400}));
}

}  // namespace
