// ADPCM analysis loops: the SSE2 forms give the scalar forms' results bit for bit, on music-scale
// noise, sums whose order shows, predictions at rounding halves, beyond the 24-bit range, and NaN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "CSBPredictionKernels.h"

namespace {

// Results are compared as bit patterns because == on floats calls 0.0 and -0.0 equal and two NaNs
// different; here a lost sign of zero shows and NaN matches NaN.
uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return std::isnan(v) ? 0x7FC00000u : u;  // any NaN is the same result
}

// A window of `len` samples with four history samples before x (x = w + 4).
std::vector<float> Noise(std::mt19937& rng, int len, float scale) {
    // The generator is passed by reference, so successive windows continue one fixed random
    // sequence and a failing trial can be reproduced.
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<float> w(len);
    for (float& v : w)
        v = scale * g(rng);
    return w;
}

// The window must hold N + 4 floats. The autocorrelation runs over all of them, history included,
// while the residual gets a pointer past the history, because predicting x[0] reads x[-4] to
// x[-1].
void ExpectSame(const std::vector<float>& w, const float* c, int N) {
    float fast[5], ref[5];
    AutoCorrelation(w.data(), N + 4, fast);
    AutoCorrelationScalar(w.data(), N + 4, ref);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Bits(fast[k]), Bits(ref[k])) << "R[" << k << "], N " << N;
    EXPECT_EQ(Bits(OpenLoopResidual(c, w.data() + 4, N)), Bits(OpenLoopResidualScalar(c, w.data() + 4, N)))
        << "N " << N << ", c " << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
}

TEST(PredictionKernels, NoiseAndMixedScales) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coef(-1.5f, 1.5f);
    for (int N : {8, 16, 32})
        for (int trial = 0; trial < 200; ++trial) {
            // The scale cycles with period 3 and the boost below with period 4, so 12 trials pair
            // every scale with and without it. 8e6 lies near the 24-bit limits; at 1e-3 without
            // the boost, predictions stay far below one half.
            std::vector<float> w = Noise(rng, N + 4, trial % 3 == 0 ? 8e6f : trial % 3 == 1 ? 300.0f : 1e-3f);
            if (trial % 4 == 0)
                for (size_t i = 0; i < w.size(); i += 3)
                    w[i] *= 1e7f;  // large and small terms: order shows
            // Braced initialisers are evaluated left to right, so the four draws reach the taps in
            // a fixed order.
            const float c[4] = {coef(rng), coef(rng), coef(rng), coef(rng)};
            ExpectSame(w, c, N);
        }
}

// c = (1, 0, 0, 0) predicts each sample by the one before it, so every value below is rounded once.
TEST(PredictionKernels, RoundingHalvesRangeAndNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 0.49999997f is the largest float below one half: adding 0.5f in single precision rounds up
    // to 1.0, so a plain float floor(v + 0.5f) would give 1 instead of 0.
    const std::vector<float> tricky = {2.5f,        -2.5f,       -0.5f,       0.5f,       0.49999997f, -0.50000006f,
                                       -1.5000001f, 1.4999999f,  -0.0f,       3.0f,       -7.0f,       8388607.0f,
                                       8388607.5f,  -8388608.0f, -8388608.5f, 1.7e7f,     -1e30f,      inf,
                                       -inf,        nan,         123456.5f,   -123456.5f, 4194303.5f,  -4194304.5f};
    const float unit[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // These taps are powers of two, so for ordinary values the products are exact and rounding
    // comes only from the additions.
    const float mix[4] = {0.5f, 0.25f, -0.125f, 2.0f};
    for (const float* c : {unit, mix}) {
        for (float v : tricky) {
            // Four history samples and N = 8. With the unit taps v becomes the prediction of x[0],
            // through x[-1], and of x[3], through x[2], so two different places in a group of four
            // are tried.
            std::vector<float> w(12, 0.0f);
            w[3] = v;  // x[-1]
            w[6] = v;
            ExpectSame(w, c, 8);
        }
        // 36 is the history plus N = 32; the values repeat from the start once the list runs out,
        // so special values now stand next to each other.
        std::vector<float> all(36);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = tricky[i % tricky.size()];
        ExpectSame(all, c, 32);
    }
}

// A half goes towards plus infinity, not away from zero: -2.5 + 0.5 = -2.0, whose floor is -2. NaN
// gives 0, and values outside the 24-bit range give its nearer end.
TEST(PredictionKernels, PredictSampleRoundsHalvesUpWithinTheRange) {
    const float unit[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const struct {
        float in, out;
    } cases[] = {{2.5f, 3.0f},
                 {-2.5f, -2.0f},
                 {-0.5f, 0.0f},
                 {0.49999997f, 0.0f},
                 {-1.5000001f, -2.0f},
                 {8388607.5f, 8388607.0f},
                 {-8388608.5f, -8388608.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        // PredictSample takes a pointer to the sample being predicted and reads backwards from it,
        // so the input sits at x[3], the place the first tap multiplies.
        const float x[5] = {0.0f, 0.0f, 0.0f, c.in, 0.0f};  // four samples of history
        EXPECT_EQ(PredictSample(unit, x + 4), c.out) << c.in;
    }
}

// The rounding without doubles equals floor(clamped + 0.5) in double for floats of every size.
TEST(PredictionKernels, NearestClampedAsTheDoubleFloor) {
    // NaN is tested first because std::clamp would hand it through. Clamping comes before the
    // rounding, so infinities turn into the range ends, and the double sum keeps 0.49999997 + 0.5
    // below 1.
    auto reference = [](float v, float lo, float hi) {
        return std::isnan(v) ? 0.0f : static_cast<float>(std::floor(static_cast<double>(std::clamp(v, lo, hi)) + 0.5));
    };
    std::mt19937 rng(17);
    std::vector<float> values = {0.5f,
                                 -0.5f,
                                 1.5f,
                                 -1.5f,
                                 0.49999997f,
                                 -0.50000006f,
                                 -0.0f,
                                 8388607.5f,
                                 -8388608.5f,
                                 16777215.0f,
                                 16777217.0f,
                                 -16777216.0f,
                                 2147483520.0f,
                                 -2147483648.0f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Raw 32-bit patterns reach every exponent, both signs, denormals and NaN. The second value is
    // (k + 0.5) times a power of two from 2^-8 to 2^21, which gives many exact halves and also
    // values past the 32-bit integer range.
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        values.push_back(std::ldexp(static_cast<float>(rng() % 4096) + 0.5f, static_cast<int>(rng() % 30) - 8));
    }
    // The range {0, 0} must turn every value into 0, and 2147483520 is the largest float below
    // 2^31.
    const std::pair<float, float> ranges[] = {{kPredictionMin, kPredictionMax},
                                              {-8.0f, 7.0f},
                                              {0.0f, 0.0f},
                                              {-4194304.0f, 4194303.0f},
                                              {-2147483520.0f, 2147483520.0f}};
    for (const auto& [lo, hi] : ranges)
        for (float v : values)
            ASSERT_EQ(Bits(NearestClamped(v, lo, hi)), Bits(reference(v, lo, hi)))
                << v << " in [" << lo << ", " << hi << "]";
}

}  // namespace
