// PresetBank: big-endian values in the first program of the bank.
#include "presetbank.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>

namespace {

// Coding-mode indexes 0-8 name AMODE 0, 1, 2, 4, 5, 6, 7, 8, 9; dual mono and LT+RT have no
// --layout of their own but come from a preset or the editor.
constexpr std::array<std::pair<std::string_view, int>, 9> kLayouts = {
    {{"1/0", 0}, {"A+B", 1}, {"2/0", 2}, {"LT+RT", 3}, {"3/0", 4}, {"2/1", 5}, {"3/1", 6}, {"2/2", 7}, {"3/2", 8}}};
constexpr std::array<int, 3> kBitRates = {754500, 1234800, 1509750};

// The effect's parameters in program order, with the largest whole number each takes.
struct Setting {
    const char* name;
    int maximum;
};
constexpr std::array<Setting, PresetBank::kValues> kSettings = {{{"Preview", 1},
                                                                 {"LFE", 1},
                                                                 {"Pad Buffer With Zero", 1},
                                                                 {"Surround Channel Attenuation", 1},
                                                                 {"Audio Coding Mode", 8},
                                                                 {"Data Rate", 2},
                                                                 {"ByteMode", 1}}};

}  // namespace

bool PresetBank::assign(std::vector<uint8_t> bytes) {
    if (bytes.size() != static_cast<std::size_t>(kBankBytes)) {
        return false;
    }
    bank = std::move(bytes);
    return true;
}

float PresetBank::value(Value which) const {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word = (word << 8) | bank[static_cast<std::size_t>(which) * 4 + static_cast<std::size_t>(i)];
    }
    return std::bit_cast<float>(word);
}

int PresetBank::index(Value which, bool rounded) const {
    const float number = value(which);
    return number >= 0.0f && number <= 1000.0f ? static_cast<int>(number + (rounded ? 0.5f : 0.0f)) : -1;
}

void PresetBank::setValue(Value which, float number) {
    const auto word = std::bit_cast<uint32_t>(number);
    for (int i = 0; i < 4; ++i) {
        bank[static_cast<std::size_t>(which) * 4 + static_cast<std::size_t>(i)] =
            static_cast<uint8_t>(word >> (24 - 8 * i));
    }
}

std::string PresetBank::fault() const {
    for (int i = 0; i < kValues; ++i) {
        const float number = value(static_cast<Value>(i));
        const Setting& setting = kSettings[static_cast<std::size_t>(i)];
        if (!(number >= 0.0f && number <= static_cast<float>(setting.maximum) && std::trunc(number) == number)) {
            std::ostringstream text;
            text << number << " for \"" << setting.name << "\", which takes "
                 << (setting.maximum == 1 ? "0 or 1" : "0 to " + std::to_string(setting.maximum));
            return text.str();
        }
    }
    return {};
}

int codingIndexOfLayout(const char* layout) {
    for (const auto& [name, index] : kLayouts) {
        if (layout != nullptr && name == layout) {
            return index;
        }
    }
    return -1;
}

const char* layoutOfCodingIndex(int index) {
    for (const auto& [name, value] : kLayouts) {
        if (value == index) {
            return name.data();
        }
    }
    return "other";
}

int bitRateOfIndex(int index) {
    return index >= 0 && index < static_cast<int>(kBitRates.size()) ? kBitRates[static_cast<std::size_t>(index)] : 0;
}

int indexOfBitRate(int bitRate) {
    for (std::size_t i = 0; i < kBitRates.size(); ++i) {
        if (kBitRates[i] == bitRate) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
