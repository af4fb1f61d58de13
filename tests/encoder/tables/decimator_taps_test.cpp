// Frequency response of the rate-halving low-pass, evaluated on the float taps the front end uses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "decimator_taps.h"

namespace {

// Gain in dB at frequency f (fraction of the input rate) of the taps as float.
double GainDb(double f) {
    std::complex<double> sum = 0.0;
    for (int i = 0; i < kDecimatorTapCount; ++i)
        sum += static_cast<double>(static_cast<float>(kDecimatorTaps[i])) *
               std::polar(1.0, -2.0 * std::numbers::pi * f * i);
    return 20.0 * std::log10(std::abs(sum));
}

TEST(DecimatorTaps, SymmetricWithUnitSum) {
    double sum = 0.0;
    for (int i = 0; i < kDecimatorTapCount; ++i) {
        EXPECT_EQ(kDecimatorTaps[i], kDecimatorTaps[kDecimatorTapCount - 1 - i]) << i;
        sum += static_cast<float>(kDecimatorTaps[i]);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
}

TEST(DecimatorTaps, PassBandFlatToPoint229) {
    double worst = 0.0;
    for (int i = 0; i <= 4580; ++i)
        worst = std::max(worst, std::fabs(GainDb(0.229 * i / 4580.0)));
    EXPECT_LT(worst, 0.006);
}

TEST(DecimatorTaps, HalfPowerNearPoint236) {
    EXPECT_GT(GainDb(0.235), -3.0);
    EXPECT_LT(GainDb(0.237), -3.0);
}

TEST(DecimatorTaps, StopBandBelowMinus110FromPoint25) {
    double worst = -400.0;
    for (int i = 0; i <= 10000; ++i)
        worst = std::max(worst, GainDb(0.25 + 0.25 * i / 10000.0));
    EXPECT_LT(worst, -110.0);
}

}  // namespace
