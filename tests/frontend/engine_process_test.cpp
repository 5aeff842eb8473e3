// Runs the real engine binary with a scripted session.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/frontend/front_support.h"

namespace {

struct EngineRun {
    std::string out;
    int status = -1;  // as from waitpid; -1 when it had to be killed
};

// Starts the engine in dir with input on stdin; stdout_fd < 0 captures the output.
EngineRun run_engine(const std::filesystem::path& dir, const std::string& input, int stdout_fd = -1,
               bool keep_input_open = false) {
    EngineRun run;
    int in[2], out[2] = {-1, -1};
    if (pipe(in) != 0) return run;
    if (stdout_fd < 0 && pipe(out) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(stdout_fd >= 0 ? stdout_fd : out[1], 1);
        close(in[0]);
        close(in[1]);
        if (out[0] >= 0) close(out[0]);
        if (out[1] >= 0) close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(TARN_BINARY, TARN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    if (out[1] >= 0) close(out[1]);
    std::thread feeder([&] {
        (void)!write(in[1], input.data(), input.size());
        if (!keep_input_open) close(in[1]);
    });
    if (out[0] >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
    }
    feeder.join();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (keep_input_open) close(in[1]);
    run.status = status;
    return run;
}

bool exited_with(const EngineRun& run, int code) {
    return run.status != -1 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}

class EngineProcessTest : public ::testing::Test {
protected:
    ScratchDir dir;  // no book, no ini file, no personalities folder
};

// The banner, then the book's notice of a folder without a book file.
void expect_banner(const std::vector<std::string>& lines) {
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Tarn " TARN_VERSION " UCI chess engine");
    EXPECT_EQ(lines[1], "by Anselm Ruvik and Ivor Brannock");
    EXPECT_TRUE(fits_pattern(lines[2], "Built Aaa _# ####, ##:##:##")) << lines[2];
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Cannot open Book.obk, a small internal book will be used instead!");
}

void expect_uci_answer(const std::vector<std::string>& lines, std::size_t at) {
    ASSERT_GE(lines.size(), at + 39);
    EXPECT_EQ(lines[at], "id name Tarn " TARN_VERSION);
    EXPECT_EQ(lines[at + 1], "id author Ivor Brannock and Anselm Ruvik");
    for (std::size_t i = 0; i < 36; i++) EXPECT_EQ(lines[at + 2 + i].rfind("option name ", 0), 0u) << lines[at + 2 + i];
    EXPECT_EQ(lines[at + 2], "option name Hash type spin default 128 min 1 max 2048");
    EXPECT_EQ(lines[at + 37], "option name Inifilepath type string default default.ini");
    EXPECT_EQ(lines[at + 38], "uciok");
}

TEST_F(EngineProcessTest, UciSessionEndsWithQuit) {
    EngineRun run = run_engine(dir.path, "uci\nquit\nuci\n");
    EXPECT_TRUE(exited_with(run, 0));
    std::vector<std::string> lines = lines_of(run.out);
    expect_banner(lines);
    expect_uci_answer(lines, 5);
    EXPECT_EQ(lines.size(), 5u + 39u);  // nothing after "quit"
}

TEST_F(EngineProcessTest, EndOfInputEndsTheProgramAfterTheLastLine) {
    // The last line has no line feed and still runs.
    EngineRun run = run_engine(dir.path, "setoption name Hash value 0\r\nsetoption name Foo value 1\nuci");
    EXPECT_TRUE(exited_with(run, 0));
    std::vector<std::string> lines = lines_of(run.out);
    expect_banner(lines);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[5], "info string ERROR: Value Out of Bound!");
    EXPECT_EQ(lines[6], "info string ERROR: Unknown Option: setoption name Foo value 1");
    expect_uci_answer(lines, 7);
    EXPECT_EQ(lines.size(), 7u + 39u);
}

TEST_F(EngineProcessTest, DebugLogIsWrittenInTheWorkingDirectory) {
    EngineRun run = run_engine(dir.path, "debug on\nuci\ndebug off\nquit\n");
    EXPECT_TRUE(exited_with(run, 0));
    std::string log = read_file(dir.path / "debug.txt");
    EXPECT_NE(log.find("*** Starting Debug Mode ***\n***************************\nBUILD: Tarn " TARN_VERSION), std::string::npos) << log;
    EXPECT_NE(log.find(": uci\n"), std::string::npos);
    EXPECT_NE(log.find(": id name/author; options; uciok\n"), std::string::npos);
    EXPECT_NE(log.find("*** Stopping Debug Mode ***"), std::string::npos);
}

TEST_F(EngineProcessTest, ClosedOutputEndsTheProgramQuietly) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    close(out[0]);  // nobody reads: every write fails
    // Input stays open, so only the failed write can end the program.
    EngineRun run = run_engine(dir.path, "uci\n", out[1], true);
    close(out[1]);
    EXPECT_TRUE(exited_with(run, 0)) << run.status;
}

}  // namespace
