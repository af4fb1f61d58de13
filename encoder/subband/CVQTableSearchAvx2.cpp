// Codebook search, AVX2 form: eight rows per step. Built with -mavx2 alone; called only when the
// processor and the operating system run AVX2 (so this file uses intrinsics and nothing inline).
#include "CVQTableSearch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

__attribute__((target("avx2"))) int VQNearestAvx2(const float* x, int n, const float* blocks, int count, int stride) {
    __m256 best = _mm256_set1_ps(kVQFarAway);
    __m256i idx = _mm256_setzero_si256();
    __m256i row = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step = _mm256_set1_epi32(kVQBlockRows);
    for (int r = 0; r < count; r += kVQBlockRows) {
        const float* b = blocks + r * stride;
        __m256 d = _mm256_setzero_ps();
        for (int i = 0; i < n; ++i) {
            const __m256 e = _mm256_sub_ps(_mm256_set1_ps(x[i]), _mm256_load_ps(b + i * kVQBlockRows));
            d = _mm256_add_ps(d, _mm256_mul_ps(e, e));
        }
        const __m256 less = _mm256_cmp_ps(d, best, _CMP_LT_OQ);
        best = _mm256_blendv_ps(best, d, less);
        idx = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(idx), _mm256_castsi256_ps(row), less));
        row = _mm256_add_epi32(row, step);
    }
    // The lowest index of the least lane distance (below the limit, else 0).
    __m256 least = _mm256_min_ps(best, _mm256_permute2f128_ps(best, best, 1));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm256_min_ps(least, _mm256_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
    if (!(_mm256_cvtss_f32(least) < kVQFarAway))
        return 0;
    const __m256 at = _mm256_cmp_ps(best, least, _CMP_EQ_OQ);
    __m256i pick = _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), _mm256_castsi256_ps(idx), at));
    pick = _mm256_min_epi32(pick, _mm256_permute2x128_si256(pick, pick, 1));
    pick = _mm256_min_epi32(pick, _mm256_shuffle_epi32(pick, _MM_SHUFFLE(1, 0, 3, 2)));
    pick = _mm256_min_epi32(pick, _mm256_shuffle_epi32(pick, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(pick);
}
#endif
