// "readyok" between searches means the tables' pages are in: the first search
// after start-up or after a "Hash" change does not fault them in on its clock.
#include <gtest/gtest.h>

#include <chrono>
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

// How long "isready" waits at most for a table to come in.
constexpr long WAIT_CAP_MS = 1000;

// Sends lines, then "isready". At "readyok" the table of mb is in, unless the
// wait for it reached its cap: a busy machine may warm it more slowly, but
// then the answer took that long.
void expect_ready_with_table(EngineSession& e, const std::string& lines, long mb, const char* what) {
    const auto t = std::chrono::steady_clock::now();
    e.send(lines + "isready\n");
    ASSERT_EQ(e.wait_for("readyok", 10000), "readyok") << what;
    const long waited = ms_since(t);
    const long resident = resident_mb(e.pid);
    if (resident < mb) {
        EXPECT_GE(waited, WAIT_CAP_MS) << what << ": readyok with " << resident << " MB in";
    }
}

TEST(TableWarmingTest, ReadyokComesWithTheTableResident) {
    ScratchDir dir;
    EngineSession e(dir.path);
    e.send("uci\n");
    ASSERT_NE(e.wait_for("uciok", 10000), "");
    expect_ready_with_table(e, "", 128, "the default table of 128 MB");
    // A new size: the old table goes, the new one is in before "readyok".
    expect_ready_with_table(e, "setoption name Hash value 320\n", 320, "Hash 320");
    expect_ready_with_table(e, "setoption name Hash value 16\n", 16, "Hash 16");
    EXPECT_LT(resident_mb(e.pid), 128) << "the table of 320 MB is gone";
    e.send("quit\n");
}

}  // namespace
