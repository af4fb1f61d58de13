// ADPCM analysis loops: scalar reference forms and SSE2 forms with the same order of operations.
#include "CSBPredictionKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Computes the two sums that order-4 prediction analysis spends its time on: the autocorrelation
// at lags 0 to 4 and the squared error of a rounded predictor. The scalar forms define the result;
// AutoCorrelation and OpenLoopResidual use SSE2 where the build has it and otherwise forward to
// them. Float addition depends on order, so a change to either form must keep the sequence of
// additions. The residual also reads the four samples before x.
void AutoCorrelationScalar(const float* w, int len, float* R) {
    for (int k = 0; k <= kPredictionOrder; ++k) {
        R[k] = 0.0f;
        for (int i = 0; i <= len - 1 - k; ++i)
            R[k] += w[i + k] * w[i];
    }
}

float OpenLoopResidualScalar(const float* c, const float* x, int N) {
    float sum = 0.0f;
    for (int n = 0; n < N; ++n) {
        const float e = PredictSample(c, x + n) - x[n];
        sum += e * e;
    }
    return sum;
}

#if defined(__SSE2__)

// Lanes k = 0..3 and 1..4 run over the samples every lag has; the last lags' few terms follow.
void AutoCorrelation(const float* w, int len, float* R) {
    // For i below len - 4 even lag 4 stays inside the window: with len = 36 the last i is 31 and
    // the load at w + i + 1 ends at w[35].
    const int common = len - kPredictionOrder;
    __m128 low = _mm_setzero_ps(), high = low;
    for (int i = 0; i < common; ++i) {
        const __m128 wi = _mm_set1_ps(w[i]);
        low = _mm_add_ps(low, _mm_mul_ps(_mm_loadu_ps(w + i), wi));
        high = _mm_add_ps(high, _mm_mul_ps(_mm_loadu_ps(w + i + 1), wi));
    }
    alignas(16) float lo[4], hi[4];
    _mm_store_ps(lo, low);
    _mm_store_ps(hi, high);
    R[0] = lo[0];
    R[1] = lo[1];
    R[2] = lo[2];
    R[3] = lo[3];
    // Lag 4 has no terms beyond common, so it is already complete and the loop below leaves it
    // out.
    R[4] = hi[3];
    for (int k = 0; k < kPredictionOrder; ++k)
        for (int i = common; i <= len - 1 - k; ++i)
            R[k] += w[i + k] * w[i];
}

namespace {
// floor(v + 0.5) of v within the range, exactly, lane by lane: v = t + f with t = trunc(v).
__m128 NearestClamped4(__m128 v) {
    const __m128 nan = _mm_cmpunord_ps(v, v);
    const __m128 c = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(kPredictionMin)), _mm_set1_ps(kPredictionMax));
    // A NaN lane has become the lower limit by now, because max returns its second operand, so the
    // conversion stays in range; the mask zeroes it at the end.
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(c));
    const __m128 f = _mm_sub_ps(c, t);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 up = _mm_and_ps(_mm_cmpge_ps(f, _mm_set1_ps(0.5f)), one);
    // -2.6 splits into -2 and -0.6 and goes down to -3, while -2.5 stays at -2.
    const __m128 down = _mm_and_ps(_mm_cmplt_ps(f, _mm_set1_ps(-0.5f)), one);
    return _mm_andnot_ps(nan, _mm_sub_ps(_mm_add_ps(t, up), down));
}
}  // namespace

float OpenLoopResidual(const float* c, const float* x, int N) {
    const __m128 c1 = _mm_set1_ps(c[0]), c2 = _mm_set1_ps(c[1]), c3 = _mm_set1_ps(c[2]), c4 = _mm_set1_ps(c[3]);
    float sum = 0.0f;
    // Four predictions can run at once because they read only input samples, never each other's
    // results.
    for (int n = 0; n < N; n += 4) {
        __m128 p = _mm_add_ps(_mm_setzero_ps(), _mm_mul_ps(c1, _mm_loadu_ps(x + n - 1)));
        p = _mm_add_ps(p, _mm_mul_ps(c2, _mm_loadu_ps(x + n - 2)));
        p = _mm_add_ps(p, _mm_mul_ps(c3, _mm_loadu_ps(x + n - 3)));
        p = _mm_add_ps(p, _mm_mul_ps(c4, _mm_loadu_ps(x + n - 4)));
        const __m128 e = _mm_sub_ps(NearestClamped4(p), _mm_loadu_ps(x + n));
        alignas(16) float sq[4];
        _mm_store_ps(sq, _mm_mul_ps(e, e));
        // Added lane by lane, since summing the lanes in pairs would round differently from the
        // scalar form.
        sum += sq[0];
        sum += sq[1];
        sum += sq[2];
        sum += sq[3];
    }
    return sum;
}

#else

void AutoCorrelation(const float* w, int len, float* R) {
    AutoCorrelationScalar(w, len, R);
}

float OpenLoopResidual(const float* c, const float* x, int N) {
    return OpenLoopResidualScalar(c, x, N);
}

#endif
