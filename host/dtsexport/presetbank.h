// The DTS effect's bank chunk: ten programs of seven big-endian float values and a 64-byte name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PresetBank {
public:
    static constexpr int kPrograms = 10;
    static constexpr int kValues = 7;
    static constexpr int kProgramBytes = kValues * 4 + 64;
    static constexpr int kBankBytes = kPrograms * kProgramBytes;

    // The effect's parameters as a program holds them.
    enum Value { kPreview, kLfe, kPadWithZero, kSurroundAttenuation, kCodingMode, kDataRate, kByteMode };

    // False unless the bytes are one whole bank.
    bool assign(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& bytes() const { return bank; }

    // The values of the program an effect loads from a bank (its first).
    float value(Value which) const;
    // The value as a whole number (truncated, or rounded as the effect takes the data rate), or -1
    // when it is none of 0 to 1000 (a bank read from a file may hold anything).
    int index(Value which, bool rounded = false) const;
    void setValue(Value which, float value);
    // Empty when every value of the first program names a setting (a coding mode 0-8, a data rate
    // 0-2, a switch 0 or 1); else the first that does not, by parameter, value and range.
    std::string fault() const;

private:
    std::vector<uint8_t> bank;
};

// The coding-mode index of a layout ("1/0" ... "3/2"), -1 for another text; and back.
int codingIndexOfLayout(const char* layout);
const char* layoutOfCodingIndex(int index);
// 754500, 1234800, 1509750 by the data-rate index 0-2; 0 otherwise.
int bitRateOfIndex(int index);
int indexOfBitRate(int bitRate);
