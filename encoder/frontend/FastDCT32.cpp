// Fast orthonormal 32-point cosine transform of type IV (recursive split into type-III halves).
#include "FastDCT32.h"

#include <cmath>
#include <numbers>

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

DCTFactors MakeFactors()
{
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
constexpr const float* SplitFactors()
{
    if constexpr (N == 32) return kFactors.f32;
    else if constexpr (N == 16) return kFactors.f16;
    else if constexpr (N == 8) return kFactors.f8;
    else if constexpr (N == 4) return kFactors.f4;
    else return kFactors.f2;
}

// X[k] = sum v[m] cos(pi m (2k+1) / (2N)). v is consumed; work holds N floats of scratch.
template <int N>
inline void CosineIII(float* v, float* out, float* work)
{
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

}  // namespace

void FastDCT32(float* in, float* out)
{
    // 2 cos(phi_k) cos((2n+1) phi_k) = cos(2n phi_k) + cos((2n+2) phi_k) turns type IV into type III.
    for (int n = 31; n > 0; --n)
        in[n] += in[n - 1];
    float scratch[32];
    CosineIII<32>(in, scratch, out);
    for (int k = 0; k < 32; ++k)
        out[k] = scratch[k] * kFactors.post[k];
}
