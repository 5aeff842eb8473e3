#include <gtest/gtest.h>

#include "platform/clock.h"
#include "search/root_state.h"
#include "search/time_control.h"
#include "tests/frontend/front_support.h"

namespace {

class CommandReaderTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The searches these tests pretend to run have limits of their own: at
        // the end of the input an infinite one, as the search tests leave
        // go_flags, would quit the test program.
        go_flags = 0;
    }
};

std::string line_for(const char* name) { return std::string("setoption name ") + name + " value 1"; }

TEST_F(CommandReaderTest, TwoLinesInOneReadAreAnsweredOnePerCall) {
    InputPipe in;
    // A running search keeps the reader from blocking once the pipe is empty.
    search_state = SEARCH_THINKING;
    in.send(line_for("A") + "\n" + line_for("B") + "\n");
    EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
    EXPECT_EQ(run_reader(), unknown_option(line_for("B")));
    EXPECT_EQ(run_reader(), "");
}

TEST_F(CommandReaderTest, LineSplitAcrossReadsWaitsForItsLineFeed) {
    // Idle, the reader may block, so every piece is sent before the call that reads it.
    for (u8 state : {SEARCH_THINKING, SEARCH_IDLE}) {
        InputPipe in;
        search_state = state;
        in.send("setoption name Sp");
        EXPECT_EQ(run_reader(), "");
        in.send("lit value 1");
        EXPECT_EQ(run_reader(), "");
        in.send("\n");
        EXPECT_EQ(run_reader(), unknown_option("setoption name Split value 1")) << int(state);
    }
}

TEST_F(CommandReaderTest, CarriageReturnAndNulBytesDoNotReachTheLine) {
    InputPipe in;
    search_state = SEARCH_THINKING;
    const char raw[] = "set\0option name C value 1\r\n";
    in.send(std::string(raw, sizeof raw - 1));
    EXPECT_EQ(run_reader(), unknown_option("setoption name C value 1"));
    // Only a carriage return right before the line feed goes.
    in.send("setoption name \rD value 1\n");
    EXPECT_EQ(run_reader(), unknown_option("setoption name \rD value 1"));
}

TEST_F(CommandReaderTest, PutBackLinesComeBeforeEverythingPending) {
    InputPipe in;
    search_state = SEARCH_THINKING;
    in.send(line_for("A") + "\n" + line_for("B") + "\nsetoption name Par");
    EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
    put_back_line(line_for("Y").c_str());
    put_back_line(line_for("X").c_str());
    EXPECT_EQ(run_reader(), unknown_option(line_for("X")));
    EXPECT_EQ(run_reader(), unknown_option(line_for("Y")));
    EXPECT_EQ(run_reader(), unknown_option(line_for("B")));
    EXPECT_EQ(run_reader(), "");
    in.send("tial value 1\n");
    EXPECT_EQ(run_reader(), unknown_option("setoption name Partial value 1"));
}

// A command of many searches keeps a line that stopped one of them, and all
// input behind it, until it has ended; then they run in their order.
TEST_F(CommandReaderTest, HeldPutBackLinesWaitUntilReleased) {
    InputPipe in;
    search_state = SEARCH_THINKING;
    in.send(line_for("A") + "\n" + line_for("B") + "\n");
    EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
    hold_put_back_lines();
    put_back_line(line_for("Held").c_str());
    EXPECT_EQ(run_reader(3), "");
    in.close_writer();  // not even the end of the input ends the program now
    EXPECT_EQ(run_reader(), "");
    release_put_back_lines();
    EXPECT_EQ(run_reader(2), unknown_option(line_for("Held")) + unknown_option(line_for("B")));
    // Released, a put-back goes to the front again at once.
    put_back_line(line_for("Again").c_str());
    EXPECT_EQ(run_reader(), unknown_option(line_for("Again")));
}

TEST_F(CommandReaderTest, PutBackFitsEvenInFrontOfAFullBuffer) {
    std::string partial(MAX_LINE_LENGTH, 'p');
    InputFile in(line_for("A") + "\n" + partial);
    search_state = SEARCH_THINKING;
    EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
    std::string long_line = "setoption name " + std::string(MAX_LINE_LENGTH - 15, 'z');
    put_back_line(long_line.c_str());
    EXPECT_EQ(run_reader(), unknown_option(long_line));
}

TEST_F(CommandReaderTest, OverlongLinesAreDroppedWithAMessage) {
    const std::string too_long = "setoption name " + std::string(MAX_LINE_LENGTH - 14, 'x');  // one over
    const std::string longest = "setoption name " + std::string(MAX_LINE_LENGTH - 15, 'y');
    ASSERT_EQ(longest.size(), static_cast<std::size_t>(MAX_LINE_LENGTH));
    InputFile in(too_long + "\n" + line_for("After") + "\n" + longest + "\n" + too_long + too_long + "\n" +
                 line_for("End") + "\n");
    search_state = SEARCH_THINKING;
    std::string out = run_reader(12);
    const std::string message = "info string ERROR: Line too long, ignored\n";
    EXPECT_EQ(out, message + unknown_option(line_for("After")) + unknown_option(longest) + message +
                       unknown_option(line_for("End")));
}

TEST_F(CommandReaderTest, EndOfInputLetsASearchFinishThenRunsTheLastLineAndExits) {
    ScratchDir dir;  // the exit saves the learning file
    InputPipe in;
    search_state = SEARCH_THINKING;
    go_flags = GO_DEPTH;
    in.send(line_for("A") + "\n" + line_for("Last"));
    in.close_writer();
    EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
    // The unterminated line waits until the search has ended.
    EXPECT_EQ(run_reader(5), "");
    search_state = SEARCH_IDLE;
    EXPECT_EQ(run_reader(), unknown_option(line_for("Last")));
    EXPECT_EXIT(process_input(), ::testing::ExitedWithCode(0), "");
}

// A search that only a command can end would go on for nobody: the end of the
// input runs the last unterminated line at once, then acts as "quit".
TEST_F(CommandReaderTest, EndOfInputDuringAnInfiniteSearchQuitsAfterTheLastLine) {
    ScratchDir dir;
    const std::pair<u8, u32> searches[] = {{SEARCH_THINKING, GO_INFINITE}, {SEARCH_PONDERING, GO_INFINITE | GO_CLOCK}};
    for (const auto& [state, flags] : searches) {
        InputPipe in;
        search_state = state;
        go_flags = flags;
        in.send(line_for("A") + "\n" + line_for("Last"));
        in.close_writer();
        EXPECT_EQ(run_reader(), unknown_option(line_for("A")));
        EXPECT_NE(line_waiting(), 0);  // so that the helpers wait while it runs
        EXPECT_EQ(run_reader(), unknown_option(line_for("Last")));
        std::filesystem::remove(dir.path / "learn.lrn");
        EXPECT_EXIT(process_input(), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(std::filesystem::file_size(dir.path / "learn.lrn"), 1152000u);  // saved as "quit" saves
    }
    go_flags = 0;
}

TEST_F(CommandReaderTest, EndOfInputWhileIdleQuits) {
    ScratchDir dir;
    InputPipe in;
    in.close_writer();
    EXPECT_EXIT(process_input(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::filesystem::file_size(dir.path / "learn.lrn"), 1152000u);
}

TEST_F(CommandReaderTest, FailedReadExitsWithCodeZero) {
    stdin_handle = 1000;  // no such descriptor
    EXPECT_EXIT(process_input(), ::testing::ExitedWithCode(0), "");
    stdin_handle = 0;
}

TEST_F(CommandReaderTest, PollDuringASearchReportsOnlyWaitingInput) {
    InputPipe in;
    EXPECT_NE(poll_input(), 0);  // idle: the reader may block
    search_state = SEARCH_PONDERING;
    EXPECT_EQ(poll_input(), 0);
    in.send("stop\n");
    EXPECT_NE(poll_input(), 0);
    // A console is never read during a search, though a whole pending line is.
    input_is_pipe = 0;
    EXPECT_EQ(poll_input(), 0);
    put_back_line("stop");
    EXPECT_NE(poll_input(), 0);
}

TEST_F(CommandReaderTest, GoSearchReadsACommandByTheClockBetweenNodePolls) {
    // 256 nodes: the clock poll, not the 65,536-node read.
    struct Case {
        i32 by_clock;
        u64 since_last_read;
        bool stops;
    } cases[] = {{1, 1000, true}, {1, 0, false}, {0, 1000, false}};
    for (const Case& c : cases) {
        // Taken again while the clock moved a millisecond or more during the
        // poll: a busy machine can hold the thread back past the interval.
        for (int attempt = 0; attempt < 50; attempt++) {
            InputPipe in;
            search_state = SEARCH_THINKING;
            go_flags = GO_INFINITE;
            node_count = 256;
            go_polls_by_clock = c.by_clock;
            in.send("stop\n");
            const u64 before = gettime();
            last_command_poll = before - c.since_last_read;
            capture_stdout([] { check_stop_poll(); });
            const bool still = gettime() == before;
            go_polls_by_clock = 0;
            node_count = 0;
            go_flags = 0;
            reset_input();
            if (still) break;
        }
        EXPECT_EQ(search_state == SEARCH_IDLE, c.stops) << c.by_clock << " " << c.since_last_read;
    }
}

TEST_F(CommandReaderTest, ConsoleIsNotReadDuringASearch) {
    InputPipe in;
    input_is_pipe = 0;
    search_state = SEARCH_THINKING;
    in.send(line_for("Typed") + "\n");
    EXPECT_EQ(run_reader(3), "");
    search_state = SEARCH_IDLE;
    EXPECT_EQ(run_reader(), unknown_option(line_for("Typed")));
}

}  // namespace
