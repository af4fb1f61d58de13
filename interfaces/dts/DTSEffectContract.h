// The DTS effect as its hosts see it: parameter indices, the bank's layout, data rates, coding modes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "QpxProtocol.h"

namespace DTSEffectContract {

// The parameters by index, in the order a program stores them. The host sees (and automates) the
// first HostVisibleCount; the others are set by the editor and by a bank.
namespace Parameter {
inline constexpr int32_t Preview = 0;
inline constexpr int32_t Lfe = 1;
inline constexpr int32_t PadWithZero = 2;
inline constexpr int32_t SurroundAttenuation = 3;
inline constexpr int32_t CodingMode = 4;
inline constexpr int32_t DataRate = 5;
inline constexpr int32_t ByteMode = 6;
inline constexpr int32_t Count = 7;
inline constexpr int32_t HostVisibleCount = 4;
}  // namespace Parameter

// The parameters' names by index, as the effect reports them.
inline constexpr std::array<const char*, Parameter::Count> ParameterNames = {
    "Preview",   "LFE",     "Pad Buffer With Zero", "Surround Channel Attenuation", "Audio Coding Mode",
    "Data Rate", "ByteMode"};

// The bank chunk: Programs programs, each Parameter::Count big-endian float32 values and then a name
// of NameBytes.
namespace Bank {
inline constexpr int32_t Programs = 10;
inline constexpr int32_t ValueBytes = 4;
inline constexpr int32_t NameBytes = 64;
inline constexpr int32_t ProgramBytes = Parameter::Count * ValueBytes + NameBytes;
inline constexpr int32_t Bytes = Programs * ProgramBytes;
}  // namespace Bank

// Bit rates by data-rate index.
inline constexpr std::array<int32_t, 3> DataRates = {754500, 1234800, 1509750};

// The bit rate of a data-rate index; 0 for an index outside the table.
constexpr int32_t bitRateOfIndex(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(DataRates.size()) ? DataRates[static_cast<size_t>(index)] : 0;
}

// The data-rate index of a bit rate; -1 for a rate outside the table.
constexpr int32_t indexOfBitRate(int32_t bitRate) {
    for (size_t i = 0; i < DataRates.size(); ++i) {
        if (DataRates[i] == bitRate) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A coding mode: the AMODE it codes and its layout as front/rear channels ("A+B": dual mono, "LT+RT":
// left and right total).
struct CodingMode {
    int32_t amode;
    const char* layout;
};

// Coding modes by coding-mode index; AMODE 3 (sum and difference) is never chosen.
inline constexpr std::array<CodingMode, 9> CodingModes = {
    {{0, "1/0"}, {1, "A+B"}, {2, "2/0"}, {4, "LT+RT"}, {5, "3/0"}, {6, "2/1"}, {7, "3/1"}, {8, "2/2"}, {9, "3/2"}}};

// No exception leaves the effect through its entries: a call that fails (a sample rate or layout
// the encoder refuses, a second stream in the process, no memory) answers as a call that did
// nothing (0 from the dispatcher, 0.0 from getParameter) and leaves a prepared stream unprepared.
// The host learns the fault by asking right after the call: EffectOpcode::VendorSpecific with the
// call index QpxCode::VendorCallIndex and the value Fault::Selector answers the address of the
// fault's text (the encoder library's tag, such as "EncoderConfigError"; at most TextBytes with
// its terminator, valid until the next call) when the call before the question failed, and 0
// when it succeeded. Asking changes nothing else, the byte order included.
namespace Fault {
inline constexpr int32_t Selector = fourCharCode("DTSf");
inline constexpr size_t TextBytes = 256;
}  // namespace Fault

}  // namespace DTSEffectContract
