// PresetBank: big-endian values in the first program of the bank.
#include "presetbank.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

using DTSEffectContract::Bank::ValueBytes;
using DTSEffectContract::Parameter::Count;

// The largest whole number a parameter takes: a switch 0 or 1, else the last index of its table.
int maximumOf(int parameter) {
    switch (parameter) {
    // The header's 0-8 for a coding mode and 0-2 for a data rate come from these table sizes, less
    // one.
    case DTSEffectContract::Parameter::CodingMode: return static_cast<int>(DTSEffectContract::CodingModes.size()) - 1;
    case DTSEffectContract::Parameter::DataRate: return static_cast<int>(DTSEffectContract::DataRates.size()) - 1;
    default: return 1;
    }
}

// The first program's values start at byte 0 of the bank and follow one another in parameter
// order, so no program number enters the sum.
std::size_t offsetOf(int parameter, int byte) {
    return static_cast<std::size_t>(parameter) * ValueBytes + static_cast<std::size_t>(byte);
}

}  // namespace

// A bank of another size is refused and the one held before stays. value and setValue index the
// bytes without a bounds check, so a successful assign has to come first.
bool PresetBank::assign(std::vector<uint8_t> bytes) {
    if (bytes.size() != static_cast<std::size_t>(DTSEffectContract::Bank::Bytes)) {
        return false;
    }
    bank = std::move(bytes);
    return true;
}

float PresetBank::value(int parameter) const {
    uint32_t word = 0;
    for (int i = 0; i < ValueBytes; ++i) {
        // The most significant byte comes first whatever the machine's own order: 3F 80 00 00
        // builds 0x3F800000, which is 1.0f.
        word = (word << 8) | bank[offsetOf(parameter, i)];
    }
    return std::bit_cast<float>(word);
}

int PresetBank::index(int parameter, bool rounded) const {
    const float number = value(parameter);
    // The range test comes before the cast because converting a huge float to int is undefined; a
    // NaN fails both comparisons and gives -1. A value of 1.6 gives 1 truncated and 2 rounded.
    return number >= 0.0f && number <= 1000.0f ? static_cast<int>(number + (rounded ? 0.5f : 0.0f)) : -1;
}

void PresetBank::setValue(int parameter, float number) {
    const auto word = std::bit_cast<uint32_t>(number);
    for (int i = 0; i < ValueBytes; ++i) {
        // The inverse of the loop in value: byte 0 takes the highest bits, the last byte a shift
        // of 0.
        bank[offsetOf(parameter, i)] = static_cast<uint8_t>(word >> (8 * (ValueBytes - 1 - i)));
    }
}

std::string PresetBank::fault() const {
    for (int i = 0; i < Count; ++i) {
        const float number = value(i);
        const int maximum = maximumOf(i);
        if (!(number >= 0.0f && number <= static_cast<float>(maximum) && std::trunc(number) == number)) {
            // Nine digits tell every float apart: 1.00000012 is not shown as 1.
            char exact[32];
            std::snprintf(exact, sizeof exact, "%.9g", static_cast<double>(number));
            return std::string(exact) + " for \"" + DTSEffectContract::ParameterNames[static_cast<std::size_t>(i)] +
                   "\", which takes " + (maximum == 1 ? "0 or 1" : "0 to " + std::to_string(maximum));
        }
    }
    return {};
}

int codingIndexOfLayout(const char* layout) {
    // A null layout ends the loop before its first pass and gives -1.
    for (std::size_t i = 0; layout != nullptr && i < DTSEffectContract::CodingModes.size(); ++i) {
        if (std::string_view(DTSEffectContract::CodingModes[i].layout) == layout) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* layoutOfCodingIndex(int index) {
    // The -1 that codingIndexOfLayout gives for an unknown text fails this test, so it never
    // indexes the table.
    const bool known = index >= 0 && index < static_cast<int>(DTSEffectContract::CodingModes.size());
    return known ? DTSEffectContract::CodingModes[static_cast<std::size_t>(index)].layout : "other";
}

DTSEffectContract::CodedChannels codedChannelsOfLayout(const std::string& layout, bool lfe) {
    const int index = codingIndexOfLayout(layout.c_str());
    const DTSEffectContract::CodedChannels* primaries =
        index >= 0
            ? DTSEffectContract::channelsOfAmode(DTSEffectContract::CodingModes[static_cast<std::size_t>(index)].amode)
            : nullptr;
    return DTSEffectContract::withLfe(primaries != nullptr ? *primaries : DTSEffectContract::CodedChannels{}, lfe);
}
