// Codebook searches: the scalar reference, the SSE2 form and the blocked layout they share.
#include "CVQTableSearch.h"

#include "cpu_probe.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
// Depends on the processor family and not on the compiler's SSE2 setting, because the functions
// below carry their own target attribute and are picked at run time.
#define DTS_VQ_SIMD 1
#endif

namespace {
float SquaredDistance(const float* a, const float* b, int n) {
    float d = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float e = a[i] - b[i];
        d += e * e;
    }
    return d;
}
}  // namespace

int VQNearestScalar(const float* x, int n, const float* rows, int count, int stride) {
    float best = kVQFarAway;
    int bestIdx = 0;
    for (int c = 0; c < count; ++c) {
        const float d = SquaredDistance(x, rows + c * stride, n);
        // The strict test keeps the first of equal rows and passes over NaN distances; if no row
        // comes below kVQFarAway the answer is 0. The SSE2 form has to reproduce all three.
        if (d < best) {
            best = d;
            bestIdx = c;
        }
    }
    return bestIdx;
}

void VQBlockRows(const float* rows, int count, int stride, float* blocks) {
    // Within a block, component d of all its rows lies side by side, so one load fetches it for
    // several rows. With 8 rows a block and a stride of 4, row 10 component 2 goes to 1 * 32 + 2 *
    // 8 + 2 = 50.
    for (int r = 0; r < count; ++r)
        for (int d = 0; d < stride; ++d)
            blocks[(r / kVQBlockRows) * kVQBlockRows * stride + d * kVQBlockRows + r % kVQBlockRows] =
                rows[r * stride + d];
}

#if DTS_VQ_SIMD
namespace {
__attribute__((target("sse2"))) __m128i MinEpi32(__m128i a, __m128i b) {
    // SSE2 has no minimum for signed 32-bit lanes, so a comparison mask selects between the two.
    const __m128i less = _mm_cmplt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
}

// The lowest index of the least lane distance (below the limit, else 0); every lane holds its own
// first best row and no NaN.
__attribute__((target("sse2"))) int PickLane(__m128 best0, __m128 best1, __m128i idx0, __m128i idx1) {
    // Folds eight lanes to four, then two, then one, leaving the least distance in every lane for
    // the equality tests below.
    __m128 least = _mm_min_ps(best0, best1);
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_ps(least, _mm_shuffle_ps(least, least, _MM_SHUFFLE(2, 3, 0, 1)));
    if (!(_mm_cvtss_f32(least) < kVQFarAway))
        return 0;
    // Lanes that do not hold the least distance get the largest int and so cannot win the minimum.
    // If rows 9 and 4 tie, 4 is returned, as in a scan from the top.
    const __m128i none = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i at0 = _mm_castps_si128(_mm_cmpeq_ps(best0, least));
    const __m128i at1 = _mm_castps_si128(_mm_cmpeq_ps(best1, least));
    __m128i pick = MinEpi32(_mm_or_si128(_mm_and_si128(at0, idx0), _mm_andnot_si128(at0, none)),
                            _mm_or_si128(_mm_and_si128(at1, idx1), _mm_andnot_si128(at1, none)));
    pick = MinEpi32(pick, _mm_shuffle_epi32(pick, _MM_SHUFFLE(1, 0, 3, 2)));
    pick = MinEpi32(pick, _mm_shuffle_epi32(pick, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(pick);
}
}  // namespace

__attribute__((target("sse2"))) int VQNearestSse2(const float* x, int n, const float* blocks, int count, int stride) {
    __m128 best0 = _mm_set1_ps(kVQFarAway), best1 = best0;
    __m128i idx0 = _mm_setzero_si128(), idx1 = idx0;
    __m128i row0 = _mm_setr_epi32(0, 1, 2, 3), row1 = _mm_setr_epi32(4, 5, 6, 7);
    const __m128i step = _mm_set1_epi32(kVQBlockRows);
    // Every pass takes a full block, so count must be a multiple of kVQBlockRows, and blocks must
    // be 16-byte aligned for the loads; CVQTable arranges both.
    for (int r = 0; r < count; r += kVQBlockRows) {
        const float* b = blocks + r * stride;
        __m128 d0 = _mm_setzero_ps(), d1 = d0;
        for (int i = 0; i < n; ++i) {
            const __m128 xi = _mm_set1_ps(x[i]);
            const __m128 e0 = _mm_sub_ps(xi, _mm_load_ps(b + i * kVQBlockRows));
            const __m128 e1 = _mm_sub_ps(xi, _mm_load_ps(b + i * kVQBlockRows + 4));
            // Components are added in the same order as in SquaredDistance, so that a lane's
            // distance rounds like the scalar one.
            d0 = _mm_add_ps(d0, _mm_mul_ps(e0, e0));
            d1 = _mm_add_ps(d1, _mm_mul_ps(e1, e1));
        }
        // Strict again, so each lane keeps its earliest best row, which PickLane relies on for
        // ties.
        const __m128 less0 = _mm_cmplt_ps(d0, best0), less1 = _mm_cmplt_ps(d1, best1);
        best0 = _mm_or_ps(_mm_and_ps(less0, d0), _mm_andnot_ps(less0, best0));
        best1 = _mm_or_ps(_mm_and_ps(less1, d1), _mm_andnot_ps(less1, best1));
        const __m128i m0 = _mm_castps_si128(less0), m1 = _mm_castps_si128(less1);
        // The distance mask also selects the row number, which keeps index and distance of a lane
        // in step.
        idx0 = _mm_or_si128(_mm_and_si128(m0, row0), _mm_andnot_si128(m0, idx0));
        idx1 = _mm_or_si128(_mm_and_si128(m1, row1), _mm_andnot_si128(m1, idx1));
        row0 = _mm_add_epi32(row0, step);
        row1 = _mm_add_epi32(row1, step);
    }
    return PickLane(best0, best1, idx0, idx1);
}
#endif

bool VQPathRuns(VQSearchPath path) {
#if DTS_VQ_SIMD
    if (path == VQSearchPath::Sse2)
        return CpuHasSSE2();
    if (path == VQSearchPath::Avx2)
        return CpuHasAVX2();
#endif
    // In a build without the SIMD forms the other paths answer false here, so VQChoosePath ends at
    // the scalar one.
    return path == VQSearchPath::Scalar;
}

VQSearchPath VQChoosePath(int nProcSIMDSupport) {
    // 0 forces the scalar search; any other value lets the processor decide, with the widest form
    // tried first.
    if (nProcSIMDSupport == 0)
        return VQSearchPath::Scalar;
    if (VQPathRuns(VQSearchPath::Avx2))
        return VQSearchPath::Avx2;
    return VQPathRuns(VQSearchPath::Sse2) ? VQSearchPath::Sse2 : VQSearchPath::Scalar;
}

VQNearestFn VQNearestOf(VQSearchPath path) {
#if DTS_VQ_SIMD
    if (path == VQSearchPath::Sse2)
        return VQNearestSse2;
    if (path == VQSearchPath::Avx2)
        return VQNearestAvx2;
#endif
    // Also catches a SIMD path in a build that has no such function, so the pointer is never null.
    return VQNearestScalar;
}
