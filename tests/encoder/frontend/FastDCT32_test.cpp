// Tests of the 32-point cosine transform against its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "FastDCT32.h"

namespace {

// Checks FastDCT32 against a direct double-precision sum, against itself as its own inverse, and
// bit for bit against FastDCT32Scalar. The sum's factor 1/4 is sqrt(2/32), which makes the
// transform orthonormal, so applying it twice returns the input without rescaling. Fixed seeds
// repeat the same inputs from run to run.
double Definition(const float* in, int k) {
    double s = 0.0;
    for (int n = 0; n < 32; ++n)
        s += in[n] * std::cos(std::numbers::pi / 32.0 * (n + 0.5) * (k + 0.5));
    return s / 4.0;
}

// With only in[0] set, the sum keeps its n = 0 term, cos(pi/64 * (k + 0.5)) / 4; out[0] is about
// 0.2499.
TEST(FastDCT32, ImpulseGivesFirstBasisColumn) {
    float in[32] = {1.0f};
    float out[32];
    FastDCT32(in, out);
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(out[k], std::cos(std::numbers::pi / 64.0 * (k + 0.5)) / 4.0, 1e-6) << k;
}

TEST(FastDCT32, MatchesDefinitionForEveryImpulseAndRandomInput) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    // Trials 0 to 31 each test one column of the matrix; trial 32 mixes all columns with random
    // weights.
    for (int trial = 0; trial < 33; ++trial) {
        float in[32] = {};
        if (trial < 32)
            in[trial] = 1.0f;
        else
            for (float& v : in)
                v = dist(rng);
        // Saved before the call, so the reference holds even if the transform changes its input.
        float keep[32];
        std::copy(in, in + 32, keep);
        float out[32];
        FastDCT32(in, out);
        for (int k = 0; k < 32; ++k)
            EXPECT_NEAR(out[k], Definition(keep, k), 2e-6) << "trial " << trial << " k " << k;
    }
}

TEST(FastDCT32, IsItsOwnInverse) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> dist(-8388608.0f, 8388608.0f);
    float in[32], keep[32], mid[32], back[32];
    for (int n = 0; n < 32; ++n)
        keep[n] = in[n] = dist(rng);
    FastDCT32(in, mid);
    // The orthonormal type IV transform is its own inverse, also on the 24-bit PCM scale.
    FastDCT32(mid, back);
    // The tolerance grows with the input range: 2e-6 of 8388608 is about 16.8.
    for (int n = 0; n < 32; ++n)
        EXPECT_NEAR(back[n], keep[n], 8388608.0 * 2e-6) << n;
}

// The SIMD form does the scalar form's operations on every element: the same bits, on inputs whose
// rounding shows any change of order, on every impulse, and with zeros of both signs, denormals,
// infinities and NaN.
TEST(FastDCT32, SimdMatchesTheScalarFormBitForBit) {
    // Raw bits tell -0.0 from 0.0, which == would not; every NaN maps to one pattern, so sign and
    // payload do not count.
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        return std::isnan(v) ? 0x7FC00000u : u;
    };
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    const float special[] = {0.0f,
                             -0.0f,
                             1e-40f,
                             -1e-45f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             3e38f};
    for (int trial = 0; trial < 300; ++trial) {
        float in[32];
        for (int n = 0; n < 32; ++n) {
            // Factors from 2^-20 to 2^39 within one input make the rounding depend on the order of
            // the additions.
            const float scale = std::ldexp(1.0f, static_cast<int>(rng() % 60) - 20);
            in[n] = trial < 32 ? (n == trial ? 1.0f : 0.0f) : dist(rng) * scale;
        }
        if (trial >= 200)
            in[rng() % 32] = special[trial % 8];
        if (trial >= 250)
            for (float& v : in)
                v = trial % 2 ? -0.0f : special[rng() % 8];
        float a[32], b[32], outA[32], outB[32];
        std::copy(in, in + 32, a);
        std::copy(in, in + 32, b);
        FastDCT32(a, outA);
        FastDCT32Scalar(b, outB);
        for (int k = 0; k < 32; ++k)
            ASSERT_EQ(bits(outA[k]), bits(outB[k])) << "trial " << trial << " k " << k;
    }
}

}  // namespace
