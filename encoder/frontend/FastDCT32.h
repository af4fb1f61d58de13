// Fast orthonormal 32-point cosine transform of type IV used by the QMF bank.
#pragma once

// out[k] = 1/4 * sum in[n] cos(pi/32 (n + 1/2)(k + 1/2)). in and out must not overlap; in is overwritten.
// Four outputs a step where SSE2 is there, each with the very operations of the scalar form.
void FastDCT32(float* in, float* out);
// The scalar form: the reference of the SIMD one.
void FastDCT32Scalar(float* in, float* out);
