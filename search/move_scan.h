// Scans over eight list entries at a time for the move picker's stages: which
// entries the capture stage must score, which the killer stage must look at.
// Each answer is a bit mask over list[0..n-1], n at most 8.
#pragma once

#include "core/types.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

// Entries moving onto a square of targets, or promoting.
inline u32 target_or_promotion_mask_scalar(const MoveEntry* list, int n, u64 targets) {
    u32 mask = 0;
    for (int k = 0; k < n; k++) {
        const Move m = list[k].move;
        const u32 hit = static_cast<u32>((targets >> move_to(m)) & 1) | static_cast<u32>(move_promotion(m) != 0);
        mask |= hit << k;
    }
    return mask;
}

// Entries holding move a or move b (when match_moves), or moving from square from.
inline u32 move_or_origin_mask_scalar(const MoveEntry* list, int n, bool match_moves, Move a, Move b, int from) {
    u32 mask = 0;
    for (int k = 0; k < n; k++) {
        const Move m = list[k].move;
        const bool hit = (match_moves && (m == a || m == b)) || move_from(m) == from;
        mask |= static_cast<u32>(hit) << k;
    }
    return mask;
}

#ifdef __AVX2__
inline u32 lanes_set(__m256i v) {
    return static_cast<u32>(_mm256_movemask_ps(_mm256_castsi256_ps(v)));
}

inline u32 target_or_promotion_mask_wide(const MoveEntry* list, u64 targets) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list));
    const __m256i to = _mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(63));
    const __m256i promotion = _mm256_and_si256(_mm256_srli_epi32(v, 12), _mm256_set1_epi32(7));
    // A square's bit sits in the low or the high word of targets.
    const __m256i high = _mm256_cmpgt_epi32(to, _mm256_set1_epi32(31));
    const __m256i word = _mm256_blendv_epi8(_mm256_set1_epi32(static_cast<int>(static_cast<u32>(targets))),
                                            _mm256_set1_epi32(static_cast<int>(static_cast<u32>(targets >> 32))), high);
    const __m256i bit = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_and_si256(to, _mm256_set1_epi32(31))),
                                         _mm256_set1_epi32(1));
    const __m256i none = _mm256_cmpeq_epi32(_mm256_or_si256(bit, promotion), _mm256_setzero_si256());
    return ~lanes_set(none) & 0xFF;
}

inline u32 move_or_origin_mask_wide(const MoveEntry* list, bool match_moves, Move a, Move b, int from) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list));
    const __m256i move = _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF));
    __m256i hit = _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(63)), _mm256_set1_epi32(from));
    if (match_moves) {
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi32(move, _mm256_set1_epi32(a)));
        hit = _mm256_or_si256(hit, _mm256_cmpeq_epi32(move, _mm256_set1_epi32(b)));
    }
    return lanes_set(hit);
}
#endif

inline u32 target_or_promotion_mask(const MoveEntry* list, int n, u64 targets) {
#ifdef __AVX2__
    if (n == 8) return target_or_promotion_mask_wide(list, targets);
#endif
    return target_or_promotion_mask_scalar(list, n, targets);
}

inline u32 move_or_origin_mask(const MoveEntry* list, int n, bool match_moves, Move a, Move b, int from) {
#ifdef __AVX2__
    if (n == 8) return move_or_origin_mask_wide(list, match_moves, a, b, from);
#endif
    return move_or_origin_mask_scalar(list, n, match_moves, a, b, from);
}
