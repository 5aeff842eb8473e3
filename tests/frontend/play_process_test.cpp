// The real binary playing through pipes: "go" with its limits, "stop",
// "isready" and "ponderhit" during a search, roots without moves, "bench".
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "tests/frontend/engine_session.h"
#include "tests/frontend/front_support.h"

namespace {

// No book file and no book from the internal lines: every "go" searches.
const char* const SETUP = "uci\nsetoption name OwnBook value false\nisready\n";

// What an answer that an idle machine gives at once may take on a busy 2-core
// one: the engine gets a share of a core, and its first searches also pay for
// the fresh pages of its tables (well over a second has been seen). A bound
// that only shows that an answer comes, and comes without waiting for the end
// of something else, leaves this much; the budgets themselves are tested on
// the time formula.
constexpr int BUSY_MS = 3000;

class PlayProcessTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override { init_tables_once(); }
};

// The words of a line.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The value after key in an "info" line, or "".
std::string field(const std::string& line, const std::string& key) {
    const std::vector<std::string> w = words(line);
    for (std::size_t i = 0; i + 1 < w.size(); i++)
        if (w[i] == key) return w[i + 1];
    return "";
}

// The coordinate texts of the legal moves of fen.
std::vector<std::string> legal_moves(const char* fen) {
    capture_stdout([fen] { parse_fen(fen); });
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, root_position, list);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
        char buf[6];
        format_move(list[i].move, buf);
        out.push_back(buf);
    }
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Starts a session and waits until it has taken the set-up lines.
void start(EngineSession& e, const std::string& position = "position startpos\n") {
    e.send(SETUP);
    ASSERT_EQ(e.wait_for("readyok", 5000), "readyok");
    e.send(position);
}

TEST_F(PlayProcessTest, StrayPonderhitIsIgnored) {
    EngineSession e(dir.path);
    start(e);
    e.send("ponderhit\nisready\n");
    EXPECT_EQ(e.wait_for("readyok", BUSY_MS), "readyok");
    e.send("quit\n");
    const int status = e.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const std::string& line : e.lines) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
}

TEST_F(PlayProcessTest, ProfileEndsTheProgram) {
    EngineSession e(dir.path);
    e.send("profile 0\nuci\n");
    const int status = e.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const std::string& line : e.lines) EXPECT_NE(line, "uciok");
}

TEST_F(PlayProcessTest, DepthSearchReportsEveryIterationAndALegalMove) {
    EngineSession e(dir.path);
    start(e);
    e.send("go depth 4\n");
    const std::string best = e.wait_for("bestmove", 10000);
    std::vector<int> depths;
    for (const std::string& line : e.lines)
        if (line.rfind("info multipv", 0) == 0) depths.push_back(std::stoi(field(line, "depth")));
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.front(), 1);
    EXPECT_EQ(depths.back(), 4);
    for (int d = 1; d <= 4; d++) EXPECT_TRUE(std::find(depths.begin(), depths.end(), d) != depths.end()) << d;
    const std::vector<std::string> w = words(best);
    ASSERT_EQ(w.size(), 4u) << best;
    EXPECT_TRUE(contains(legal_moves(START_FEN), w[1])) << best;
    EXPECT_EQ(w[2], "ponder");
}

// The node count of the last result line of a "go nodes" search in a fresh engine.
u64 nodes_searched(const std::filesystem::path& dir, u64 limit) {
    std::filesystem::create_directory(dir);
    EngineSession e(dir);
    start(e, "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8\n");
    e.send("go nodes " + std::to_string(limit) + "\n");
    EXPECT_NE(e.wait_for("bestmove", 20000), "");
    std::string last;
    for (const std::string& line : e.lines)
        if (line.rfind("info multipv", 0) == 0) last = line;
    return last.empty() ? 0 : std::stoull(field(last, "nodes"));
}

TEST_F(PlayProcessTest, NodeLimitStopsAtTheSameNodeEveryTime) {
    const u64 first = nodes_searched(dir.path / "first", 20000);
    EXPECT_GE(first, 20000u);
    EXPECT_LE(first, 20003u);
    EXPECT_EQ(nodes_searched(dir.path / "second", 20000), first);
}

// Milliseconds from the "go" line to its "bestmove"; -1 when none came in timeout.
long answer_time(EngineSession& e, const std::string& go, int timeout, std::string* best = nullptr) {
    const auto t = std::chrono::steady_clock::now();
    e.send(go + "\n");
    const std::string line = e.wait_for("bestmove", timeout);
    if (best) *best = line;
    return line.empty() ? -1 : ms_since(t);
}

TEST_F(PlayProcessTest, TimedSearchesAnswerInTime) {
    struct {
        const char* go;
        long at_least, at_most;
        std::vector<std::string> only = {};  // the moves it may answer, when not every legal one
    } cases[] = {
        {"go movetime 300", 250, 300 + BUSY_MS},
        // The listed moves only, and still by the clock.
        {"go wtime 1000 btime 1000 searchmoves e2e4 d2d4", 0, BUSY_MS, {"e2e4", "d2d4"}},
        {"go movetime 200 searchmoves g1f3", 150, 200 + BUSY_MS, {"g1f3"}},
        {"go wtime 1000 btime 1000 winc 10 binc 10", 0, BUSY_MS},
        // Stopped at once, still with a legal move.
        {"go movetime 0", 0, BUSY_MS},
        {"go nodes 1", 0, BUSY_MS},
        {"go wtime 0 btime 0", 0, BUSY_MS},
        {"go wtime -50 btime -50", 0, BUSY_MS},
    };
    const std::vector<std::string> legal = legal_moves(START_FEN);
    for (const auto& c : cases) {
        EngineSession e(dir.path);
        start(e);
        std::string best;
        const long ms = answer_time(e, c.go, 2 * BUSY_MS, &best);
        EXPECT_GE(ms, c.at_least) << c.go;
        EXPECT_LE(ms, c.at_most) << c.go;
        const std::vector<std::string> w = words(best);
        ASSERT_GE(w.size(), 2u) << c.go;
        EXPECT_TRUE(contains(c.only.empty() ? legal : c.only, w[1])) << c.go << ": " << best;
    }
}

// "mate" ends no search by itself: the other limits of the line end it, and
// with none it searches as a bare "go" does, until "Max depth" or a command.
TEST_F(PlayProcessTest, MateSearchEndsByItsLimitsOrAtMaxDepth) {
    // No mate in 2 here: only a limit can end these searches.
    const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const std::string position = std::string("position fen ") + KIWIPETE + "\n";
    const struct {
        const char* go;
        long at_least, at_most;
        long clock;  // the engine's own time, as its last result line shows it, stays within this clock
    } cases[] = {
        {"go mate 2 movetime 300", 250, 300 + BUSY_MS, 0},
        {"go mate 2 wtime 1000 btime 1000", 0, BUSY_MS, 1000},
    };
    for (const auto& c : cases) {
        EngineSession e(dir.path);
        start(e, position);
        std::string best;
        const long ms = answer_time(e, c.go, 2 * BUSY_MS, &best);
        EXPECT_GE(ms, c.at_least) << c.go;
        EXPECT_LE(ms, c.at_most) << c.go;
        if (words(best).size() < 2) {
            ADD_FAILURE() << c.go << ": no bestmove";
            continue;
        }
        EXPECT_TRUE(contains(legal_moves(KIWIPETE), words(best)[1])) << c.go << ": " << best;
        if (c.clock == 0) continue;
        std::string last;
        for (const std::string& line : e.lines)
            if (line.rfind("info multipv", 0) == 0) last = line;
        const std::string time = field(last, "time");
        ASSERT_NE(time, "") << c.go << ": " << last;
        EXPECT_LE(std::stol(time), c.clock) << c.go << ": " << last;
    }
    EngineSession e(dir.path);
    start(e, position);
    e.send("go mate 2\n");
    EXPECT_EQ(e.wait_for("bestmove", 1000), "");
    e.send("stop\n");
    EXPECT_NE(e.wait_for("bestmove", 2 * BUSY_MS), "");
    // A mate in one: the search reaches "Max depth" at once and answers by itself.
    e.send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\ngo mate 1\n");
    EXPECT_EQ(e.wait_for("bestmove", BUSY_MS), "bestmove a1a8");
}

TEST_F(PlayProcessTest, InfiniteSearchAnswersIsreadyAndStopsOnlyOnStop) {
    EngineSession e(dir.path);
    start(e);
    e.send("go infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t = std::chrono::steady_clock::now();
    e.send("isready\n");
    EXPECT_EQ(e.wait_for("readyok", 2 * BUSY_MS), "readyok");
    EXPECT_LE(ms_since(t), BUSY_MS);
    EXPECT_EQ(e.wait_for("bestmove", 300), "");  // still searching
    t = std::chrono::steady_clock::now();
    e.send("stop\n");
    EXPECT_NE(e.wait_for("bestmove", 2 * BUSY_MS), "");
    EXPECT_LE(ms_since(t), BUSY_MS);
}

TEST_F(PlayProcessTest, PonderSearchPlaysAfterPonderhitWithinTheClock) {
    EngineSession e(dir.path);
    start(e, "position startpos moves e2e4\n");
    e.send("go ponder wtime 2000 btime 2000\n");
    EXPECT_EQ(e.wait_for("bestmove", 400), "");  // no move before "ponderhit"
    // The pondering took the whole budget: the move comes at once.
    const long ms = answer_time(e, "ponderhit", 2 * BUSY_MS);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, BUSY_MS);
}

TEST_F(PlayProcessTest, SearchThatEndsByItselfWaitsForStop) {
    // "Max depth" ends the search long before anyone says "stop".
    EngineSession e(dir.path);
    start(e, "setoption name Max depth value 2\nposition startpos\n");
    e.send("go infinite\n");
    EXPECT_EQ(e.wait_for("bestmove", 1000), "");
    const auto t = std::chrono::steady_clock::now();
    e.send("stop\n");
    EXPECT_NE(e.wait_for("bestmove", 2 * BUSY_MS), "");
    EXPECT_LE(ms_since(t), BUSY_MS);
}

// An obvious move (one legal move, or one move searched) is still searched
// under "infinite": clock words on the line do not make it a timed move.
TEST_F(PlayProcessTest, InfiniteWithClockWordsWaitsForStopEvenWithOneMove) {
    const char* const ONE_MOVE = "position fen 7k/8/8/8/8/8/1r6/K7 w - - 0 1\n";
    const struct {
        const char* position;
        const char* go;
        const char* move;
    } cases[] = {
        {"position startpos\n", "go infinite wtime 1 searchmoves e2e4", "e2e4"},
        {ONE_MOVE, "go infinite btime 5", "a1b2"},
        {ONE_MOVE, "go infinite winc 5", "a1b2"},
        {ONE_MOVE, "go infinite movestogo 1", "a1b2"},
    };
    EngineSession e(dir.path);
    start(e);
    for (const auto& c : cases) {
        e.send(c.position);
        e.send(std::string(c.go) + "\n");
        EXPECT_EQ(e.wait_for("bestmove", 500), "") << c.go;
        e.send("stop\n");
        const std::string best = e.wait_for("bestmove", 2 * BUSY_MS);
        ASSERT_GE(words(best).size(), 2u) << c.go;
        EXPECT_EQ(words(best)[1], c.move) << c.go;
    }
    // A timed game still plays the only move.
    e.send(ONE_MOVE);
    e.send("go wtime 60000 btime 60000\n");
    const std::vector<std::string> best = words(e.wait_for("bestmove", BUSY_MS));
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[1], "a1b2");
}

// A GUI that dies leaves no engine behind: the end of the input during a
// search that only a command could end acts as "quit" at once.
TEST_F(PlayProcessTest, EndOfInputDuringASearchQuitsAtOnce) {
    const std::filesystem::path learn = dir.path / "learn.lrn";
    // Depths of one and two plies, scores 5 and 6.
    const std::string head = two_learn_records(1, 5, 2, 6);
    for (const char* go : {"go infinite", "go ponder wtime 60000 btime 60000", "go", "go searchmoves e2e4 d2d4",
                           "go infinite searchmoves e2e4", "go mate 30"}) {
        write_file(learn, head);
        EngineSession e(dir.path);
        start(e);
        e.send(std::string(go) + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto t = std::chrono::steady_clock::now();
        const int status = e.finish(5);
        EXPECT_LE(ms_since(t), BUSY_MS) << go;
        EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << go << ": " << status;
        for (const std::string& line : e.lines) EXPECT_NE(line.rfind("bestmove", 0), 0u) << go << ": " << line;
        // Saved as "quit" saves: the table read at start, whole.
        EXPECT_EQ(read_file(learn), head + std::string(1152000 - head.size(), '\0')) << go;
    }
    // A search with limits of its own still answers first.
    EngineSession e(dir.path);
    start(e);
    e.send("go depth 3\n");
    const int status = e.finish(10);
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::any_of(e.lines.begin(), e.lines.end(),
                            [](const std::string& line) { return line.rfind("bestmove", 0) == 0; }));
    EXPECT_EQ(std::filesystem::file_size(learn), 1152000u);
}

TEST_F(PlayProcessTest, RootWithoutMovesAnswersNullMove) {
    struct {
        const char* fen;
        const char* score;
    } cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "score mate 0"},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0"},       // stalemate
    };
    for (const auto& c : cases) {
        EngineSession e(dir.path);
        start(e, std::string("position fen ") + c.fen + "\n");
        e.send("go depth 3\n");
        EXPECT_EQ(e.wait_for("bestmove", BUSY_MS), "bestmove 0000") << c.fen;
        bool scored = false;
        for (const std::string& line : e.lines) scored |= line.rfind("info", 0) == 0 && line.find(c.score) != std::string::npos;
        EXPECT_TRUE(scored) << c.fen;
    }
}

// The count of the "perft 3" line that follows.
std::string perft3(EngineSession& e) {
    e.send("perft 3\n");
    const std::string line = e.wait_for("3:\t", 5000);
    return line.empty() ? "" : line.substr(line.rfind('\t') + 1);
}

TEST_F(PlayProcessTest, MoveLineThatWouldTakeAKingStopsBeforeIt) {
    // Black, in check after h1h8, may not pass so that the rook takes the king.
    const char* after = "4k2R/8/8/8/8/8/8/4K3 b - - 1 1";
    EngineSession e(dir.path);
    start(e, std::string("position fen ") + after + "\n");
    const std::string want = perft3(e);
    ASSERT_FALSE(want.empty());
    e.send("position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves h1h8 h8e8\n");
    EXPECT_EQ(e.wait_for("info string", BUSY_MS), "info string Invalid Move: h8e8");
    EXPECT_EQ(perft3(e), want);
    e.send("go depth 1\n");
    const std::vector<std::string> w = words(e.wait_for("bestmove", 5000));
    ASSERT_GE(w.size(), 2u);
    EXPECT_TRUE(contains(legal_moves(after), w[1])) << w[1];
}

TEST_F(PlayProcessTest, SearchmovesHoldsForOneSearchOnly) {
    // The pawn takes the queen unless the search may not look at it.
    EngineSession e(dir.path);
    start(e, "position fen rnb1kbnr/pppp1ppp/8/4p3/3q4/2P5/PP1PPPPP/RNBQKBNR w KQkq - 0 1\n");
    e.send("go searchmoves a2a3 h2h3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    e.send("stop\n");
    const std::vector<std::string> w = words(e.wait_for("bestmove", BUSY_MS));
    ASSERT_GE(w.size(), 2u);
    EXPECT_TRUE(w[1] == "a2a3" || w[1] == "h2h3") << w[1];
    e.send("go depth 3\n");
    const std::vector<std::string> all = words(e.wait_for("bestmove", 5000));
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1], "c3d4");
}

TEST_F(PlayProcessTest, NewGameDuringASearchEndsItFirst) {
    EngineSession e(dir.path);
    start(e);
    e.send("go infinite\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    e.send("ucinewgame\nisready\n");
    EXPECT_NE(e.wait_for("bestmove", BUSY_MS), "");
    EXPECT_EQ(e.wait_for("readyok", BUSY_MS), "readyok");
}

// The node count "bench" prints in a fresh engine in its own folder (no
// learning file of an earlier run).
std::string bench_nodes(const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir);
    EngineSession e(dir);
    e.send("bench 5\nquit\n");
    e.finish();
    for (const std::string& line : e.lines)
        if (line.rfind("Nodes:\t", 0) == 0) return line.substr(7);
    return "";
}

TEST_F(PlayProcessTest, BenchGivesTheSameNodeCountInEveryProcess) {
    const std::string first = bench_nodes(dir.path / "first");
    ASSERT_NE(first, "");
    EXPECT_EQ(bench_nodes(dir.path / "second"), first);
    // A change detector: a change to the search changes it; update it then.
    EXPECT_EQ(first, "6552");
}

TEST_F(PlayProcessTest, BookMoveInATimedGameIsPlayedWithoutSearch) {
    // One record: e2e4 from the start position, weight 10.
    write_file(dir.path / "Book.obk", std::string("\x95\x51\x8E\xCE\xCE\x8E\x63\xDA\x00\x00\x01\x0A", 12));
    EngineSession e(dir.path);
    e.send("uci\nsetoption name Bookmove Info value true\nisready\n");
    ASSERT_EQ(e.wait_for("readyok", 5000), "readyok");
    const std::size_t from = e.lines.size();
    e.send("position startpos\ngo wtime 60000 btime 60000\n");
    EXPECT_EQ(words(e.wait_for("bestmove", BUSY_MS)).at(1), "e2e4");
    std::vector<std::string> said(e.lines.begin() + static_cast<long>(from), e.lines.end());
    EXPECT_TRUE(contains(said, "info string Bookmove available ...")) << said.size();
    for (const std::string& line : said) EXPECT_EQ(line.rfind("info depth", 0), std::string::npos) << line;
}

// The root moves of the multipv lines that came so far, by line number.
std::map<int, std::set<std::string>> multipv_moves(const EngineSession& e, std::size_t from) {
    std::map<int, std::set<std::string>> out;
    for (std::size_t i = from; i < e.lines.size(); i++) {
        const std::vector<std::string> w = words(e.lines[i]);
        const auto pv = std::find(w.begin(), w.end(), "pv");
        if (w.size() > 2 && w[1] == "multipv" && pv != w.end() && pv + 1 != w.end())
            out[std::stoi(w[2])].insert(pv[1]);
    }
    return out;
}

// Analysis searches every move although the (internal) book knows the position;
// any other "go" still plays from the book.
TEST_F(PlayProcessTest, InfiniteSearchLeavesTheBookAlone) {
    EngineSession e(dir.path);
    e.send("uci\nsetoption name MultiPV value 3\nisready\n");
    ASSERT_EQ(e.wait_for("readyok", 5000), "readyok");
    struct {
        const char* go;
        std::size_t lines;
        std::vector<std::string> only = {};
    } cases[] = {
        {"go infinite", 3},
        {"go infinite searchmoves e2e4 d2d4", 2, {"e2e4", "d2d4"}},
        {"go depth 3", 1},
    };
    for (const auto& c : cases) {
        const std::size_t from = e.lines.size();
        e.send(std::string("position startpos\n") + c.go + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A busy machine may not have finished the first iterations yet: on
        // until the fourth begins, unless the search ended by itself (a book move).
        std::string line;
        do line = e.wait_for("", 2 * BUSY_MS);
        while (!line.empty() && line.rfind("info multipv 1 depth 4 ", 0) != 0 && line.rfind("bestmove", 0) != 0);
        e.send("stop\n");
        if (line.rfind("bestmove", 0) != 0) {
            ASSERT_NE(e.wait_for("bestmove", 5000), "") << c.go;
        }
        const std::map<int, std::set<std::string>> got = multipv_moves(e, from);
        EXPECT_EQ(got.size(), c.lines) << c.go;
        for (const auto& [number, moves] : got)
            for (const std::string& m : moves)
                EXPECT_TRUE(c.only.empty() || contains(c.only, m)) << c.go << ": " << m;
    }
}

TEST_F(PlayProcessTest, LearnedResultCarriesIntoTheNextRun) {
    std::string learned;
    {
        EngineSession e(dir.path);
        start(e, "position startpos moves e2e4\n");
        e.send("go depth 6\n");
        std::string last;
        for (std::string line; !(line = e.wait_for("info", 10000)).empty();) {
            last = line;
            // A slow search also shows its current move at depth 6 first.
            if (field(line, "depth") == "6" && line.find(" pv ") != std::string::npos) break;
        }
        ASSERT_EQ(field(last, "score"), "cp") << last;
        learned = field(last, "cp");
        EXPECT_NE(e.wait_for("bestmove", 10000), "");
        e.send("quit\n");
        e.finish();
    }
    // The root's only move leads to the learned position, found at ply 1.
    EngineSession e(dir.path);
    start(e);
    e.send("go depth 2 searchmoves e2e4\n");
    std::string last;
    for (std::string line; !(line = e.wait_for("info", 10000)).empty();) {
        if (line.find(" pv ") != std::string::npos) last = line;
        if (field(line, "depth") == "2" && line.find(" pv ") != std::string::npos) break;
    }
    const int expected = -std::stoi(learned);
    EXPECT_EQ(field(last, "cp"), std::to_string(expected)) << last;
}

// The last "info ... pv" line and the "bestmove" line of "go depth 3" from the
// start position, in a fresh engine in dir; the engine then quits.
std::pair<std::string, std::string> depth_3_result(const std::filesystem::path& dir) {
    EngineSession e(dir);
    start(e);
    e.send("go depth 3\n");
    std::string last, best;
    for (std::string line; !(line = e.wait_for("", 10000)).empty();) {
        if (line.rfind("info", 0) == 0 && line.find(" pv ") != std::string::npos) last = line;
        if (line.rfind("bestmove", 0) == 0) {
            best = line;
            break;
        }
    }
    e.send("quit\n");
    e.finish();
    // The time and speed differ from run to run.
    const std::vector<std::string> w = words(last);
    std::string kept;
    for (std::size_t i = 0; i < w.size(); i++) {
        if ((w[i] == "time" || w[i] == "nps") && i + 1 < w.size()) {
            i++;
            continue;
        }
        kept += w[i] + " ";
    }
    return {kept, best};
}

// A learning file with impossible depths and scores for every position after
// White's first move: the search goes as without the file, and the records
// are gone from the file that "quit" saves.
TEST_F(PlayProcessTest, DamagedLearnedRecordsAreLeftOut) {
    const std::filesystem::path clean = dir.path / "clean", damaged = dir.path / "damaged";
    std::filesystem::create_directory(clean);
    std::filesystem::create_directory(damaged);
    const i32 MIN = std::numeric_limits<i32>::min(), MAX = std::numeric_limits<i32>::max();
    const i32 bad[][2] = {  // score, depth
        {MIN, MAX}, {MIN + 1, MAX}, {MAX, MAX}, {MIN, 2560}, {MAX, 512}, {32000, 2560}, {-32000, 256},
        {-1073741824, 25600}, {0, MAX}, {5, MIN}, {-40, 25856}, {10, -256}, {10, 300},
    };
    capture_stdout([] { parse_fen(START_FEN); });
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, root_position, list);
    std::string bytes;
    std::vector<u64> keys;
    for (int i = 0; i < n; i++) {
        Position p = root_position;
        int captured;
        make_move(p, list[i].move, captured);
        keys.push_back(p.key);
        for (int b = 0; b < 8; b++) bytes += static_cast<char>(p.key >> (8 * b));
        const i32 fields[4] = {bad[i % std::size(bad)][1], bad[i % std::size(bad)][0], 0, 0};
        for (i32 v : fields)
            for (int b = 0; b < 4; b++) bytes += static_cast<char>(static_cast<u32>(v) >> (8 * b));
    }
    write_file(damaged / "learn.lrn", bytes);

    const auto expected = depth_3_result(clean);
    ASSERT_NE(expected.second, "");
    const auto got = depth_3_result(damaged);
    EXPECT_EQ(got.first, expected.first);
    EXPECT_EQ(got.second, expected.second);
    ASSERT_TRUE(contains(legal_moves(START_FEN), words(got.second).at(1))) << got.second;

    const std::string saved = read_file(damaged / "learn.lrn");
    ASSERT_EQ(saved.size(), 48000u * 24);
    for (std::size_t at = 0; at < saved.size(); at += 24) {
        u64 key = 0;
        for (int b = 7; b >= 0; b--) key = key << 8 | static_cast<unsigned char>(saved[at + b]);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << at / 24;
    }
}

}  // namespace
