// Inner loop of the plain (unpredicted) sample quantiser of a subband: the scalar reference and an
// SSE2 form that gives the same indexes and reconstructions bit for bit.
#pragma once

#include <cstdint>

// For n in [0, count): q[n] = floor(x[n] * inv + 0.5) within [qmin, qmax] (NaN gives 0) and
// rec[n] = q[n] * delta within the 24-bit range (NaN gives 0).
void QuantizeRunScalar(const float* x, int count, float inv, float delta, int qmin, int qmax, int32_t* q, float* rec);
void QuantizeRun(const float* x, int count, float inv, float delta, int qmin, int qmax, int32_t* q, float* rec);
