// The DTS effect's bank chunk, as the effect's contract lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DTSEffectContract.h"

class PresetBank {
public:
    // False unless the bytes are one whole bank.
    bool assign(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& bytes() const { return bank; }

    // The values of the program an effect loads from a bank (its first), by parameter index.
    float value(int parameter) const;
    // The value as a whole number (truncated, or rounded as the effect takes the data rate), or -1
    // when it is none of 0 to 1000 (a bank read from a file may hold anything).
    int index(int parameter, bool rounded = false) const;
    void setValue(int parameter, float value);
    // Empty when every value of the first program names a setting (a coding mode 0-8, a data rate
    // 0-2, a switch 0 or 1); else the first that does not, by parameter, value and range.
    std::string fault() const;

private:
    std::vector<uint8_t> bank;
};

// The coding-mode index of a layout ("1/0" ... "3/2"), -1 for another text; and back.
int codingIndexOfLayout(const char* layout);
const char* layoutOfCodingIndex(int index);
// The channels a layout codes, the LFE last when lfe; none but the LFE for a text that names no layout.
DTSEffectContract::CodedChannels codedChannelsOfLayout(const std::string& layout, bool lfe);
