// The 256 taps of the front end's rate-halving low-pass, designed by tools/design_decimator.py.
#pragma once

constexpr int kDecimatorTapCount = 256;
extern const double kDecimatorTaps[kDecimatorTapCount];
