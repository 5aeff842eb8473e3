// Evaluation tables that other subsystems read: values by piece type and
// piece-square tables indexed [type][colour][square] with real squares,
// plus the evaluation's own constants and square tables.
#pragma once

#include "board/piece_tables.h"
#include "core/types.h"

struct Position;

extern i32 endgame_threshold;
extern i32 killer_floor;

extern i8 tempo;
extern i32 bishop_pair;
extern i32 knight_pair;
extern i32 rook_pair;
// By the number of a colour's pawns on one file.
extern i8 doubled_penalty[7];

// Square tables by colour and square, each colour in its own view.
extern i8 passer_pst[2][64];
extern i8 candidate_pst[2][64];
extern i8 weak_pawn_pst[2][64];
extern i8 duo_pst[2][64];
extern i8 bishop_block_pst[2][64];
extern i8 knight_outpost_pst[2][64];
extern i8 bishop_outpost_pst[2][64];

// 7 minus the rank distance minus the file distance of two squares.
extern i8 closeness[64][64];
// Own-pawn squares that hinder a bishop of the colour on the square.
extern u64 bishop_blockers[2][64];

// Start-up, search-start and option-change builders of the tables.
void init_eval();
void init_psts();
void init_closeness();
void init_bishop_blockers();
void apply_piece_values();
void set_eval_weights();
// Blends the source tables for the game phase of the position given.
void build_order_pst(const Position& pos);
// The search-start form: blends for the position the search starts from.
void build_order_pst();
