// Inner loops of the ADPCM analysis of a subband: the autocorrelation of a window and the open-loop
// residual of a predictor. The SSE2 forms take each sum in the scalar forms' order, so every result
// is bit-identical; the scalar forms are the reference (and the path of other processors).
#pragma once

#include <algorithm>
#include <cmath>

constexpr int kPredictionOrder = 4;
constexpr float kPredictionMin = -8388608.0f;  // reconstruction range: -2^23 .. 2^23 - 1
constexpr float kPredictionMax = 8388607.0f;

// R[k] = sum over i of w[i + k] * w[i] for i = 0 .. len - 1 - k, k = 0 .. 4, each in order of i.
// len >= 8 and a multiple of 4.
void AutoCorrelationScalar(const float* w, int len, float* R);
void AutoCorrelation(const float* w, int len, float* R);

// floor(v + 0.5) of v limited to [lo, hi]; NaN gives 0 (inside every range used here).
inline float NearestClamped(float v, float lo, float hi)
{
    if (std::isnan(v))
        return 0.0f;
    return static_cast<float>(std::floor(static_cast<double>(std::clamp(v, lo, hi)) + 0.5));
}

// The prediction of x[0] from x[-1..-4] with coefficients c_1..c_4, rounded to the nearest
// integer (halves up) within the 24-bit reconstruction range; NaN gives 0.
inline float PredictSample(const float* c, const float* x)
{
    float sum = 0.0f;
    for (int j = 1; j <= kPredictionOrder; ++j)
        sum += c[j - 1] * x[-j];
    return NearestClamped(sum, kPredictionMin, kPredictionMax);
}

// Sum over n = 0 .. N - 1 of (PredictSample(c, x + n) - x[n])^2 in order of n; N a multiple of 4.
float OpenLoopResidualScalar(const float* c, const float* x, int N);
float OpenLoopResidual(const float* c, const float* x, int N);
