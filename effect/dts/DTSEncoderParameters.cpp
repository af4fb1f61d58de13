// The seven parameters of the DTS effect, all stepped and starting at 0.
#include "DTSEncoderParameters.h"

#include <cmath>
#include <iterator>

#include "HostInput.h"

namespace {

using DTSEffectContract::CodingModes;
using DTSEffectContract::DataRates;

// The largest value of each parameter; the coding mode's range also admits one past the modes.
constexpr float Maxima[] = {1.0f, 1.0f, 1.0f, 1.0f, float(CodingModes.size()), float(DataRates.size() - 1), 1.0f};
static_assert(std::size(Maxima) == DTSParameter::Count, "a maximum for every parameter");

constexpr int32_t ExternalStyle = 1;
constexpr int32_t ValueBytes = 4;
static_assert(ValueBytes == DTSEffectContract::Bank::ValueBytes, "a stored value is one float32");

}  // namespace

int32_t truncated(float value) {
    return HostInput::truncateToInt32(value);
}

int32_t codingModeOfValue(float value) {
    if (!std::isfinite(value))
        return -1;
    int32_t m = truncated(value);
    if (m < 0 || m >= int32_t(CodingModes.size()))
        return -1;
    return CodingModes[size_t(m)].amode;
}

DTSEncoderParameters::DTSEncoderParameters() : ParameterModel(DTSParameter::Count) {
    for (int32_t i = 0; i < DTSParameter::Count; ++i)
        defineParameter(i, 0.0f, 0.0f, Maxima[i], 1.0f, "", DTSEffectContract::ParameterNames[size_t(i)], ExternalStyle,
                        1, ValueBytes);
}
