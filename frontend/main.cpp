#include <cstdio>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/zobrist.h"

int main() {
    init_key_bytes();
    init_bitboards();
    init_magics();
    parse_fen(START_FEN);
    std::printf("Tarn %s\n", TARN_VERSION);
    return 0;
}
