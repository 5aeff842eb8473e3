// Move ordering's selection step, shared by every node kind: the best scored
// entry of the rest of a list (the first of equal scores) swaps to the front.
#pragma once

#include <climits>

#include "core/types.h"

#ifdef __AVX2__
#include <immintrin.h>
#endif

// Index of the first entry of list[i..count-1] with the highest score; i < count.
// Written without a branch on the scores: short lists of mixed scores would
// mispredict it often.
inline int best_entry_index_scalar(const MoveEntry* list, int i, int count) {
    int best = i;
    int top_score = list[i].score;
    for (int k = i + 1; k < count; k++) {
        const int score = list[k].score;
        const bool higher = score > top_score;
        best = higher ? k : best;
        top_score = higher ? score : top_score;
    }
    return best;
}

#ifdef __AVX2__
// Eight entries at a time. An entry read as a 32-bit word holds its score in
// the high half; with the low half replaced by 0xFFFF - index, the largest word
// is the highest score at the lowest index, so a plain maximum finds it.
inline int best_entry_index_wide(const MoveEntry* list, int i, int count) {
    static_assert(sizeof(MoveEntry) == 4 && MAX_MOVES <= 0xFFFF, "entry packs into one word");
    const __m256i score_half = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m256i step = _mm256_set1_epi32(8);
    __m256i rank = _mm256_sub_epi32(_mm256_set1_epi32(0xFFFF - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i best = _mm256_set1_epi32(INT_MIN);
    int k = i;
    for (; k + 8 <= count; k += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + k));
        best = _mm256_max_epi32(best, _mm256_or_si256(_mm256_and_si256(v, score_half), rank));
        rank = _mm256_sub_epi32(rank, step);
    }
    if (k < count) {
        // The last eight entries again: those seen twice change no maximum.
        const int last = count - 8;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list + last));
        const __m256i tail_rank =
            _mm256_sub_epi32(_mm256_set1_epi32(0xFFFF - last), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        best = _mm256_max_epi32(best, _mm256_or_si256(_mm256_and_si256(v, score_half), tail_rank));
    }
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return 0xFFFF - (_mm_cvtsi128_si32(m) & 0xFFFF);
}
#endif

inline int best_entry_index(const MoveEntry* list, int i, int count) {
#ifdef __AVX2__
    if (count - i >= 8) return best_entry_index_wide(list, i, count);
#endif
    return best_entry_index_scalar(list, i, count);
}

// One selection-sort step: the best scored entry of i..count-1 swaps into i.
inline void select_best_entry(int count, MoveEntry* list, int i) {
    const int best = best_entry_index(list, i, count);
    const MoveEntry t = list[i];
    list[i] = list[best];
    list[best] = t;
}
