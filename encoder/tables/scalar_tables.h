// The standard's scalar tables as the values of CScalarTable construction records.
#pragma once

constexpr int kFsCount = 16;  // sampling frequency by SFREQ code
extern const double kFsValues[kFsCount];
constexpr int kRateCount = 32;  // bit rate in kbit/s by RATE code
extern const double kRateValues[kRateCount];
constexpr int kScale7Count = 125;  // 7-bit scale-factor quantisation (RMS)
extern const double kScale7Values[kScale7Count];
constexpr int kScale6Count = 63;  // 6-bit scale-factor quantisation (RMS)
extern const double kScale6Values[kScale6Count];
constexpr int kJointScaleCount = 129;  // joint intensity gains / 64 (exponent -6)
extern const double kJointScaleValues[kJointScaleCount];
constexpr int kQuarterBitsCount = 27;  // quarter bits per sample by ABITS
extern const double kQuarterBitsValues[kQuarterBitsCount];
constexpr int kLosslessStepCount = 27;  // lossless step sizes x 2^22
extern const double kLosslessStepValues[kLosslessStepCount];
constexpr int kLossyStepCount = 27;  // lossy step sizes x 2^22
extern const double kLossyStepValues[kLossyStepCount];
