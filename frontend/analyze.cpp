#include "frontend/analyze.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/fen.h"
#include "board/field_scanner.h"
#include "board/position.h"
#include "platform/build_info.h"
#include "frontend/command_reader.h"
#include "frontend/commands.h"
#include "frontend/san_moves.h"
#include "platform/file_open.h"
#include "search/hash.h"
#include "platform/clock.h"
#include "search/result_lines.h"
#include "search/root_driver.h"
#include "search/root_state.h"
#include "core/search_state.h"
#include "search/time_control.h"

namespace {

const char REPORT_FILE[] = "analyze.csv";
const char REPORT_ERROR[] = "ERROR: Can't write to file 'analyze.csv'";
// Nothing shorter can hold a position with its operations.
constexpr std::size_t SHORTEST_TEST_LINE = 18;

// What one search of a test position found.
struct SearchOutcome {
    Move best_move = 0;
    i32 score = 0;
    i32 depth = 0;   // plies
    u64 time = 0;    // ms after the start at which best_move was found
    std::string pv;  // coordinate moves separated by blanks
};

// Searches root_position for ms milliseconds from a fresh start (empty hash
// tables and killers; the history table stays).
void search_position_for(u64 ms, SearchOutcome& out) {
    out = SearchOutcome{};
    clear_hash();
    clear_killers(0);
    engine_side = NO_ENGINE_SIDE;
    search_start = gettime();
    iteration_depth = 0;
    node_count = 0;
    search_state = SEARCH_THINKING;
    time_budget = ms;
    go_flags = GO_MOVETIME;
    start_search();
    out.pv = result_line_moves();
    out.best_move = best_move;
    out.score = best_score;
    out.depth = best_depth;
    out.time = best_time;
}

// The report for writing ("w") or appending ("a"); never the test file itself.
std::FILE* open_report(const char* mode, std::FILE* tests) {
    return open_regular_file_apart(REPORT_FILE, mode, tests);
}

enum ReportWrite { REPORT_WRITTEN, REPORT_NOT_OPENED, REPORT_WRITE_FAILED };

// Writes text to the report opened with mode and closes it. When any of it
// fails to reach the file (a full disk), the report is cut back to keep (its
// size at the start of the row when keep is negative), so no half row stays.
ReportWrite write_report(std::FILE* tests, const char* mode, const std::string& text, off_t& keep) {
    std::FILE* report = open_report(mode, tests);
    if (!report) return REPORT_NOT_OPENED;
    struct stat st {};
    if (keep < 0) keep = fstat(fileno(report), &st) == 0 ? st.st_size : 0;
    bool written = std::fwrite(text.data(), 1, text.size(), report) == text.size() && std::fflush(report) == 0;
    int error = errno;
    if (!written) (void)!ftruncate(fileno(report), keep);
    if (std::fclose(report) != 0 && written) {
        written = false;
        error = errno;
        (void)!truncate(REPORT_FILE, keep);
    }
    errno = error;  // for the error line
    return written ? REPORT_WRITTEN : REPORT_WRITE_FAILED;
}

ReportWrite write_header(std::FILE* tests, const std::string& name, u64 ms) {
    char now[64] = "";
    std::time_t t = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&t, &local)) std::strftime(now, sizeof now, "%d.%m.%Y %H:%M:%S", &local);
    char text[1024];
    std::snprintf(text, sizeof text, "Tarn %s (built %s %s) by Anselm Ruvik and Ivor Brannock\n\nFile: ", engine_version,
                  build_date, build_time);
    std::string header = text;
    header += name;
    std::snprintf(text, sizeof text, "\nMovetime: %" PRIu64 "ms\n%s\n\n", ms, now);
    header += text;
    header += "id,fen,solution,,time,score (depth),pv,solved\n";
    off_t keep = 0;
    return write_report(tests, "w", header, keep);
}

// Searches one line and writes its row.
ReportWrite analyze_line(std::FILE* tests, int id, const char* line, u64 ms) {
    off_t row_start = -1;
    TestLine parts;
    // A position that the FEN reader replaces by the start position is not the
    // line's: searching it would judge the start position against the line's
    // solution. Repairs that keep the position (a castling right or an
    // en-passant square dropped, a counter) still search it.
    if (!split_test_line(line, parts) || !parse_fen(parts.position.c_str())) {
        const ReportWrite wrote = write_report(tests, "a", "#INV#," + std::string(line) + "\n", row_start);
        if (wrote != REPORT_NOT_OPENED) std::printf("Invalid Line: %s\n", line);
        return wrote;
    }
    Solution solution;
    read_solution(parts.operations, solution);
    // The first half of the row is out before the search, so an interrupted
    // run still shows which position it was on.
    ReportWrite wrote = write_report(
        tests, "a", std::to_string(id) + "," + parts.position + "," + solution_text(solution), row_start);
    if (wrote != REPORT_WRITTEN) return wrote;

    SearchOutcome found;
    search_position_for(ms, found);
    u64 time = found.time < ms ? found.time : ms;
    const int solved = judge_solution(solution, found.best_move, ms, time);

    char text[64];
    std::snprintf(text, sizeof text, ",,%" PRIu64 ",%d (%d),", time, found.score, found.depth);
    return write_report(tests, "a", text + found.pv + "," + std::to_string(solved) + "\n", row_start);
}

// Prints the error of a report write that did not succeed; true when it did.
// The run ends at the first row that cannot be written whole.
bool report_write(ReportWrite wrote) {
    // The line ends, so that the next answer starts a line of its own.
    if (wrote == REPORT_NOT_OPENED) std::printf("%s\n", REPORT_ERROR);
    if (wrote == REPORT_WRITE_FAILED) std::printf("%s: %s\n", REPORT_ERROR, std::strerror(errno));
    return wrote == REPORT_WRITTEN;
}

// Each line is read whole, however long, so that the id stays its number in the file.
void analyze_lines(std::FILE* tests, u64 ms) {
    char* line = nullptr;
    std::size_t capacity = 0;
    for (int id = 1; getline(&line, &capacity, tests) >= 0; id++) {
        char* end = std::strchr(line, '\n');
        if (end) {
            if (end > line && end[-1] == '\r') end--;
            *end = 0;
        }
        if (std::strlen(line) < SHORTEST_TEST_LINE) continue;
        if (!report_write(analyze_line(tests, id, line, ms))) break;
    }
    std::free(line);
}

// Moves in coordinate form, separated by single blanks.
std::string moves_text(const Move* moves, int count) {
    std::string text;
    char move[6];
    for (int i = 0; i < count; i++) {
        if (i > 0) text += ' ';
        format_move(moves[i], move);
        text += move;
    }
    return text;
}

}  // namespace

std::string result_line_moves() {
    // The tables alone may lead with another move than the best: a fail low
    // that the stop cut short leaves its own move at the root.
    static PvLine line;
    line.count = 0;
    if (best_move != 0) build_pv(0, line, best_move);
    return moves_text(line.moves, line.count);
}

bool read_analyze_command(const char* line, u64& ms, std::string& file) {
    if (std::strncmp(line, "analyze", 7) != 0) return false;
    const char* p = line + 7;
    while (field_scan::is_blank(*p)) p++;
    if (*p < '0' || *p > '9') return false;
    u64 value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        const u64 digit = static_cast<u64>(*p - '0');
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    while (field_scan::is_blank(*p)) p++;
    if (!*p) return false;
    ms = value;
    file = p;
    return true;
}

bool split_test_line(const char* line, TestLine& out) {
    FieldScanner in{line};
    const char* word;
    char side;
    if (in.word_span(word) == 0 || !in.character(side) || in.word_span(word) == 0 || in.word_span(word) == 0)
        return false;
    const char* position_end = in.p;
    const char* operations;
    long long counter;
    if (!in.integer(counter)) {
        // Four fields: the operations follow the fourth and one blank.
        operations = *position_end ? position_end + 1 : position_end;
    } else {
        if (!in.integer(counter)) return false;
        position_end = in.p;
        if (in.word_span(word) == 0) return false;
        operations = word;
    }
    out.position.assign(line, position_end);
    out.operations = operations;
    return true;
}

void read_solution(const std::string& operations, Solution& out) {
    out.kind = SOLUTION_NONE;
    out.count = 0;
    std::string ops = operations;
    if (ops.empty() || ops.back() != ';') ops += ';';
    for (std::size_t start = 0, end; start < ops.size(); start = end + 1) {
        end = ops.find(';', start);
        const std::string piece = ops.substr(start, end - start);
        FieldScanner in{piece.c_str()};
        const char *opcode, *operand;
        const int opcode_len = in.word_span(opcode);
        const char* moves = in.p;
        if (opcode_len != 2 || in.word_span(operand) == 0) continue;
        if (std::strncmp(opcode, "bm", 2) == 0)
            out.kind = SOLUTION_BEST;
        else if (std::strncmp(opcode, "am", 2) == 0)
            out.kind = SOLUTION_AVOID;
        else
            continue;
        out.count = parse_san_moves(moves, out.moves);
    }
}

std::string solution_text(const Solution& solution) {
    if (solution.kind == SOLUTION_NONE) return "-";
    std::string text = solution.kind == SOLUTION_BEST ? "bm" : "am";
    if (solution.count > 0) text += ' ' + moves_text(solution.moves, solution.count);
    return text;
}

int judge_solution(const Solution& solution, Move best, u64 ms, u64& time) {
    bool listed = false;
    for (int i = 0; i < solution.count; i++) listed = listed || solution.moves[i] == best;
    int solved = 0;
    if (solution.kind == SOLUTION_BEST) solved = listed;
    if (solution.kind == SOLUTION_AVOID) solved = !listed;
    if (!solved) time = ms;
    return solved;
}

void run_analyze(const char* line) {
    u64 ms = 0;
    std::string name;
    if (!read_analyze_command(line, ms, name)) {
        std::printf("ERROR: The Analyze command must be in the form 'analyze <time in ms> <file>'!\n");
        return;
    }
    std::FILE* tests = open_regular_file(name.c_str(), "r");
    if (!tests) {
        std::printf("ERROR: Cannot open %s!\n", name.c_str());
        return;
    }
    if (report_write(write_header(tests, name, ms))) {
        hold_put_back_lines();
        analyze_lines(tests, ms);
        release_put_back_lines();
    }
    std::fclose(tests);
    std::fflush(stdout);
}
