// Fast orthonormal 32-point cosine transform of type IV (recursive split into type-III halves).
#include "FastDCT32.h"

#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 1/(2 cos(m pi/128)) for the butterflies of every split, and 1/(8 cos((2k+1) pi/128)) for the output.
struct DCTFactors {
    float f32[16];  // m = 2, 6, ..., 62
    float f16[8];   // m = 4, 12, ..., 60
    float f8[4];    // m = 8, 24, 40, 56
    float f4[2];    // m = 16, 48
    float f2[1];    // cos(pi/4)
    float post[32];
};

DCTFactors MakeFactors() {
    DCTFactors f{};
    const double step = std::numbers::pi / 128.0;
    auto fill = [step](float* dst, int count, int first, int stride) {
        for (int k = 0; k < count; ++k)
            dst[k] = static_cast<float>(1.0 / (2.0 * std::cos((first + stride * k) * step)));
    };
    fill(f.f32, 16, 2, 4);
    fill(f.f16, 8, 4, 8);
    fill(f.f8, 4, 8, 16);
    fill(f.f4, 2, 16, 32);
    fill(f.f2, 1, 32, 64);
    for (int k = 0; k < 32; ++k)
        f.post[k] = static_cast<float>(1.0 / (8.0 * std::cos((2 * k + 1) * step)));
    return f;
}

const DCTFactors kFactors = MakeFactors();

template <int N>
constexpr const float* SplitFactors() {
    if constexpr (N == 32)
        return kFactors.f32;
    else if constexpr (N == 16)
        return kFactors.f16;
    else if constexpr (N == 8)
        return kFactors.f8;
    else if constexpr (N == 4)
        return kFactors.f4;
    else
        return kFactors.f2;
}

// X[k] = sum v[m] cos(pi m (2k+1) / (2N)). v is consumed; work holds N floats of scratch.
template <int N>
inline void CosineIII(float* v, float* out, float* work) {
    if constexpr (N == 1) {
        out[0] = v[0];
    } else {
        constexpr int H = N / 2;
        float* even = work;
        float* odd = work + H;
        even[0] = v[0];
        odd[0] = v[1];
        for (int j = 1; j < H; ++j) {
            even[j] = v[2 * j];
            odd[j] = v[2 * j + 1] + v[2 * j - 1];
        }
        CosineIII<H>(even, v, out);
        CosineIII<H>(odd, v + H, out);
        const float* c = SplitFactors<N>();
        for (int k = 0; k < H; ++k) {
            const float g = v[k];
            const float h = v[H + k] * c[k];
            out[k] = g + h;
            out[N - 1 - k] = g - h;
        }
    }
}

#if defined(__SSE2__)

// CosineIII<N> four elements a step: the same additions and products on every element. The split
// (even/odd) and the butterflies stay in float order; the sub-transforms below 8 points are scalar.
template <int N>
void CosineIIIQuad(float* v, float* out, float* work) {
    if constexpr (N < 8) {
        CosineIII<N>(v, out, work);
    } else {
        constexpr int H = N / 2;
        float* even = work;
        float* odd = work + H;
        alignas(16) float lead[H + 4];  // lead[j + 1] = v[2j + 1]; lead[0] pairs with no sample
        lead[0] = 0.0f;
        for (int q = 0; q < H; q += 4) {
            const __m128 a = _mm_loadu_ps(v + 2 * q), b = _mm_loadu_ps(v + 2 * q + 4);
            _mm_storeu_ps(even + q, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(lead + 1 + q, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        for (int q = 0; q < H; q += 4)
            _mm_storeu_ps(odd + q, _mm_add_ps(_mm_loadu_ps(lead + 1 + q), _mm_load_ps(lead + q)));
        odd[0] = v[1];
        CosineIIIQuad<H>(even, v, out);
        CosineIIIQuad<H>(odd, v + H, out);
        const float* c = SplitFactors<N>();
        for (int k = 0; k < H; k += 4) {
            const __m128 g = _mm_loadu_ps(v + k);
            const __m128 h = _mm_mul_ps(_mm_loadu_ps(v + H + k), _mm_loadu_ps(c + k));
            _mm_storeu_ps(out + k, _mm_add_ps(g, h));
            const __m128 d = _mm_sub_ps(g, h);
            _mm_storeu_ps(out + N - 4 - k, _mm_shuffle_ps(d, d, _MM_SHUFFLE(0, 1, 2, 3)));
        }
    }
}

#endif

}  // namespace

void FastDCT32Scalar(float* in, float* out) {
    // 2 cos(phi_k) cos((2n+1) phi_k) = cos(2n phi_k) + cos((2n+2) phi_k) turns type IV into type III.
    for (int n = 31; n > 0; --n)
        in[n] += in[n - 1];
    float scratch[32];
    CosineIII<32>(in, scratch, out);
    for (int k = 0; k < 32; ++k)
        out[k] = scratch[k] * kFactors.post[k];
}

#if defined(__SSE2__)
void FastDCT32(float* in, float* out) {
    // in[n] += in[n - 1] from the top: each step reads only samples below the ones it writes.
    for (int n = 28; n >= 4; n -= 4)
        _mm_storeu_ps(in + n, _mm_add_ps(_mm_loadu_ps(in + n), _mm_loadu_ps(in + n - 1)));
    for (int n = 3; n > 0; --n)
        in[n] += in[n - 1];
    float scratch[32];
    CosineIIIQuad<32>(in, scratch, out);
    for (int k = 0; k < 32; k += 4)
        _mm_storeu_ps(out + k, _mm_mul_ps(_mm_loadu_ps(scratch + k), _mm_loadu_ps(kFactors.post + k)));
}
#else
void FastDCT32(float* in, float* out) {
    FastDCT32Scalar(in, out);
}
#endif
