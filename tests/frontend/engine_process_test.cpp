// Runs the real engine binary with a scripted session.
#include <gtest/gtest.h>

#include "tests/frontend/engine_process.h"
#include "tests/frontend/front_support.h"

namespace {

// Each test gets a fresh scratch directory as the engine's working directory.
class EngineProcessTest : public ::testing::Test {
protected:
    ScratchDir dir;  // no book, no ini file, no personalities folder
};

// The banner, then the book's notice of a folder without a book file.
void expect_banner(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Tarn " TARN_VERSION " UCI chess engine");
    EXPECT_EQ(lines[1], "by Anselm Ruvik and Ivor Brannock");
    // The build stamp is checked only by its form, because its text differs from one build to the
    // next.
    EXPECT_TRUE(fits_pattern(lines[2], "Built Aaa _# ####, ##:##:##")) << lines[2];
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Cannot open Book.obk, a small internal book will be used instead!");
}

void expect_uci_answer(const std::vector<std::string>& lines, std::size_t at) {
    // The answer takes 39 lines: two id lines, 36 option lines and "uciok".
    ASSERT_GE(lines.size(), at + 39);
    EXPECT_EQ(lines[at], "id name Tarn " TARN_VERSION);
    EXPECT_EQ(lines[at + 1], "id author Ivor Brannock and Anselm Ruvik");
    for (std::size_t i = 0; i < 36; i++) EXPECT_EQ(lines[at + 2 + i].rfind("option name ", 0), 0u) << lines[at + 2 + i];
    // The first and last option lines pin both ends of the option list.
    EXPECT_EQ(lines[at + 2], "option name Hash type spin default 128 min 1 max 2048");
    EXPECT_EQ(lines[at + 37], "option name Inifilepath type string default default.ini");
    EXPECT_EQ(lines[at + 38], "uciok");
}

// The index of the first line after the start-up notices, which end with the
// missing "default.ini".
std::size_t after_start_up(const std::vector<std::string>& lines) {
    for (std::size_t i = 4; i < lines.size(); i++)
        if (lines[i] == "Cannot open default.ini") return i + 1;
    // Returning the size makes later length checks fail instead of reading at a wrong index.
    ADD_FAILURE() << "no \"Cannot open default.ini\" line";
    return lines.size();
}

TEST_F(EngineProcessTest, UciSessionEndsWithQuit) {
    // The second "uci" comes after "quit" and is never answered.
    EngineRun run = run_engine(dir.path, "uci\nquit\nuci\n");
    EXPECT_TRUE(exited_with(run, 0));
    std::vector<std::string> lines = lines_of(run.out);
    expect_banner(lines);
    std::size_t at = after_start_up(lines);
    expect_uci_answer(lines, at);
    EXPECT_EQ(lines.size(), at + 39u);  // nothing after "quit"
}

TEST_F(EngineProcessTest, EndOfInputEndsTheProgramAfterTheLastLine) {
    // The last line has no line feed and still runs.
    EngineRun run = run_engine(dir.path, "setoption name Hash value 0\r\nsetoption name Foo value 1\nuci");
    EXPECT_TRUE(exited_with(run, 0));
    std::vector<std::string> lines = lines_of(run.out);
    expect_banner(lines);
    std::size_t at = after_start_up(lines);
    ASSERT_GE(lines.size(), at + 2);
    // The two error lines come before the "uci" answer, in input order.
    EXPECT_EQ(lines[at], "info string ERROR: Value Out of Bound!");
    EXPECT_EQ(lines[at + 1], "info string ERROR: Unknown Option: setoption name Foo value 1");
    expect_uci_answer(lines, at + 2);
    EXPECT_EQ(lines.size(), at + 2 + 39u);
}

TEST_F(EngineProcessTest, DebugLogIsWrittenInTheWorkingDirectory) {
    EngineRun run = run_engine(dir.path, "debug on\nuci\ndebug off\nquit\n");
    EXPECT_TRUE(exited_with(run, 0));
    // The debug log file lands in the working directory the engine was started in.
    std::string log = read_file(dir.path / "debug.txt");
    EXPECT_NE(log.find("*** Starting Debug Mode ***\n***************************\nBUILD: Tarn " TARN_VERSION), std::string::npos) << log;
    EXPECT_NE(log.find(": uci\n"), std::string::npos);
    // The log records an incoming command with ": uci" and sums up the reply in one line.
    EXPECT_NE(log.find(": id name/author; options; uciok\n"), std::string::npos);
    EXPECT_NE(log.find("*** Stopping Debug Mode ***"), std::string::npos);
}

TEST_F(EngineProcessTest, ClosedOutputEndsTheProgramQuietly) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // With the read end closed, writes to this pipe fail.
    close(out[0]);  // nobody reads: every write fails
    // Input stays open, so only the failed write can end the program.
    EngineRun run = run_engine(dir.path, "uci\n", out[1], true);
    close(out[1]);
    // A failed write still ends the program with code 0.
    EXPECT_TRUE(exited_with(run, 0)) << run.status;
}

TEST_F(EngineProcessTest, LearningFileIsCreatedAtStartAndWrittenOnQuit) {
    const std::filesystem::path learn = dir.path / "learn.lrn";
    EngineRun run = run_engine(dir.path, "setoption name Learning value false\nquit\n");  // no save
    EXPECT_TRUE(exited_with(run, 0));
    ASSERT_TRUE(std::filesystem::exists(learn));
    // Learning off leaves the file that start-up created empty.
    EXPECT_EQ(std::filesystem::file_size(learn), 0u);
    run = run_engine(dir.path, "quit\n");
    EXPECT_TRUE(exited_with(run, 0));
    // A plain quit writes the file at its full size, all zero bytes here because nothing was
    // learned.
    EXPECT_EQ(read_file(learn), std::string(1152000, '\0'));
    // The end of the input saves as "quit" does.
    std::filesystem::remove(learn);
    run = run_engine(dir.path, "uci\n");
    EXPECT_TRUE(exited_with(run, 0));
    // End of input alone, with no "quit", writes the same file.
    EXPECT_EQ(read_file(learn), std::string(1152000, '\0'));
}

TEST_F(EngineProcessTest, LearningFileRoundTripsAndLearningOffKeepsIt) {
    const std::filesystem::path learn = dir.path / "learn.lrn";
    // Depths of 10 and 1 plies, scores -35 and 7.
    const std::string head = two_learn_records(10, -35, 1, 7);
    write_file(learn, head);
    EngineRun run = run_engine(dir.path, "setoption name Learning value false\nquit\n");
    EXPECT_TRUE(exited_with(run, 0));
    // With learning off, records already in the file stay byte for byte.
    EXPECT_EQ(read_file(learn), head);
    run = run_engine(dir.path, "quit\n");
    EXPECT_TRUE(exited_with(run, 0));
    // A quit with learning on keeps the loaded records at the front and fills the rest of the file
    // with zero bytes.
    EXPECT_EQ(read_file(learn), head + std::string(1152000 - head.size(), '\0'));
}

TEST_F(EngineProcessTest, StartUpReadsDefaultIniAndListsThePersonalities) {
    // The CRLF ending is accepted, and the bad value gives the error checked below.
    write_file(dir.path / "default.ini", "setoption name Hash value 0\r\n");
    std::filesystem::create_directory(dir.path / "personalities");
    // An empty .ini file is enough to add its name to the Personality choices.
    write_file(dir.path / "personalities" / "attack.ini", "");
    EngineRun run = run_engine(dir.path, "uci\nquit\n");
    EXPECT_TRUE(exited_with(run, 0));
    std::vector<std::string> lines = lines_of(run.out);
    expect_banner(lines);
    auto at = std::find(lines.begin(), lines.end(), "info string Loading ini file 'default.ini'");
    ASSERT_NE(at, lines.end()) << run.out;
    ASSERT_NE(at + 1, lines.end());
    // The error follows its loading message directly, so default.ini is read line by line while
    // the engine starts.
    EXPECT_EQ(at[1], "info string ERROR: Value Out of Bound!");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "option name Personality type combo default main var main var attack"),
              lines.end())
        << run.out;
}

}  // namespace
