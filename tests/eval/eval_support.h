// Helpers for the evaluation tests: tables built with the default option
// values, positions from FEN text, and colour-mirrored FEN text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "board/fen.h"
#include "board/position.h"
#include "eval/tables.h"
#include "eval/weights.h"
#include "frontend/options.h"
#include "tests/test_support.h"

// The option values the evaluation reads, at their defaults.
inline void set_eval_option_defaults() {
    option_table[OPTION_KNIGHT].current = 325;
    option_table[OPTION_BISHOP].current = 335;
    option_table[OPTION_ROOK].current = 500;
    option_table[OPTION_QUEEN].current = 975;
    option_table[OPTION_BISHOP_PAIR].current = 30;
    option_table[OPTION_BLOCKER].current = 0;
    option_table[OPTION_AGGRESSION].current = 100;
    option_table[OPTION_CAUTION].current = 100;
    option_table[OPTION_ACTIVITY].current = 100;
    option_table[OPTION_RESTRAINT].current = 120;
    option_table[OPTION_PASSERS].current = 100;
    option_table[OPTION_PAWN_STRUCTURE].current = 100;
    option_table[OPTION_KS_X1].current = 160;
    option_table[OPTION_KS_X2].current = 7;
    option_table[OPTION_KS_X3].current = 7;
    option_table[OPTION_LAZY_MARGIN].current = 300;
}

// Board tables, evaluation tables and search-start weights at the defaults.
inline void init_eval_defaults(int root_side = WHITE) {
    init_tables_once();
    set_eval_option_defaults();
    init_eval();
    set_eval_weights_for_side(root_side);
}

// The position of a FEN text, as the FEN reader sets it up; a text the
// reader has to repair fails the test.
inline Position position_of(const char* fen) {
    const std::string said = capture_stdout([&] { parse_fen(fen); });
    if (!said.empty()) ADD_FAILURE() << fen << ": " << said;
    return root_position;
}

// The colour mirror of a FEN text: colours exchanged, ranks reversed, the
// other side to move, castling rights and en-passant square mirrored.
inline std::string mirror_fen(const std::string& fen) {
    size_t i = 0;
    auto next_field = [&]() {
        while (i < fen.size() && fen[i] == ' ') i++;
        size_t start = i;
        while (i < fen.size() && fen[i] != ' ') i++;
        return fen.substr(start, i - start);
    };
    std::string board = next_field(), side = next_field(), castling = next_field(), ep = next_field();
    std::string rest = fen.substr(i);

    std::string ranks[8];
    int r = 0;
    for (char c : board) {
        if (c == '/') {
            r++;
            continue;
        }
        if (r < 8)
            ranks[r] += std::isalpha(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                                           : std::toupper(c))
                            : c;
    }
    std::string out;
    for (int k = 7; k >= 0; k--) {
        out += ranks[k];
        if (k) out += '/';
    }
    out += side == "w" ? " b " : " w ";
    std::string rights;
    for (char c : std::string("KQkq")) {
        char source = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                   : static_cast<char>(std::toupper(c));
        if (castling.find(source) != std::string::npos) rights += c;
    }
    out += rights.empty() ? "-" : rights;
    out += ' ';
    if (ep.size() == 2)
        out += std::string{ep[0], static_cast<char>('1' + '8' - ep[1])};
    else
        out += "-";
    out += rest;
    return out;
}
