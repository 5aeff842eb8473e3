#include "bench/mate_judge.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/position.h"
#include "platform/tb_kit.h"
#include "search/root_state.h"
#include "search/tablebase.h"
#include "search/tb_generate.h"

namespace {

constexpr int DEFAULT_GAMES = 480;
constexpr int MAX_PLIES = 24;
constexpr u64 MIN_NODES = 3000, MAX_NODES = 300000;
// Far above what a search of MAX_NODES takes, even in a sanitizer build: past
// it the engine hangs.
constexpr int SEARCH_WAIT_MS = 120000;
constexpr int READY_WAIT_MS = 60000;
// KQK, KRK, KPK, KBK and KNK for both sides: about 90 blocks of table bytes.
constexpr int CACHE_BLOCKS = 128;

// splitmix64: the same games from a seed on every machine.
u64 next_random(u64& state) {
    u64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int random_below(u64& state, u64 n) { return static_cast<int>(next_random(state) % n); }

struct Tally {
    int games, searches, mate_lines, short_claims, long_claims, faults;
};

void fault(Tally& t, const std::string& what) {
    t.faults++;
    std::printf("fault: %s\n", what.c_str());
}

// A new empty folder under $TMPDIR (or /tmp); "" when none could be made.
std::string scratch_folder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return "";
    std::error_code ec;
    return std::filesystem::absolute(pattern, ec).string();
}

struct Engine {
    pid_t pid;
    int input;            // the engine's standard input, written here
    int output;           // its standard output, read here
    std::string pending;  // read past the last whole line
};

bool start_engine(Engine& e, const std::string& program, const std::string& home) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Nothing but system calls between fork and exec; every pipe end
        // other than the two copies closes on exec.
        if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || chdir(home.c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    e.pid = pid;
    e.input = in[1];
    e.output = out[0];
    return true;
}

bool send_line(Engine& e, const std::string& text) {
    const std::string line = text + "\n";
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = write(e.input, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

enum ReadResult { GOT_LINE, ENGINE_ENDED, TIMED_OUT };

ReadResult read_line(Engine& e, std::string& line, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const size_t end = e.pending.find('\n');
        if (end != std::string::npos) {
            line.assign(e.pending, 0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            e.pending.erase(0, end + 1);
            return GOT_LINE;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return TIMED_OUT;
        pollfd p{e.output, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char buf[4096];
        const ssize_t n = read(e.output, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return ENGINE_ENDED;
        e.pending.append(buf, static_cast<size_t>(n));
    }
}

// The engine gets ten seconds to write its learning file and leave.
void stop_engine(Engine& e) {
    send_line(e, "quit");
    close(e.input);
    int status = 0;
    pid_t done = 0;
    for (int tries = 0; tries < 1000 && (done = waitpid(e.pid, &status, WNOHANG)) == 0; tries++) usleep(10000);
    if (done == 0) {
        kill(e.pid, SIGKILL);
        waitpid(e.pid, &status, 0);
    }
    close(e.output);
}

enum Outcome { DRAWN, WINS, MATED, NO_ANSWER };

struct TableValue {
    Outcome outcome;  // for the side to move
    int moves;
};

bool in_check(const Position& pos) { return is_attacked(pos, pos.side ^ 1, pos.king_square[pos.side]); }

// Bare kings, or a king and one minor piece against the king: no mate can come.
bool dead_draw(const Position& pos) {
    const u64 men = all_occupied(pos) & ~(pos.pieces[WHITE][KING] | pos.pieces[BLACK][KING]);
    const u64 minors =
        pos.pieces[WHITE][BISHOP] | pos.pieces[WHITE][KNIGHT] | pos.pieces[BLACK][BISHOP] | pos.pieces[BLACK][KNIGHT];
    return men == 0 || (popcount(men) == 1 && (men & minors));
}

TableValue table_value(Position& pos) {
    MoveEntry list[MAX_MOVES];
    if (gen_legal_moves(0, pos, list) == 0) return {in_check(pos) ? MATED : DRAWN, 0};
    if (dead_draw(pos)) return {DRAWN, 0};  // the bare kings have no table
    i32 score = 0;
    if (!probe_tb(0, pos, 0, score)) return {NO_ANSWER, 0};
    // probe_tb's scores at ply 0, from the kit's values 32767 - n (a win in n
    // moves) and n - 32766 (mated in n moves): 32000 - 2n and -32000 + 2n.
    if (score > 0) return {WINS, (32000 - score) / 2};
    if (score < 0) return {MATED, (score + 32000) / 2};
    return {DRAWN, 0};
}

std::string describe(const Position& pos, TableValue v) {
    const std::string side = pos.side == WHITE ? "white" : "black";
    const std::string n = std::to_string(v.moves);
    switch (v.outcome) {
        case WINS: return side + " mates in " + n;
        case MATED: return v.moves == 0 ? side + " is checkmated" : side + " is mated in " + n;
        case DRAWN: return "a draw";
        default: return "no answer";
    }
}

Move legal_move(Position& pos, const std::string& text) {
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, list);
    char buf[6];
    for (int i = 0; i < n; i++) {
        format_move(list[i].move, buf);
        if (text == buf) return list[i].move;
    }
    return NULL_MOVE;
}

// Checkmate, stalemate, no mating material, threefold repetition or the
// fifty-move rule.
bool game_over(Position& pos) {
    MoveEntry list[MAX_MOVES];
    return gen_legal_moves(0, pos, list) == 0 || dead_draw(pos) || count_repetitions(pos, pos.key) >= 2 ||
           pos.fifty >= 100;
}

std::string fen_of(const Position& pos) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 7; file >= 0; file--) {  // square files run from h (0) to a (7)
            const int cell = pos.board[rank * 8 + file];
            if (cell == EMPTY_CELL) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += (cell_colour(cell) == WHITE ? "KQRBNP" : "kqrbnp")[cell_type(cell)];
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (pos.side == WHITE ? " w - - 0 1" : " b - - 0 1");
}

// A legal KQK, KRK or KPK with a move to make and a mate in it. The material
// and the sides are drawn once, so that the many drawn KPK set-ups do not
// thin out KPK's share of the games.
std::string random_start(u64& random) {
    static const int PIECES[3] = {QUEEN, ROOK, PAWN};
    const int piece = PIECES[random_below(random, 3)];
    const int strong = random_below(random, 2), side = random_below(random, 2);
    for (;;) {
        const int kings[2] = {random_below(random, 64), random_below(random, 64)};
        const int square = random_below(random, 64);
        if (kings[0] == kings[1] || square == kings[0] || square == kings[1]) continue;
        if (piece == PAWN && (rank_of(square) == 0 || rank_of(square) == 7)) continue;
        Position pos;
        clear_position(pos);
        add_piece(pos, strong, KING, kings[0]);
        add_piece(pos, strong ^ 1, KING, kings[1]);
        add_piece(pos, strong, piece, square);
        pos.side = side;
        // Kings side by side fail here too: each attacks the other.
        if (is_attacked(pos, side, pos.king_square[side ^ 1])) continue;
        const TableValue v = table_value(pos);
        // Mated in 0 moves is a checkmate already.
        if (v.outcome == DRAWN || v.outcome == NO_ANSWER || (v.outcome == MATED && v.moves == 0)) continue;
        return fen_of(pos);
    }
}

// The "score mate" value and the pv's first move of an info line; false when
// it has no mate score or no pv.
bool mate_claim(const std::string& line, int& mate, std::string& first) {
    if (line.rfind("info ", 0) != 0 || line.rfind("info string", 0) == 0) return false;
    std::istringstream words(line);
    std::string word, previous;
    bool scored = false;
    while (words >> word) {
        if (previous == "score" && word == "mate") scored = static_cast<bool>(words >> mate);
        if (word == "pv") return scored && static_cast<bool>(words >> first);
        previous = word;
    }
    return false;
}

void judge_line(const Position& searched, const std::string& position, const std::string& info, Tally& t) {
    int mate = 0;
    std::string first;
    if (!mate_claim(info, mate, first)) return;
    t.mate_lines++;
    Position after = searched;
    const Move m = legal_move(after, first);
    if (m == NULL_MOVE) {
        fault(t, "the pv's first move is not legal: " + position + " | " + info);
        return;
    }
    int captured;
    make_move(after, m, captured);
    const TableValue v = table_value(after);
    if (v.outcome == NO_ANSWER) {
        fault(t, "no table answers after " + first + ": " + position);
        return;
    }
    // Mate N > 0: after the move the opponent is mated in N - 1 moves. Mate
    // -K: the opponent mates in K moves.
    const Outcome claimed = mate > 0 ? MATED : WINS;
    const int moves = mate > 0 ? mate - 1 : -mate;
    if (v.outcome != claimed || v.moves > moves) {
        t.short_claims++;
        std::printf("short: %s | %s | after %s the table says: %s\n", position.c_str(), info.c_str(), first.c_str(),
                    describe(after, v).c_str());
    } else if (v.moves < moves) {
        t.long_claims++;
    }
}

// One game from a random start; false when the engine can no longer play.
bool play_game(Engine& e, int game, u64& random, Tally& t) {
    const std::string start = random_start(random);
    Position pos;
    parse_fen_into(pos, start.c_str());
    t.games++;
    const char* multipv = game % 2 ? "setoption name MultiPV value 3" : "setoption name MultiPV value 1";
    if (!send_line(e, "ucinewgame") || !send_line(e, multipv)) {
        fault(t, "the engine takes no more input");
        return false;
    }
    std::string moves;
    for (int ply = 0; ply < MAX_PLIES; ply++) {
        const std::string position = "position fen " + start + (moves.empty() ? "" : " moves" + moves);
        const u64 nodes = MIN_NODES + static_cast<u64>(random_below(random, MAX_NODES - MIN_NODES + 1));
        if (!send_line(e, position) || !send_line(e, "go nodes " + std::to_string(nodes))) {
            fault(t, "the engine takes no more input");
            return false;
        }
        t.searches++;
        std::string line, best;
        for (;;) {
            const ReadResult r = read_line(e, line, SEARCH_WAIT_MS);
            if (r != GOT_LINE) {
                fault(t, std::string(r == ENGINE_ENDED ? "the engine ended" : "no bestmove in time") +
                             " searching: " + position);
                return false;
            }
            if (line.rfind("bestmove", 0) == 0) {
                std::istringstream words(line);
                std::string word;
                words >> word >> best;
                break;
            }
            // Then the engine searched another position than the one judged.
            if (line.rfind("info string Invalid", 0) == 0) fault(t, line + ": " + position);
            judge_line(pos, position, line, t);
        }
        const Move m = legal_move(pos, best);
        if (m == NULL_MOVE) {
            fault(t, "illegal or missing bestmove \"" + best + "\": " + position);
            return true;
        }
        int captured;
        make_move(pos, m, captured);
        moves += " " + best;
        if (game_over(pos)) break;
    }
    return true;
}

// The engine beside the benchmark: in argv[0]'s folder, or the running
// program's when it was found on the PATH.
std::filesystem::path engine_beside(const char* self) {
    std::error_code ec;
    const std::filesystem::path program =
        std::strchr(self, '/') ? std::filesystem::path(self) : std::filesystem::read_symlink("/proc/self/exe", ec);
    return program.parent_path() / "tarn";
}

void play_games(const std::string& program, const std::string& home, int games, u64 seed, Tally& t) {
    Engine e{};
    if (!start_engine(e, program, home)) {
        fault(t, "cannot start " + program);
        return;
    }
    const bool sent = send_line(e, "uci") && send_line(e, "setoption name OwnBook value false") &&
                      send_line(e, "setoption name Hash value 16") && send_line(e, "isready");
    std::string line;
    bool ready = false;
    while (sent && !ready && read_line(e, line, READY_WAIT_MS) == GOT_LINE) ready = line == "readyok";
    if (!ready) {
        fault(t, program + " does not answer \"isready\"");
    } else {
        u64 random = seed;
        for (int g = 0; g < games && play_game(e, g, random, t); g++) {
        }
    }
    stop_engine(e);
}

}  // namespace

int run_mate_judge(const char* self, int count, char** args) {
    const int games = count > 0 ? std::atoi(args[0]) : DEFAULT_GAMES;
    const u64 seed = count > 1 ? std::strtoull(args[1], nullptr, 10) : 1;
    std::error_code ec;
    const std::string program =
        std::filesystem::absolute(count > 2 ? std::filesystem::path(args[2]) : engine_beside(self), ec).string();
    // A write to an engine that has ended must fail, not end the judge.
    signal(SIGPIPE, SIG_IGN);
    engine_side = NO_ENGINE_SIDE;  // a draw scores 0

    Tally t{};
    const std::string tables = scratch_folder("tarn_judge_tables_"), home = scratch_folder("tarn_judge_engine_");
    static const char* const NAMES[] = {"KQK", "KRK", "KPK"};  // KPK brings KBK and KNK, what it promotes into
    static std::vector<u8> cache(static_cast<size_t>(CACHE_BLOCKS) * TB_CACHE_BLOCK_BYTES);
    if (tables.empty() || home.empty()) {
        fault(t, "cannot make the scratch folders");
    } else if (!tb_generate(tables.c_str(), NAMES, 3, 2, false)) {
        fault(t, "cannot generate the tables");
    } else {
        tbk_set_cache(cache.data(), CACHE_BLOCKS);
        if (tbk_init(tables.c_str()) != 3) fault(t, "the generated tables do not register");
        else play_games(program, home, games, seed, t);
        tbk_init(nullptr);
        tbk_set_cache(nullptr, 0);
    }
    for (const std::string& folder : {tables, home})
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);

    std::printf("judge: %d games, %d searches, %d mate lines, %d short, %d long, %d faults\n", t.games, t.searches,
                t.mate_lines, t.short_claims, t.long_claims, t.faults);
    return t.short_claims == 0 && t.faults == 0 ? 0 : 1;
}
