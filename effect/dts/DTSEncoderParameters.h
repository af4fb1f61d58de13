// The seven parameters of the DTS effect: preview, LFE, padding, attenuation, coding mode, rate, byte order.
#pragma once

#include "DTSEffectContract.h"
#include "ParameterModel.h"

// The parameter indices are those the hosts are given.
namespace DTSParameter = DTSEffectContract::Parameter;

// The coding mode (AMODE, 5.1) used while no coding-mode value has named a mode.
inline constexpr int32_t FallbackCodingMode = 9;

// AMODE of a coding-mode value (indexes 0 to 8 name AMODE 0, 1, 2, 4, ..., 9; AMODE 3 is never
// chosen); -1 for a value that names no coding mode.
int32_t codingModeOfValue(float value);

// Bit rate of a data-rate index 0, 1 or 2; 0 for any other index.
using DTSEffectContract::bitRateOfIndex;

// Integer part of a value, toward zero; 0 for a value that is not finite.
int32_t truncated(float value);

class DTSEncoderParameters : public ParameterModel {
public:
    DTSEncoderParameters();
};
