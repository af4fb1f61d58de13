// Plain sample quantiser: the scalar reference and the SSE2 form (four samples a step).
#include "CSBQuantizeKernels.h"

#include <algorithm>
#include <cmath>

#include "CSBPredictionKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
float ClampRec(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, kPredictionMin, kPredictionMax);
}
}  // namespace

void QuantizeRunScalar(const float* x, int count, float inv, float delta, int qmin, int qmax, int32_t* q, float* rec) {
    for (int n = 0; n < count; ++n) {
        const int v = static_cast<int>(NearestClamped(x[n] * inv, static_cast<float>(qmin), static_cast<float>(qmax)));
        q[n] = v;
        rec[n] = ClampRec(static_cast<float>(v) * delta);
    }
}

#if defined(__SSE2__)

// Clamping by max then min equals the scalar clamp except at equal values, where only the sign of a
// zero could differ, and floor(+-0 + 0.5) is 0 either way. The rounding splits v = t + f, t = trunc(v):
// floor(v + 0.5) = t + (f >= 0.5) - (f < -0.5), exact for every float the range holds.
void QuantizeRun(const float* x, int count, float inv, float delta, int qmin, int qmax, int32_t* q, float* rec) {
    const __m128 vInv = _mm_set1_ps(inv), vDelta = _mm_set1_ps(delta);
    const __m128 lo = _mm_set1_ps(static_cast<float>(qmin)), hi = _mm_set1_ps(static_cast<float>(qmax));
    const __m128 recLo = _mm_set1_ps(kPredictionMin), recHi = _mm_set1_ps(kPredictionMax);
    const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
    const __m128i one = _mm_set1_epi32(1);
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(x + n), vInv);
        const __m128 nan = _mm_cmpunord_ps(v, v);
        const __m128 c = _mm_min_ps(_mm_max_ps(v, lo), hi);
        const __m128i t = _mm_cvttps_epi32(c);
        const __m128 f = _mm_sub_ps(c, _mm_cvtepi32_ps(t));
        const __m128i up = _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(f, half)), one);
        const __m128i down = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(f, minusHalf)), one);
        const __m128i qi = _mm_andnot_si128(_mm_castps_si128(nan), _mm_sub_epi32(_mm_add_epi32(t, up), down));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + n), qi);
        const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(qi), vDelta);
        const __m128 rNan = _mm_cmpunord_ps(r, r);
        _mm_storeu_ps(rec + n, _mm_andnot_ps(rNan, _mm_min_ps(_mm_max_ps(r, recLo), recHi)));
    }
    QuantizeRunScalar(x + n, count - n, inv, delta, qmin, qmax, q + n, rec + n);
}

#else

void QuantizeRun(const float* x, int count, float inv, float delta, int qmin, int qmax, int32_t* q, float* rec) {
    QuantizeRunScalar(x, count, inv, delta, qmin, qmax, q, rec);
}

#endif
