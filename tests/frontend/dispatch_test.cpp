/*
 * Tests how dispatch picks a table row for a line and what the rows' handlers then do: prefix
 * matching, silence on unknown lines, handing a line or its tail to a handler, the switch to UCI
 * mode, "stop" and "quit". It also covers commands that arrive while a search is marked running.
 * Here process_input either acts on a line at once, or idles the search and reads the same line
 * again later. The tests set search_state by hand instead of running real searches, and read
 * output through capture_stdout and the pipe helpers.
 */
#include <gtest/gtest.h>

#include "frontend/dispatch.h"
#include "tests/frontend/front_support.h"

namespace {

using DispatchTest = FrontEndTest;

// Any legal position other than the start, so that its key differs from the start key.
const char* const OTHER_FEN = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";

// Sets up fen as the game position and gives its key.
u64 key_of(const char* fen) {
    // The position is left loaded, so the order of key_of calls decides which position a test
    // begins with.
    parse_fen(fen);
    return root_position.key;
}

// Some rows match only the whole line ("uci", "d", "new", "stop", "quit", "isready"), others any
// line that starts with their word. Matching is case-sensitive with no leading space. "d " finds
// no row while "debugx" finds "debug", and "ucinewgame" is not taken by "uci".
TEST_F(DispatchTest, RowsMatchWholeLinesOrPrefixesInTableOrder) {
    struct {
        const char* line;
        const char* word;  // nullptr: no row
    } cases[] = {
        {"uci", "uci"},
        {"uci ", nullptr},
        {"Uci", nullptr},
        {" uci", nullptr},
        {"ucinewgame", "ucinewgame"},
        {"ucinewgame ", nullptr},
        {"perft", "perft"},
        {"perft5", "perft"},
        {"bench 12", "bench"},
        {"profile", "profile"},
        {"analyze tests.epd", "analyze"},
        {"d", "d"},
        {"d ", nullptr},
        {"debug on", "debug"},
        {"debugx", "debug"},
        {"new", "new"},
        {"newx", nullptr},
        {"fen", "fen"},
        {"fenx", "fen"},
        {"move e2e4", "move"},
        {"moves", "move"},
        {"eval", "eval"},
        {"evaluate", nullptr},
        {"prog", "prog"},
        {"setoption name Hash value 1", "setoption"},
        {"setoptions", "setoption"},
        {"SETOPTION name Hash value 1", nullptr},
        {"isready", "isready"},
        {"isready now", nullptr},
        {"position startpos", "position"},
        {"positional", "position"},
        {"go", "go"},
        {"go infinite", "go"},
        {"gox", "go"},
        {"ponderhit", "ponderhit"},
        {"stop", "stop"},
        {"stop ", nullptr},
        {"quit", "quit"},
        {"quit now", nullptr},
        {"", nullptr},
        {"hello", nullptr},
    };
    for (const auto& c : cases) {
        // -1 means no row.
        int row = find_command(c.line);
        if (c.word == nullptr)
            EXPECT_EQ(row, -1) << '"' << c.line << '"';
        else
            EXPECT_TRUE(row >= 0 && std::string(command_word(row)) == c.word) << '"' << c.line << '"';
    }
}

// Unmatched lines are dropped silently and leave the protocol in console mode.
TEST_F(DispatchTest, UnknownLinesPrintNothing) {
    EXPECT_EQ(capture_stdout([] {
                  dispatch_command("uci ");
                  dispatch_command("Quit");
                  dispatch_command("");
              }),
              "");
    EXPECT_EQ(protocol_mode, PROTOCOL_CONSOLE);
}

TEST_F(DispatchTest, PrefixRowsHandTheLineOrItsTailToTheirHandlers) {
    // Both prefix rows pass the whole line on, and it is reported as an unknown option.
    EXPECT_EQ(capture_stdout([] { dispatch_command("debugx"); }), unknown_option("debugx"));
    EXPECT_EQ(capture_stdout([] { dispatch_command("setoptionfoo"); }), unknown_option("setoptionfoo"));

    // After these two calls the game position is the start position.
    const u64 other = key_of(OTHER_FEN);
    const u64 start = key_of(START_FEN);

    // The tail after "fen " is loaded as the position.
    dispatch_command((std::string("fen ") + OTHER_FEN).c_str());
    EXPECT_EQ(root_position.key, other);
    dispatch_command("new");
    EXPECT_EQ(root_position.key, start);
    dispatch_command((std::string("fen ") + OTHER_FEN).c_str());
    // "fen" alone hands on the empty text, which loads the start position.
    std::string out = capture_stdout([] { dispatch_command("fen"); });
    // Empty text fails to parse and falls back to the start position, as the key check below
    // confirms.
    EXPECT_NE(out.find("info string Invalid Fen: To few Elements"), std::string::npos);
    EXPECT_EQ(root_position.key, start);
}

TEST_F(DispatchTest, UciAnswersAndSwitchesToUciMode) {
    std::string out = capture_stdout([] { dispatch_command("uci"); });
    // rfind at position 0 only checks that the output begins with the id lines.
    EXPECT_EQ(out.rfind("id name Tarn " TARN_VERSION "\nid author Ivor Brannock and Anselm Ruvik\n", 0), 0u);
    // The last six characters must be "uciok\n".
    EXPECT_EQ(out.substr(out.size() - 6), "uciok\n");
    EXPECT_EQ(protocol_mode, PROTOCOL_UCI);
}

TEST_F(DispatchTest, StopIdlesTheSearchAndDropsUnprintedOutput) {
    search_state = SEARCH_THINKING;
    fill_output_buffers();
    // Stop prints nothing and also throws away output that was buffered but not yet printed; the
    // flush below proves nothing is left.
    EXPECT_EQ(capture_stdout([] { dispatch_command("stop"); }), "");
    EXPECT_EQ(search_state, SEARCH_IDLE);
    EXPECT_TRUE(output_buffers_empty());
    EXPECT_EQ(capture_stdout([] { flush_output(true); }), "");
}

TEST_F(DispatchTest, QuitSavesTheLearningFileAndEndsWithCodeZero) {
    ScratchDir dir;
    // EXPECT_EXIT runs the quit in a child process; the file it saved is still on disk afterwards.
    EXPECT_EXIT(dispatch_command("quit"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::file_size(dir.path / "learn.lrn"), 1152000u);
    // Removing the file shows that the quit during pondering writes it again.
    std::filesystem::remove(dir.path / "learn.lrn");
    search_state = SEARCH_PONDERING;
    EXPECT_EXIT(dispatch_command("quit"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::file_size(dir.path / "learn.lrn"), 1152000u);
}

// A line that must wait for the search stops it and is read again next; one
// that acts at once leaves the search running.
TEST_F(DispatchTest, CommandsDuringASearchWaitOrActAtOnce) {
    struct {
        const char* line;
        bool waits;
    } cases[] = {
        {"new", true},      {"fen 8/8/8/8/8/8/8/8 w - -", true}, {"move e2e4", true},    {"perft 3", true},
        {"bench", true},    {"profile", true},                    {"analyze x.epd", true}, {"eval", true},
        {"d", false},       {"prog", false},                      {"uci", false},          {"ponderhit", false},
        {"debug off", false}, {"setoption name Hash value 128", false}, {"isready", false},
        {"ucinewgame", true},
    };
    for (const auto& c : cases) {
        InputPipe in;
        in.send(std::string(c.line) + "\n");
        search_state = SEARCH_PONDERING;
        // One pass reads the single line; a waiting line idles the search instead of running.
        capture_stdout([] { process_input(); });
        if (!c.waits) {
            // Acts at once and the search goes on ("ponderhit" turns it into a timed one).
            EXPECT_NE(search_state, SEARCH_IDLE) << c.line;
            continue;
        }
        EXPECT_EQ(search_state, SEARCH_IDLE) << c.line;
        // Pretend the search is still unwinding: the line comes round again.
        search_state = SEARCH_THINKING;
        capture_stdout([] { process_input(); });
        EXPECT_EQ(search_state, SEARCH_IDLE) << c.line;
    }
    // Resets the state that the last case may leave as pondering.
    search_state = SEARCH_IDLE;
}

TEST_F(DispatchTest, WaitingLinesRunAfterTheSearchInTheirOrder) {
    const u64 start = key_of(START_FEN);
    const u64 other = key_of(OTHER_FEN);

    InputPipe in;
    in.send(std::string("new\nfen ") + OTHER_FEN + "\nsetoption name Q value 1\n");
    search_state = SEARCH_PONDERING;
    // The first line stops the pondering and prints nothing, and none of the three commands has
    // run yet.
    EXPECT_EQ(run_reader(), "");
    EXPECT_EQ(search_state, SEARCH_IDLE);
    // Still the position from the last key_of call, since "fen" has not run.
    EXPECT_EQ(root_position.key, other);
    run_reader();  // the search has returned: "new" runs
    EXPECT_EQ(root_position.key, start);
    run_reader();
    EXPECT_EQ(root_position.key, other);
    // The third waiting line comes last, after "new" and "fen" ran in the order they were sent.
    EXPECT_EQ(run_reader(), unknown_option("setoption name Q value 1"));
}

}  // namespace
