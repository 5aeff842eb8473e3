// File fills of bitboards: every square above (north, toward rank 8) or
// below (south, toward rank 1) a set square, the square itself included.
#pragma once

#include "core/types.h"

inline u64 fill_north(u64 b) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    return b;
}

inline u64 fill_south(u64 b) {
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}
