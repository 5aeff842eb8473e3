// However the engine ends, no thread it started is left behind: a
// ThreadSanitizer build of the engine reports a thread that was never joined,
// and its exit code becomes 66.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/frontend/engine_process.h"
#include "tests/frontend/front_support.h"

namespace {

TEST(EngineExitTest, EveryWayOutJoinsTheWarmingThreads) {
    const struct {
        const char* name;
        const char* input;
    } cases[] = {
        {"quit", "uci\nsetoption name Hash value 32\nquit\n"},
        {"end of input", "uci\nsetoption name Hash value 32\n"},
        {"profile", "setoption name Hash value 32\nprofile 2\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const int err = open("stderr.txt", O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(err, 0);
        const EngineRun run = run_engine(dir.path, c.input, -1, false, err);
        close(err);
        EXPECT_TRUE(exited_with(run, 0)) << c.name << ": status " << run.status;
        EXPECT_EQ(read_file(dir.path / "stderr.txt"), "") << c.name;
    }
}

}  // namespace
