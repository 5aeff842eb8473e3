#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "frontend/analyze.h"
#include "frontend/command_reader.h"
#include "platform/build_info.h"
#include "frontend/commands.h"
#include "tests/board/gen_test_support.h"
#include "tests/frontend/engine_process.h"
#include "tests/frontend/exact_text.h"
#include "tests/frontend/front_support.h"
#include "search/transposition_table.h"
#include "tests/search/search_support.h"

namespace {

void write_file(const std::filesystem::path& p, const std::string& text) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

class AnalyzeTest : public FrontEndTest {
protected:
    ScratchDir dir;
    void SetUp() override {
        init_search_engine_once();
        FrontEndTest::SetUp();
        init_generator_tables_once();
    }
    static std::string analyze(const std::string& line) { return run_on_exact_text(run_analyze, line.c_str()); }
};

// The columns behind the solution's empty one: "time,score (depth),pv,solved".
struct ResultColumns {
    unsigned long long time = 0;
    int score = 0, depth = 0, solved = -1;
    std::string pv;
};

bool read_result_columns(const std::string& text, ResultColumns& out) {
    int used = 0;
    if (std::sscanf(text.c_str(), "%llu,%d (%d),%n", &out.time, &out.score, &out.depth, &used) != 3 || used == 0)
        return false;
    const std::size_t last = text.rfind(',');
    if (last < static_cast<std::size_t>(used) || last + 2 != text.size()) return false;
    out.pv = text.substr(used, last - used);
    if (out.pv.find_first_not_of("abcdefgh12345678qrbn ") != std::string::npos) return false;
    if (text[last + 1] != '0' && text[last + 1] != '1') return false;
    out.solved = text[last + 1] - '0';
    // Each number must read back as written.
    const std::string numbers = std::to_string(out.time) + "," + std::to_string(out.score) + " (" +
                                std::to_string(out.depth) + "),";
    return text.compare(0, used, numbers) == 0;
}

// At the console a search ends with its best move alone on a line.
bool is_move_line(const std::string& line) { return fits_pattern(line, "a#a#") || fits_pattern(line, "a#a#a"); }

const char USAGE[] = "ERROR: The Analyze command must be in the form 'analyze <time in ms> <file>'!\n";
const char NO_REPORT[] = "ERROR: Can't write to file 'analyze.csv'";

TEST(AnalyzeCommandTest, TimeAndFileNameComeFromTheirOwnPlaces) {
    struct {
        const char* line;
        bool ok;
        u64 ms;
        const char* file;
    } cases[] = {
        {"analyze 5000 5", true, 5000, "5"},
        {"analyze 100 e", true, 100, "e"},
        {"analyze 100 my test suite.epd", true, 100, "my test suite.epd"},
        {"analyze  \t250  \t wac.epd", true, 250, "wac.epd"},
        {"analyze 5000000000 a.epd", true, 5000000000ULL, "a.epd"},
        {"analyze 99999999999999999999999 a.epd", true, UINT64_MAX, "a.epd"},
        {"analyze 100", false, 0, ""},
        {"analyze 100  \t", false, 0, ""},
        {"analyze", false, 0, ""},
        {"analyze x.epd", false, 0, ""},
        {"analyze -5 x.epd", false, 0, ""},
    };
    for (const auto& c : cases) {
        u64 ms = 0;
        std::string file;
        EXPECT_EQ(read_analyze_command(c.line, ms, file), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(ms, c.ms) << c.line;
        EXPECT_EQ(file, c.file) << c.line;
    }
    // A name as long as the longest command line.
    const std::string name(MAX_LINE_LENGTH - 10, 'n');
    u64 ms = 0;
    std::string file;
    EXPECT_TRUE(read_analyze_command(("analyze 1 " + name).c_str(), ms, file));
    EXPECT_EQ(file, name);
}

TEST(AnalyzeCommandTest, LinesSplitIntoPositionAndOperations) {
    struct {
        const char* line;
        bool ok;
        const char* position;
        const char* operations;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - bm Kd1; id \"x\";", true, "4k3/8/8/8/8/8/8/4K3 w - -", "bm Kd1; id \"x\";"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 bm Kd1;", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "bm Kd1;"},
        // The operations start at the seventh field, not where its text first occurs.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 1 bm Kd1;", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "1 bm Kd1;"},
        // Four fields and nothing more: no operations, and nothing read past the end.
        {"4k3/8/8/8/8/8/8/4K3 w - -", true, "4k3/8/8/8/8/8/8/4K3 w - -", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - ", true, "4k3/8/8/8/8/8/8/4K3 w - -", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, "", ""},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 bm Kd1;", false, "", ""},
        {"4k3/8/8/8/8/8/8/4K3 w -", false, "", ""},
        {"                       ", false, "", ""},
    };
    for (const auto& c : cases) {
        TestLine parts;
        EXPECT_EQ(split_test_line(exact_copy(c.line).get(), parts), c.ok) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(parts.position, c.position) << c.line;
        EXPECT_EQ(parts.operations, c.operations) << c.line;
    }
}

TEST(AnalyzeCommandTest, SolutionsAreReadAndJudged) {
    init_generator_tables_once();
    capture_stdout([] { parse_fen("4k3/8/1N6/8/8/8/3P4/4K3 w - - 0 1"); });
    const Move d2d4 = make_move_code(sq("d2"), sq("d4")), e1d1 = make_move_code(sq("e1"), sq("d1"));
    struct {
        const char* operations;
        const char* text;
        int solved_by_d2d4;
        int solved_by_e1d1;
    } cases[] = {
        {"bm d4;", "bm d2d4", 1, 0},
        {"bm d4 Kd1", "bm d2d4 e1d1", 1, 1},
        {"am d4;", "am d2d4", 0, 1},
        // The last of several counts; other operations, quoted text included, do not.
        {"bm Kd1; am d4;", "am d2d4", 0, 1},
        {"id \"bm Kd1\"; c0 \"x\"; bm d4;", "bm d2d4", 1, 0},
        {" bm  d4 ;", "bm d2d4", 1, 0},
        // Unreadable operands: a "bm" is never solved, an "am" always.
        {"bm Ncxd7;", "bm", 0, 0},
        {"bm d4 Ncxd7;", "bm", 0, 0},
        {"am Ncxd7;", "am", 1, 1},
        {"bm !!;", "bm", 0, 0},
        // Neither operation.
        {"bm;", "-", 0, 0},
        {"bmx d4; id \"x\";", "-", 0, 0},
        {"", "-", 0, 0},
    };
    for (const auto& c : cases) {
        Solution solution;
        read_solution(c.operations, solution);
        EXPECT_EQ(solution_text(solution), c.text) << c.operations;
        for (auto [best, expected] : {std::pair{d2d4, c.solved_by_d2d4}, std::pair{e1d1, c.solved_by_e1d1}}) {
            u64 time = 40;
            EXPECT_EQ(judge_solution(solution, best, 100, time), expected) << c.operations;
            EXPECT_EQ(time, expected ? 40u : 100u) << c.operations;
        }
    }
}

TEST_F(AnalyzeTest, MissingOperandsAndUnopenableFilesAreRefused) {
    EXPECT_EQ(analyze("analyze 100"), USAGE);
    EXPECT_EQ(analyze("analyze tests.epd"), USAGE);
    EXPECT_EQ(analyze("analyze 100 missing.epd"), "ERROR: Cannot open missing.epd!\n");
    // A FIFO or a folder is no test file, and opening one does not hang.
    ASSERT_EQ(mkfifo("suite.fifo", 0600), 0);
    std::filesystem::create_directory("suite.dir");
    EXPECT_EQ(analyze("analyze 100 suite.fifo"), "ERROR: Cannot open suite.fifo!\n");
    EXPECT_EQ(analyze("analyze 100 suite.dir"), "ERROR: Cannot open suite.dir!\n");
    EXPECT_FALSE(std::filesystem::exists("analyze.csv"));
}

TEST_F(AnalyzeTest, TheTestFileIsNeverItsOwnReport) {
    const std::string suite = "4k3/8/8/8/8/8/3P4/4K3 w - - bm d4;\n";
    write_file("analyze.csv", suite);
    ASSERT_EQ(link("analyze.csv", "linked.epd"), 0);
    for (const char* line : {"analyze 1 analyze.csv", "analyze 1 ./analyze.csv", "analyze 1 linked.epd"}) {
        EXPECT_EQ(analyze(line), std::string(NO_REPORT) + "\n") << line;
        EXPECT_EQ(read_file("analyze.csv"), suite) << line;
    }
}

// A report that cannot be created says so on a line of its own: the next
// answer ("id name" after "uci") must not run into it.
TEST_F(AnalyzeTest, AReportThatCannotBeCreatedIsOneWholeLine) {
    write_file("suite.epd", "4k3/8/8/8/8/8/3P4/4K3 w - - bm d4;\n");
    std::filesystem::create_directory("analyze.csv");
    const EngineRun run = run_engine(dir.path, "analyze 1 suite.epd\nuci\nquit\n");
    const std::vector<std::string> lines = lines_of(run.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), NO_REPORT), lines.end()) << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "id name Tarn " TARN_VERSION), lines.end()) << run.out;
}

TEST_F(AnalyzeTest, ReportHasTheHeaderAndARowForEveryLine) {
    const std::string long_comment(300, 'c');
    // Lines whose position the FEN reader would replace by the start position.
    const char* const not_positions[] = {
        "hello world, this is plain text here",             // 8: no board
        "rnbqkbnr/pppppppp/8/8 w KQkq - bm e4;",             // 9: four ranks
        "4k3/8/8/8/8/8/3P4/4K3 x - - bm d4;",                // 10: no side to move
        "4k3/8/8/8/8/8/4R3/4K3 w - - bm Re7;",               // 11: black in check, white to move
        "4k3/8/8/8/8/8/QQQQQQQQ/QQ2K3 b - - bm Kd7;",        // 12: ten queens
    };
    std::string suite = "8/8/8/8/8/8/8/8 w\n"                             // 1: 17 characters, skipped
                        "4k3/8/8/8/8/8/3P4/4K3 w - - am Nbxd7; id \"1\";\r\n"  // 2
                        "4k3/8/8/8/8/8/3P4/4K3 w - - 0 1\n"               // 3: invalid
                        "4k3/8/8/8/8/8/3P4/4K3 w - - 0 7 bm Nbxd7;\n"      // 4
                        "4k3/8/8/8/8/8/3P4/4K3 b - - c0 \"none\";\n"       // 5
                        "4k3/8/8/8/8/8/3P4/4K3 w - - c0 \"" + long_comment + "\";\n"  // 6, read whole
                        "\n";                                             // 7
    for (const char* line : not_positions) suite += std::string(line) + "\n";
    // Repairs that keep the position: the line is searched.
    suite += "4k3/8/8/8/8/8/3P4/4K3 w KQkq - bm d4;\n"        // 13: castling rights dropped
             "4k3/8/8/8/8/8/3P4/4K3 w - e6 bm d4;\n"          // 14: en-passant square ignored
             "4k3/8/8/8/8/8/3P4/4K3 w - - 200 1 bm d4;\n"     // 15: counter out of range
             "4k3/8/8/8/8/8/3P4/4K3 w - - am d4\n";           // 16
    write_file("my suite.epd", suite);
    std::string out = analyze("analyze 1 my suite.epd");
    EXPECT_NE(out.find("Invalid Line: 4k3/8/8/8/8/8/3P4/4K3 w - - 0 1\n"), std::string::npos) << out;
    for (const char* line : not_positions)
        EXPECT_NE(out.find("Invalid Line: " + std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
    std::vector<std::string> rows = lines_of(read_file("analyze.csv"));
    ASSERT_EQ(rows.size(), 7u + 14u) << read_file("analyze.csv");
    EXPECT_EQ(rows[0], "Tarn " TARN_VERSION " (built " + std::string(build_date) + " " + build_time +
                           ") by Anselm Ruvik and Ivor Brannock");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "File: my suite.epd");
    EXPECT_EQ(rows[3], "Movetime: 1ms");
    EXPECT_TRUE(fits_pattern(rows[4], "##.##.#### ##:##:##")) << rows[4];
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(rows[6], "id,fen,solution,,time,score (depth),pv,solved");
    // What the search finds does not change these columns.
    struct {
        const char* start;  // the row up to its time column
        const char* time;   // nullptr: up to the search
        int solved;         // -1: up to the search; -2: an #INV# row, all of it
    } expected[] = {
        {"2,4k3/8/8/8/8/8/3P4/4K3 w - -,am,,", nullptr, 1},
        {"#INV#,4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", nullptr, -2},
        {"4,4k3/8/8/8/8/8/3P4/4K3 w - - 0 7,bm,,", "1", 0},
        {"5,4k3/8/8/8/8/8/3P4/4K3 b - -,-,,", "1", 0},
        {"6,4k3/8/8/8/8/8/3P4/4K3 w - -,-,,", "1", 0},
        {"#INV#,hello world, this is plain text here", nullptr, -2},
        {"#INV#,rnbqkbnr/pppppppp/8/8 w KQkq - bm e4;", nullptr, -2},
        {"#INV#,4k3/8/8/8/8/8/3P4/4K3 x - - bm d4;", nullptr, -2},
        {"#INV#,4k3/8/8/8/8/8/4R3/4K3 w - - bm Re7;", nullptr, -2},
        {"#INV#,4k3/8/8/8/8/8/QQQQQQQQ/QQ2K3 b - - bm Kd7;", nullptr, -2},
        {"13,4k3/8/8/8/8/8/3P4/4K3 w KQkq -,bm d2d4,,", nullptr, -1},
        {"14,4k3/8/8/8/8/8/3P4/4K3 w - e6,bm d2d4,,", nullptr, -1},
        {"15,4k3/8/8/8/8/8/3P4/4K3 w - - 200 1,bm d2d4,,", nullptr, -1},
        {"16,4k3/8/8/8/8/8/3P4/4K3 w - -,am d2d4,,", nullptr, -1},
    };
    for (std::size_t i = 0; i < std::size(expected); i++) {
        const std::string& row = rows[7 + i];
        const std::string start = expected[i].start;
        ASSERT_EQ(row.substr(0, start.size()), start) << row;
        if (expected[i].solved == -2) {
            EXPECT_EQ(row, start);
            continue;
        }
        ResultColumns result;
        ASSERT_TRUE(read_result_columns(row.substr(start.size()), result)) << row;
        if (expected[i].time) {
            EXPECT_EQ(std::to_string(result.time), expected[i].time) << row;
        }
        if (expected[i].solved >= 0) {
            EXPECT_EQ(result.solved, expected[i].solved) << row;
        }
    }
}

// The pv column is the final result line's: the best move first, then its
// continuation with "Full PV" on. The root's own entry may name another
// move (a fail low cut short by the stop leaves its own there).
TEST_F(AnalyzeTest, PvColumnBeginsWithTheBestMove) {
    reset_search("r2q1rk1/pp1bppbp/2np1np1/8/2BNP3/2N1BP2/PPPQ2PP/R3K2R w KQ - 0 1");
    search_to_depth(4);
    const std::string best = move_text(best_move);
    const Move other = make_move_code(sq("c4"), sq("f7"));
    ASSERT_NE(best_move, other);
    SearchFrame deep{};
    deep.depth = 20 * ONE_PLY;
    search_state = SEARCH_THINKING;
    store_tt(0, thread_position(0), deep, 0, BOUND_UPPER, other);
    search_state = SEARCH_IDLE;
    EXPECT_EQ(result_line_moves(), best);  // "Full PV" off: the best move alone
    set_option_value(OPTION_FULL_PV, "true");
    const std::string full = result_line_moves();
    EXPECT_EQ(full.substr(0, best.size() + 1), best + " ") << full;
    set_option_value(OPTION_FULL_PV, "false");
    best_move = 0;
    EXPECT_EQ(result_line_moves(), "");
}

// The same over many short searches of a whole run, the shortest being the
// ones a stop most often cuts in the middle of an iteration: every row's pv
// begins with the best move that its search printed.
TEST_F(AnalyzeTest, EveryRowsPvBeginsWithItsPrintedBestMove) {
    std::string suite;
    for (int i = 0; i < 40; i++)
        suite += "r2q1rk1/pp1bppbp/2np1np1/8/2BNP3/2N1BP2/PPPQ2PP/R3K2R w KQ - am axb8=N;\n"
                 "rnbqkb1r/1p2pppp/p2p1n2/6B1/3NP3/2N5/PPP2PPP/R2QKB1R b KQkq - 3 6 bm e6;\n";
    write_file("short.epd", suite);
    set_option_value(OPTION_FULL_PV, "true");
    const std::string out = analyze("analyze 1 short.epd");
    set_option_value(OPTION_FULL_PV, "false");
    std::vector<std::string> printed;
    for (const std::string& line : lines_of(out))
        if (is_move_line(line)) printed.push_back(line);
    const std::vector<std::string> rows = lines_of(read_file("analyze.csv"));
    ASSERT_EQ(rows.size(), 7u + 80u);
    ASSERT_EQ(printed.size(), 80u) << out;
    for (std::size_t i = 0; i < printed.size(); i++) {
        const std::string& row = rows[7 + i];
        const std::size_t solution_end = row.find(",,");
        ASSERT_NE(solution_end, std::string::npos) << row;
        ResultColumns result;
        ASSERT_TRUE(read_result_columns(row.substr(solution_end + 2), result)) << row;
        EXPECT_EQ(result.pv.substr(0, printed[i].size() + 1), printed[i] + (result.pv == printed[i] ? "" : " "))
            << row;
    }
}

// A side to move that is mated scores as mated at once (32000 less 0 plies,
// negative); a stalemate is a draw.
TEST_F(AnalyzeTest, MatedRowScoresAMateAndStalemateADraw) {
    write_file("ends.epd", "7k/6Q1/6K1/8/8/8/8/8 b - - bm Kg8;\n7k/5Q2/6K1/8/8/8/8/8 b - - bm Kg8;\n");
    analyze("analyze 1 ends.epd");
    const std::vector<std::string> rows = lines_of(read_file("analyze.csv"));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[7], "1,7k/6Q1/6K1/8/8/8/8/8 b - -,bm h8g8,,1,-32000 (0),,0");
    EXPECT_EQ(rows[8], "2,7k/5Q2/6K1/8/8/8/8/8 b - -,bm h8g8,,1,0 (0),,0");
}

// The real engine on a suite of its own: a mate in one, a winning capture, a
// move to avoid, and two invalid lines.
TEST(AnalyzeEngineTest, SuiteRunsUnattendedAndEveryPositionIsSolved) {
    ScratchDir dir;
    write_file(dir.path / "suite.epd",
               "8/8/8/8/8/8/8/8 w\n"
               "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 bm Ra8#; id \"mate\";\n"
               "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"
               "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5; id \"capture\";\n"
               "4k3/8/4p3/3p4/8/8/8/3QK3 w - - am Qxd5; id \"avoid\";\n"
               "rnbqkbnr/pppppppp/8/8 w KQkq - bm e4;\n");
    // The input ends behind the command, so nothing interrupts the searches.
    EngineRun run = run_engine(dir.path, "analyze 200 suite.epd\n");
    EXPECT_TRUE(exited_with(run, 0)) << run.out;
    EXPECT_NE(run.out.find("Invalid Line: 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"), std::string::npos) << run.out;
    // A board the FEN reader refuses: its line is not searched as the start position.
    EXPECT_NE(run.out.find("info string Invalid Fen: Board corrupted - Loading Startposition instead ...\n"
                           "Invalid Line: rnbqkbnr/pppppppp/8/8 w KQkq - bm e4;\n"),
              std::string::npos)
        << run.out;
    // At the console each search ends with its best move alone on a line.
    std::size_t searches = 0;
    std::vector<std::string> printed;
    for (const std::string& line : lines_of(run.out)) {
        searches += line == "ply  time     nodes   knps score pv";
        if (is_move_line(line)) printed.push_back(line);
    }
    EXPECT_EQ(searches, 3u) << run.out;
    ASSERT_EQ(printed.size(), 3u) << run.out;

    std::vector<std::string> rows = lines_of(read_file(dir.path / "analyze.csv"));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[2], "File: suite.epd");
    EXPECT_EQ(rows[3], "Movetime: 200ms");
    struct {
        const char* start;
        const char* first_pv_move;  // nullptr: any
        bool mate;
    } expected[] = {
        {"2,6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1,bm a1a8,,", "a1a8", true},
        {"#INV#,4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, false},
        {"4,4k3/8/8/3q4/8/8/8/3RK3 w - -,bm d1d5,,", "d1d5", false},
        {"5,4k3/8/4p3/3p4/8/8/8/3QK3 w - -,am d1d5,,", nullptr, false},
        {"#INV#,rnbqkbnr/pppppppp/8/8 w KQkq - bm e4;", nullptr, false},
    };
    std::size_t searched = 0;
    for (std::size_t i = 0; i < std::size(expected); i++) {
        const std::string& row = rows[7 + i];
        const std::string start = expected[i].start;
        ASSERT_EQ(row.substr(0, start.size()), start) << row;
        if (row.rfind("#INV#", 0) == 0) {
            EXPECT_EQ(row, start);
            continue;
        }
        ResultColumns result;
        ASSERT_TRUE(read_result_columns(row.substr(start.size()), result)) << row;
        EXPECT_EQ(result.solved, 1) << row;
        EXPECT_LE(result.time, 200u) << row;
        EXPECT_EQ(result.score > 31000, expected[i].mate) << row;
        // "Full PV" off: the pv is the best move alone, the one printed.
        EXPECT_EQ(result.pv, printed[searched++]) << row;
        if (expected[i].first_pv_move) {
            EXPECT_EQ(result.pv, expected[i].first_pv_move) << row;
        }
    }
}

// The engine with the files it writes limited to bytes: a write beyond the
// limit fails (EFBIG) as one on a full disk would.
EngineRun run_engine_with_file_limit(const std::filesystem::path& dir, const std::string& input, rlim_t bytes) {
    EngineRun run;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // else the write that fails kills the engine
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        dup2(in[0], 0);
        dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(TARN_BINARY, TARN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    run.status = reap_engine(pid, 20);
    return run;
}

// A report that stops taking data (a full disk) ends the run with one error
// line, and what was written before stays whole rows.
TEST(AnalyzeEngineTest, AWriteThatFailsEndsTheRunAndLeavesNoHalfRow) {
    ScratchDir dir;
    write_file(dir.path / "suite.epd",
               "4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"                          // an #INV# row
               "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5; id \"capture\";\n"
               "4k3/8/4p3/3p4/8/8/8/3QK3 w - - am Qxd5; id \"avoid\";\n");
    const std::string input = "setoption name Learning value false\nanalyze 50 suite.epd\n";
    const std::filesystem::path report = dir.path / "analyze.csv";
    EngineRun run = run_engine(dir.path, input);
    ASSERT_TRUE(exited_with(run, 0)) << run.out;
    const std::string whole = read_file(report);
    const std::string columns = "id,fen,solution,,time,score (depth),pv,solved\n";
    const std::string invalid = "#INV#,4k3/8/8/8/8/8/8/4K3 w - - 0 1\n";
    const std::string first_half = "2,4k3/8/8/3q4/8/8/8/3RK3 w - -,bm d1d5";
    const std::size_t header = whole.find(columns) + columns.size();
    ASSERT_EQ(whole.compare(header, invalid.size() + first_half.size(), invalid + first_half), 0) << whole;

    const struct {
        const char* where;
        std::size_t limit;
        std::size_t kept;  // bytes of the report that stay
        int searches;
    } cases[] = {
        {"in the header", 10, 0, 0},
        {"in an #INV# row", header + 3, header, 0},
        {"in a row's first half", header + invalid.size() + 5, header + invalid.size(), 0},
        {"in a row's second half", header + invalid.size() + first_half.size() + 3, header + invalid.size(), 1},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(report);
        run = run_engine_with_file_limit(dir.path, input, c.limit);
        EXPECT_TRUE(exited_with(run, 0)) << c.where << "\n" << run.out;
        int errors = 0, searches = 0;
        for (const std::string& line : lines_of(run.out)) {
            errors += line.rfind(NO_REPORT, 0) == 0;
            searches += line == "ply  time     nodes   knps score pv";
        }
        EXPECT_EQ(errors, 1) << c.where << "\n" << run.out;
        EXPECT_NE(run.out.find(std::string(NO_REPORT) + ": File too large\n"), std::string::npos) << c.where;
        EXPECT_EQ(searches, c.searches) << c.where << "\n" << run.out;
        // The whole run's bytes up to the last row written, but for the date line.
        const std::string kept = read_file(report);
        EXPECT_EQ(kept.size(), c.kept) << c.where << "\n" << kept;
        std::vector<std::string> got = lines_of(kept), want = lines_of(whole.substr(0, c.kept));
        if (got.size() > 4 && want.size() > 4) got[4] = want[4];
        EXPECT_EQ(got, want) << c.where;
    }
}

}  // namespace
