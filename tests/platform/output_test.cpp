/*
 * These tests check how engine output is buffered and how the debug log records it. Lines collect
 * in output_buffer and the other output buffers until flush_output prints them. During a search,
 * unforced flushes wait for the "Buffer" interval, counted from last_flush_time, while a forced
 * flush prints at once. With debug on, debug.txt gets start and stop banners, a build line, each
 * command, a summary of each answer and every flushed line, and an unwritable log is simply
 * skipped. FrontEndTest supplies capture_stdout and the reader helpers.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/frontend/front_support.h"

namespace {

using OutputTest = FrontEndTest;

// The unforced flush leaves the buffered line in place, and the forced flush prints it and empties
// the buffer.
TEST_F(OutputTest, OutsideASearchOnlyAForcedFlushPrints) {
    output_buffer = "info depth 1\n";
    EXPECT_EQ(capture_stdout([] { flush_output(false); }), "");
    EXPECT_EQ(output_buffer, "info depth 1\n");
    EXPECT_EQ(capture_stdout([] { flush_output(true); }), "info depth 1\n");
    EXPECT_TRUE(output_buffer.empty());
}

// The expected text fixes the order: every analysis line first, then one currline, one currmove
// and one hashfull line.
TEST_F(OutputTest, FlushPrintsAnalysisThenTheLatestSingleLines) {
    search_state = SEARCH_THINKING;
    fill_output_buffers();
    std::string out = capture_stdout([] { flush_output(true); });
    EXPECT_EQ(out,
              "info depth 1 score cp 20\ninfo depth 2 score cp 10\ninfo currline e2e4 e7e5\n"
              "info depth 2 currmove d2d4 currmovenumber 2 nodes 40\ninfo hashfull 3\n");
    EXPECT_TRUE(output_buffers_empty());
}

TEST_F(OutputTest, UnforcedFlushesWaitForTheBufferInterval) {
    // A long interval, so that a slow machine cannot let it pass by itself.
    capture_stdout([] { parse_setoption("setoption name Buffer value 100000"); });
    search_state = SEARCH_THINKING;
    // Setting the last flush to now starts a fresh interval, so the first two appends stay
    // buffered.
    last_flush_time = gettime();
    EXPECT_EQ(capture_stdout([] { append_output("first\n"); }), "");
    EXPECT_EQ(capture_stdout([] { append_output("second\n"); }), "");
    // Once "Buffer" ms have passed the next flush prints everything collected.
    last_flush_time = gettime() - 100000;
    const u64 before = gettime();
    EXPECT_EQ(capture_stdout([] { append_output("third\n"); }), "first\nsecond\nthird\n");
    EXPECT_GE(last_flush_time, before);  // the flush restarts the interval
    // The interval restarted at the flush above, so "fourth" stays buffered.
    EXPECT_EQ(capture_stdout([] { append_output("fourth\n"); }), "");

    // With "Buffer" 0 every unforced flush during a search prints.
    capture_stdout([] { parse_setoption("setoption name Buffer value 0"); });
    // "fourth" was still buffered, so it comes out together with "fifth".
    EXPECT_EQ(capture_stdout([] { append_output("fifth\n"); }), "fourth\nfifth\n");
}

// With nothing buffered, a forced flush prints nothing and leaves last_flush_time at the arbitrary
// 12345.
TEST_F(OutputTest, ForcedFlushOfEmptyBuffersChangesNothing) {
    search_state = SEARCH_THINKING;
    last_flush_time = 12345;
    EXPECT_EQ(capture_stdout([] { flush_output(true); }), "");
    EXPECT_EQ(last_flush_time, 12345u);
}

// 5000 lines of about 60 bytes each, some 300 KB, must come out in one piece with nothing lost or
// reordered.
TEST_F(OutputTest, LargeOutputIsKeptWholeAndInOrder) {
    search_state = SEARCH_THINKING;
    last_flush_time = gettime();
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        std::string line = "info depth " + std::to_string(i) + " pv " + std::string(40, 'm') + "\n";
        expected += line;
        output_buffer += line;
    }
    EXPECT_EQ(capture_stdout([] { flush_output(true); }), expected);
}

// Reads debug.txt from the working directory.
std::vector<std::string> log_lines() { return lines_of(read_file("debug.txt")); }

// These banners open and close every debug session in the log.
const std::vector<std::string> START_LINES = {
    "***************************",
    "*** Starting Debug Mode ***",
    "***************************",
};
const std::vector<std::string> STOP_LINES = {
    "***************************",
    "*** Stopping Debug Mode ***",
    "***************************",
};

TEST_F(OutputTest, DebugLogRecordsCommandsAnswersAndFlushedLines) {
    ScratchDir dir;
    InputPipe in;
    // Text from outside is written as it is, never taken as a format.
    in.send("debug on\nuci\nsetoption name %s%n value 100%\n");
    // run_reader(3) handles the three sent lines; the final run_reader handles "debug off".
    run_reader(3);
    search_state = SEARCH_THINKING;
    capture_stdout([] { append_output("info depth 1\ninfo depth 2\n"); });
    search_state = SEARCH_IDLE;
    in.send("debug off\n");
    run_reader();

    std::vector<std::string> lines = log_lines();
    // 4 opening lines (three banners and the build line), 6 records (the uci command, its answer
    // summary, the setoption line, two info lines and "debug off"), then 4 closing lines (the
    // gettime line and three banners).
    ASSERT_EQ(lines.size(), 4u + 6u + 4u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(lines[i], START_LINES[i]);
    EXPECT_EQ(lines[3].rfind("BUILD: Tarn " TARN_VERSION ", ", 0), 0u);
    EXPECT_EQ(record_text(lines[4]), "uci");
    EXPECT_EQ(record_text(lines[5]), "id name/author; options; uciok");
    EXPECT_EQ(record_text(lines[6]), "setoption name %s%n value 100%");
    EXPECT_EQ(record_text(lines[7]), "info depth 1");
    EXPECT_EQ(record_text(lines[8]), "info depth 2");
    EXPECT_EQ(record_text(lines[9]), "debug off");
    // substr(11) skips the 11-character "gettime(): " prefix before the time stamp is checked.
    EXPECT_TRUE(lines[10].rfind("gettime(): ", 0) == 0 && is_time_stamp(lines[10].substr(11))) << lines[10];
    for (int i = 0; i < 3; i++) EXPECT_EQ(lines[11 + i], STOP_LINES[i]);
}

// Repeated "debug on" or "debug off" lines must add nothing, and "debug off" before any start must
// not even create the file.
TEST_F(OutputTest, DebugSwitchWritesBannersOnlyOnRealChanges) {
    ScratchDir dir;
    auto send = [](const char* line) { capture_stdout([line] { parse_setoption(line); }); };
    send("debug off");  // never started: nothing
    EXPECT_FALSE(std::filesystem::exists("debug.txt"));

    send("debug on");
    send("debug on");
    send("debug off");
    send("debug off");
    send("debug on");
    send("debug off");
    std::vector<std::string> lines = log_lines();
    // Two sessions of 8 lines each: four opening lines, one gettime line and three closing
    // banners.
    ASSERT_EQ(lines.size(), 2u * (4 + 1 + 3));
    for (int round = 0; round < 2; round++) {
        // In each session, l[4] is the gettime line and l[6] is the middle stop banner.
        const std::string* l = &lines[round * 8];
        EXPECT_EQ(l[1], START_LINES[1]);
        EXPECT_EQ(l[4].rfind("gettime(): ", 0), 0u);
        // Every start restarts the clock: almost no time passed here.
        EXPECT_LT(std::stoul(l[4].substr(11)), 1000u);
        EXPECT_EQ(l[6], STOP_LINES[1]);
    }
}

// A directory named debug.txt cannot be opened as the log, yet the reader still answers the next
// command and the debug option still reads as 1.
TEST_F(OutputTest, UnwritableDebugLogIsSkipped) {
    ScratchDir dir;
    std::filesystem::create_directory("debug.txt");
    InputPipe in;
    in.send("debug on\nsetoption name Foo value 1\n");
    EXPECT_EQ(run_reader(2), unknown_option("setoption name Foo value 1"));
    EXPECT_EQ(option_value(OPTION_DEBUG), 1);
}

}  // namespace
