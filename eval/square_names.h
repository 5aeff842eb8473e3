// Squares by file letter and rank number, for the evaluation's fixed patterns;
// and the vertical mirror that turns a square into a colour's own view.
#pragma once

#include "core/types.h"

constexpr int square_at(char file, int rank) { return 8 * (rank - 1) + ('h' - file); }

// A White-view square for the given colour: unchanged for White, mirrored for Black.
constexpr int own_square(int colour, int square) { return colour == WHITE ? square : square ^ 56; }

constexpr u64 bit_at(int square) { return u64(1) << square; }

// Whether the set holds the square named from the colour's own side.
constexpr bool on_own_square(u64 set, int colour, char file, int rank) {
    return (set & bit_at(own_square(colour, square_at(file, rank)))) != 0;
}
