/*
 * Checks the POSIX console input helpers on pipes and signals, and the file openers on
 * directories, FIFOs, devices and hard links. The pipe test walks one pipe through empty, filled,
 * drained, closed for writing and closed outright, with is_console, input_waiting and read_input
 * checked at each state. The signal test shows read_input keeps reading after an interrupted read.
 * The file tests show open_regular_file opens only regular files, and open_regular_file_apart
 * refuses whichever name leads to a file already open.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/console.h"
#include "platform/file_open.h"

namespace {

TEST(ConsoleTest, PipeIsNoConsoleAndReportsWaitingInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(is_console(fds[0]), 0);
    EXPECT_EQ(input_waiting(fds[0]), 0);
    ASSERT_EQ(write(fds[1], "go\n", 3), 3);
    EXPECT_NE(input_waiting(fds[0]), 0);
    char buf[16];
    EXPECT_EQ(read_input(fds[0], buf, sizeof buf), 3);
    EXPECT_EQ(std::memcmp(buf, "go\n", 3), 0);
    EXPECT_EQ(input_waiting(fds[0]), 0);
    close(fds[1]);
    // The end of input counts as waiting: the read returns at once with 0.
    EXPECT_NE(input_waiting(fds[0]), 0);
    EXPECT_EQ(read_input(fds[0], buf, sizeof buf), 0);
    close(fds[0]);
    // fds[0] is closed here, so the descriptor is invalid and the read fails with -1.
    EXPECT_EQ(read_input(fds[0], buf, sizeof buf), -1);
    EXPECT_NE(input_waiting(fds[0]), 0);  // a failed query says "read"
}

void on_alarm(int) {}

TEST(ConsoleTest, ReadIsRepeatedWhenASignalInterruptsIt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction sa {}, old {};
    sa.sa_handler = on_alarm;
    sa.sa_flags = 0;  // no automatic restart: the read sees EINTR
    sigaction(SIGALRM, &sa, &old);

    // Only this thread takes the alarm.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    // A new thread inherits the signal mask, so blocking SIGALRM before starting the writer keeps
    // the alarm off it; unblocking right after lets only this thread take it.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread writer([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        (void)!write(fd, "stop\n", 5);
    });
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);

    itimerval timer{};
    // The alarm fires after 20 ms, long before the writer's 150 ms write, so the first read is
    // interrupted; getting all 5 bytes shows read_input went back to reading.
    timer.it_value.tv_usec = 20000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    char buf[16];
    long n = read_input(fds[0], buf, sizeof buf);
    writer.join();
    // Restores the earlier SIGALRM handler so later tests are not affected.
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(n, 5);
    close(fds[0]);
    close(fds[1]);
}

TEST(FileOpenTest, OnlyRegularFilesOpenAndNothingBlocks) {
    char tmpl[] = "/tmp/tarn_open_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::path dir = tmpl;
    std::string fifo = (dir / "fifo").string();
    // Opening a FIFO for reading with no writer would wait for one, so this test only ends if the
    // FIFO is refused without being opened.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string plain = (dir / "plain.txt").string();

    std::FILE* f = open_regular_file(plain.c_str(), "r");
    EXPECT_EQ(f, nullptr);  // does not exist yet
    // Mode "a" creates the file that "r" could not open above.
    f = open_regular_file(plain.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    f = open_regular_file(plain.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "line\n");
    std::fclose(f);

    for (const char* mode : {"r", "a", "w"}) {
        EXPECT_EQ(open_regular_file(dir.c_str(), mode), nullptr) << mode;
        EXPECT_EQ(open_regular_file(fifo.c_str(), mode), nullptr) << mode;
    }
    EXPECT_EQ(open_regular_file("/dev/null", "r"), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(FileOpenTest, TheOpenFileItselfIsRefusedUnderAnyName) {
    char tmpl[] = "/tmp/tarn_open_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::path dir = tmpl;
    const std::string kept = (dir / "kept.txt").string(), link = (dir / "link.txt").string(),
                      other = (dir / "other.txt").string();
    for (const std::string& name : {kept, other}) {
        std::FILE* f = std::fopen(name.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("old\n", f);
        std::fclose(f);
    }
    // A hard link gives the same file a second name, so the refusal below must go by the file
    // itself, not by its path.
    ASSERT_EQ(::link(kept.c_str(), link.c_str()), 0);
    std::FILE* open_one = open_regular_file(kept.c_str(), "r");
    ASSERT_NE(open_one, nullptr);
    for (const std::string& name : {kept, link})
        for (const char* mode : {"w", "a", "r"})
            EXPECT_EQ(open_regular_file_apart(name.c_str(), mode, open_one), nullptr) << name << " " << mode;
    char buf[16] = {};
    EXPECT_NE(std::fgets(buf, sizeof buf, open_one), nullptr);
    EXPECT_STREQ(buf, "old\n");  // nothing truncated it

    // A different file still opens, and "w" truncates its "old" line to zero bytes.
    std::FILE* f = open_regular_file_apart(other.c_str(), "w", open_one);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(std::filesystem::file_size(other), 0u);
    std::fclose(open_one);
    std::filesystem::remove_all(dir);
}

}  // namespace
