// Plain sample quantiser: the SSE2 form gives the scalar form's indexes and reconstructions bit for
// bit, on noise at every allocation's range, rounding halves, the range ends, a zero range, NaN and
// infinities in the samples or the step, and runs that are not a multiple of four.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "CSBQuantizeKernels.h"

namespace {

uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return std::isnan(v) ? 0x7FC00000u : u;
}

void ExpectSame(const std::vector<float>& x, float delta, int qmin, int qmax) {
    const int n = static_cast<int>(x.size());
    std::vector<int32_t> q(n, -7), qRef(n, -7);
    std::vector<float> rec(n, 5.0f), recRef(n, 5.0f);
    QuantizeRun(x.data(), n, 1.0f / delta, delta, qmin, qmax, q.data(), rec.data());
    QuantizeRunScalar(x.data(), n, 1.0f / delta, delta, qmin, qmax, qRef.data(), recRef.data());
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(q[i], qRef[i]) << "sample " << i << " = " << x[i] << ", delta " << delta << ", [" << qmin << ", "
                                 << qmax << "]";
        ASSERT_EQ(Bits(rec[i]), Bits(recRef[i])) << "sample " << i << " = " << x[i] << ", delta " << delta;
    }
}

TEST(QuantizeKernels, NoiseAtEveryRange) {
    std::mt19937 rng(21);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const struct {
        int qmin, qmax;
    } ranges[] = {
        {-1, 1}, {-2, 2}, {-3, 3}, {-8, 7}, {-128, 127}, {-4096, 4095}, {-2097152, 2097151}, {-4194304, 4194303}};
    for (const auto& r : ranges)
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<float> x(32 + trial % 4);
            const float delta = std::ldexp(1.0f + 0.1f * trial, trial % 12);
            for (float& v : x)
                v = delta * static_cast<float>(r.qmax) * 1.3f * g(rng);
            ExpectSame(x, delta, r.qmin, r.qmax);
        }
}

TEST(QuantizeKernels, HalvesEndsAndNonFiniteValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> tricky = {
        0.5f,        -0.5f, 1.5f, -1.5f,   2.5f,   -2.5f,   0.49999997f, -0.50000006f, 1.4999999f,
        -1.5000001f, -0.0f, 0.0f, 7.0f,    -8.0f,  7.5f,    -8.5f,       1e30f,        -1e30f,
        inf,         -inf,  nan,  3.4e38f, 1e-40f, -1e-40f, 4194303.5f,  -4194304.5f,  127.49999f};
    for (float delta : {1.0f, 0.75f, 3.0f, 1e6f, 1e-30f})
        for (const auto& r : {std::pair{-8, 7}, std::pair{-4194304, 4194303}, std::pair{0, 0}, std::pair{-1, 1}})
            ExpectSame(tricky, delta, r.first, r.second);
    // A step that is not finite: every product is NaN or infinite.
    for (float delta : {inf, nan, 0.0f})
        ExpectSame(tricky, delta, -8, 7);
    // The reconstruction clamps to the 24-bit range.
    ExpectSame({3.0f, -3.0f, 1.0f, -1.0f, 2.0f}, 4e6f, -3, 3);
}

}  // namespace
