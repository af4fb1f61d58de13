// Nearest-vector searches of the codebooks: the scalar form on rows, and SIMD forms that score eight
// rows at once from a blocked layout with the same sums in the same order, so the same index.
#pragma once

// Rows per block of the blocked layout: block b holds, dimension after dimension, rows 8b..8b+7.
// Row r of a table of `stride` floats per row starts its block at r * stride in either layout.
constexpr int kVQBlockRows = 8;

// Index of the nearest of `count` rows to x over the first n components: the lowest index of the
// least squared distance below 1e11, else 0. `count` is a multiple of kVQBlockRows for the SIMD forms.
using VQNearestFn = int (*)(const float* x, int n, const float* rows, int count, int stride);

enum class VQSearchPath { Scalar, Sse2, Avx2 };

// The fastest path that the build, the processor and the stream's nProcSIMDSupport flag allow
// (0: scalar only; 1 or 100: SIMD as the processor has it).
VQSearchPath VQChoosePath(int nProcSIMDSupport);
// Whether this build and processor can run `path`.
bool VQPathRuns(VQSearchPath path);
// The search of a path; Scalar takes row-major rows, the others blocked rows.
VQNearestFn VQNearestOf(VQSearchPath path);

int VQNearestScalar(const float* x, int n, const float* rows, int count, int stride);

// Copies `count` row-major rows (a multiple of kVQBlockRows) into the blocked layout.
void VQBlockRows(const float* rows, int count, int stride, float* blocks);

// The distance below which a row can be chosen.
constexpr float kVQFarAway = 1e11f;
#if defined(__x86_64__) || defined(__i386__)
int VQNearestSse2(const float* x, int n, const float* blocks, int count, int stride);
int VQNearestAvx2(const float* x, int n, const float* blocks, int count, int stride);
#endif
