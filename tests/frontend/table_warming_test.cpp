// "readyok" between searches means the tables' pages are in: the first search
// after start-up or after a "Hash" change does not fault them in on its clock.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/frontend/engine_session.h"
#include "tests/frontend/front_support.h"

namespace {

// The engine's resident memory in MB, -1 when it cannot be read.
long resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb / 1024;
        }
    return -1;
}

TEST(TableWarmingTest, ReadyokComesWithTheTableResident) {
    ScratchDir dir;
    EngineSession e(dir.path);
    e.send("uci\n");
    ASSERT_NE(e.wait_for("uciok", 10000), "");
    e.send("isready\n");
    ASSERT_EQ(e.wait_for("readyok", 10000), "readyok");
    EXPECT_GE(resident_mb(e.pid), 128) << "the default table of 128 MB";
    // A new size: the old table goes, the new one is in before "readyok".
    e.send("setoption name Hash value 320\nisready\n");
    ASSERT_EQ(e.wait_for("readyok", 10000), "readyok");
    EXPECT_GE(resident_mb(e.pid), 320);
    e.send("setoption name Hash value 16\nisready\n");
    ASSERT_EQ(e.wait_for("readyok", 10000), "readyok");
    const long mb = resident_mb(e.pid);
    EXPECT_GE(mb, 16);
    EXPECT_LT(mb, 128);
    e.send("quit\n");
}

}  // namespace
