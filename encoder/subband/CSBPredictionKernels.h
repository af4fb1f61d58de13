// Inner loops of the ADPCM analysis of a subband: the autocorrelation of a window and the open-loop
// residual of a predictor. The SSE2 forms take each sum in the scalar forms' order, so every result
// is bit-identical; the scalar forms are the reference (and the path of other processors).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr int kPredictionOrder = 4;
constexpr float kPredictionMin = -8388608.0f;  // reconstruction range: -2^23 .. 2^23 - 1
constexpr float kPredictionMax = 8388607.0f;

// R[k] = sum over i of w[i + k] * w[i] for i = 0 .. len - 1 - k, k = 0 .. 4, each in order of i.
// len >= 8 and a multiple of 4.
void AutoCorrelationScalar(const float* w, int len, float* R);
void AutoCorrelation(const float* w, int len, float* R);

// floor(v + 0.5) of v limited to [lo, hi] (|lo|, |hi| < 2^31); NaN gives 0 (inside every range
// used here). With c = t + f, t = trunc(c): floor(c + 0.5) = t + (f >= 0.5) - (f < -0.5), exactly.
inline float NearestClamped(float v, float lo, float hi) {
    if (std::isnan(v))
        return 0.0f;
    const float c = std::clamp(v, lo, hi);
    const auto t = static_cast<float>(static_cast<int32_t>(c));
    const float f = c - t;
    return t + (f >= 0.5f ? 1.0f : 0.0f) - (f < -0.5f ? 1.0f : 0.0f);
}

// The prediction of x[0] from x[-1..-4] with coefficients c_1..c_4, rounded to the nearest
// integer (halves up) within the 24-bit reconstruction range; NaN gives 0.
inline float PredictSample(const float* c, const float* x) {
    float sum = 0.0f;
    for (int j = 1; j <= kPredictionOrder; ++j)
        sum += c[j - 1] * x[-j];
    return NearestClamped(sum, kPredictionMin, kPredictionMax);
}

// Sum over n = 0 .. N - 1 of (PredictSample(c, x + n) - x[n])^2 in order of n; N a multiple of 4.
float OpenLoopResidualScalar(const float* c, const float* x, int N);
float OpenLoopResidual(const float* c, const float* x, int N);
