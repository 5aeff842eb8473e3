// Replays of what one engine process searched in real games, through the
// binary: the last search of each met scores that its predecessors left
// behind (a node a node limit stopped, a learned root score) and once took
// them for exact, claiming a mate shorter than the real one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/frontend/engine_session.h"
#include "tests/frontend/front_support.h"

namespace {

// What the last search of the replay printed. A file of "position<TAB>nodes"
// lines is replayed after the set-up lines; a UCI script is sent as it stands.
// Each search is waited for: a line sent during it would stop it.
std::vector<std::string> last_search_of(const std::string& file, bool tab_separated, const std::string& setup) {
    ScratchDir dir;
    EngineSession e(dir.path);
    std::vector<std::string> commands;
    std::ifstream in(std::string(TARN_TEST_DATA) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::string line;
    while (std::getline(in, line)) {
        if (!tab_separated) {
            commands.push_back(line);
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        commands.push_back(line.substr(0, tab));
        commands.push_back("go nodes " + line.substr(tab + 1));
    }
    e.send(setup);
    std::size_t from = e.lines.size();
    int searches = 0;
    for (const std::string& command : commands) {
        e.send(command + "\n");
        if (command == "isready") {
            EXPECT_EQ(e.wait_for("readyok", 60000), "readyok");
        }
        if (command.rfind("go", 0) != 0) continue;
        from = e.next;
        // A search of 300,000 nodes, slowed down by a sanitizer and a busy machine.
        if (e.wait_for("bestmove", 120000).empty()) {
            ADD_FAILURE() << file << ": no bestmove for search " << searches + 1;
            break;
        }
        searches++;
    }
    e.send("quit\n");
    e.finish();
    EXPECT_GT(searches, 40) << file;
    return std::vector<std::string>(e.lines.begin() + static_cast<std::ptrdiff_t>(from), e.lines.end());
}

struct Replay {
    const char* file;
    bool tab_separated;
    const char* setup;
    int shortest;  // the real mate, in moves, of the last search's position
};

void PrintTo(const Replay& r, std::ostream* os) { *os << r.file; }

class GameReplaysTest : public ::testing::TestWithParam<Replay> {};

TEST_P(GameReplaysTest, TheLastSearchClaimsNoMateShorterThanTheReal) {
    const Replay& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Some 150 million nodes: minutes under the sanitizers, which the search
    // code meets in the other replay and the other tests.
    if (!c.tab_separated) GTEST_SKIP() << "too long for the sanitizer build";
#endif
    const std::vector<std::string> lines = last_search_of(c.file, c.tab_separated, c.setup);
    int scored = 0;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(" score ");
        if (line.rfind("info", 0) != 0 || at == std::string::npos) continue;
        scored++;
        int n = 0;
        if (std::sscanf(line.c_str() + at, " score mate %d", &n) == 1) {
            EXPECT_GE(n, c.shortest) << line;
        }
    }
    EXPECT_GT(scored, 5);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("bestmove", 0), 0u);
}

// Each replay takes its own test, so that the two can run side by side.
INSTANTIATE_TEST_SUITE_P(
    Games, GameReplaysTest,
    ::testing::Values(
        // A node limit stopped a node of the last search but one, below this
        // root, after a move had raised its alpha.
        Replay{"interrupted-game.tsv", true,
               "uci\nsetoption name OwnBook value false\nsetoption name Hash value 64\nucinewgame\nisready\n", 9},
        // Three-piece games, both sides searched by one process: a defender's
        // learned mate at ply 1.
        Replay{"both-sides-games.txt", false, "", 7}),
    [](const ::testing::TestParamInfo<Replay>& replay) {
        return std::string(replay.param.tab_separated ? "InterruptedGame" : "BothSidesGames");
    });

}  // namespace
