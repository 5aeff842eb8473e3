// Endgame recognizers and draw tests: pure tests of the placement of kings,
// pawns and the few remaining pieces, and the bishop-and-knight mating term.
#pragma once

#include "board/position.h"

// Rook files as the board numbers them (file_of: 0 = h-file, 7 = a-file).
constexpr int FILE_H = 0;
constexpr int FILE_A = 7;

// Lone-king tables for king, bishop and knight against king, by the
// bishop's square colour; zero in the corners that bishop controls.
extern const i8 kbnk_light_pst[64];
extern const i8 kbnk_dark_pst[64];

int is_known_draw(const Position& pos);
int is_insufficient_material(const Position& pos);
int is_king_on_edge(const Position& pos);
int is_kpk_draw(const Position& pos);
// Reads e.passed, which eval_approx fills.
int is_drawish_rook_ending(const Position& pos);
int is_kqpkq_drawish(const Position& pos);
int has_opposite_bishops(const Position& pos, int any);
int is_rook_pawn_draw_white(const Position& pos, int file);
int is_rook_pawn_draw_black(const Position& pos, int file);
int is_wrong_bishop_white(const Position& pos, int file);
int is_wrong_bishop_black(const Position& pos);
int is_bishop_blockade_white(const Position& pos);
int is_bishop_blockade_black(const Position& pos);
int is_krpkr_draw_white(const Position& pos, int file);
int is_krpkr_draw_black(const Position& pos, int file);
// White's view.
i32 eval_kbnk(const Position& pos);
