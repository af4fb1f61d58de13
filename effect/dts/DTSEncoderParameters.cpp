// The seven parameters of the DTS effect, all stepped and starting at 0.
#include "DTSEncoderParameters.h"

#include <cmath>

#include "HostInput.h"

namespace {

struct ParameterSpec {
    const char* name;
    float maximum;
};

constexpr ParameterSpec Specs[DTSParameter::Count] = {{"Preview", 1.0f},
                                                      {"LFE", 1.0f},
                                                      {"Pad Buffer With Zero", 1.0f},
                                                      {"Surround Channel Attenuation", 1.0f},
                                                      {"Audio Coding Mode", 9.0f},
                                                      {"Data Rate", 2.0f},
                                                      {"ByteMode", 1.0f}};

constexpr int32_t ExternalStyle = 1;
constexpr int32_t CodingModes = 9;
constexpr int32_t BitRates[] = {754500, 1234800, 1509750};

}  // namespace

int32_t truncated(float value) {
    return HostInput::truncateToInt32(value);
}

int32_t codingModeOfValue(float value) {
    if (!std::isfinite(value))
        return -1;
    int32_t m = truncated(value);
    if (m < 0 || m >= CodingModes)
        return -1;
    return m > 2 ? m + 1 : m;
}

int32_t bitRateOfIndex(int32_t index) {
    return index >= 0 && index <= 2 ? BitRates[index] : 0;
}

DTSEncoderParameters::DTSEncoderParameters() : ParameterModel(DTSParameter::Count) {
    for (int32_t i = 0; i < DTSParameter::Count; ++i)
        defineParameter(i, 0.0f, 0.0f, Specs[i].maximum, 1.0f, "", Specs[i].name, ExternalStyle, 1, 4);
}
