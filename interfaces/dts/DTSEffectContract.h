// The DTS effect as its hosts see it: parameter indices, the bank's layout, data rates, coding modes
// and what each codes, inputs, vendor selectors.
#pragma once

#include <algorithm>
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

// The effect's inputs by index, in the order a host delivers them, and their names.
namespace Input {
enum : int32_t { C, L, R, SL, SR, Lfe, Count };
}  // namespace Input
inline constexpr std::array<const char*, Input::Count> InputNames = {"C", "L", "R", "SL", "SR", "LFE"};

// The inputs the channels of an interleaved signal go to, channel after channel, by its channel
// count (DTSExportHandler's "AudioChannels"): 1 is the mono C; 2 are L and R; 3 to 6 are the
// effect's inputs from C on in its own order (3: C, L, R; 4: + SL; 5: + SR; 6: + LFE). Inputs no
// channel goes to are silent. 7 and 8 (and more) have no inputs to go to: DTSExportHandler refuses
// them rather than drop any, so a host with more channels chooses six itself.
struct ChannelOrder {
    int32_t count;
    std::array<int32_t, Input::Count> inputs;

    // The inputs a host declares for it: up to the last one a channel goes to.
    constexpr int32_t declaredInputs() const {
        int32_t declared = 0;
        for (int32_t i = 0; i < count; ++i) {
            declared = std::max(declared, inputs[static_cast<size_t>(i)] + 1);
        }
        return declared;
    }
};

// By channel count 0 to 6 (0: no channel, every input silent).
inline constexpr std::array<ChannelOrder, Input::Count + 1> ChannelOrders = {{
    {0, {}},
    {1, {Input::C}},
    {2, {Input::L, Input::R}},
    {3, {Input::C, Input::L, Input::R}},
    {4, {Input::C, Input::L, Input::R, Input::SL}},
    {5, {Input::C, Input::L, Input::R, Input::SL, Input::SR}},
    {6, {Input::C, Input::L, Input::R, Input::SL, Input::SR, Input::Lfe}},
}};

// The order of a channel count; null for a count no order places (below 0, above 6).
constexpr const ChannelOrder* channelOrderOf(int32_t count) {
    return count >= 0 && count < static_cast<int32_t>(ChannelOrders.size()) ? &ChannelOrders[static_cast<size_t>(count)]
                                                                            : nullptr;
}

// A channel a coding mode codes: the input it takes and the name of its preview output (an export
// names its monitor files after it).
struct CodedChannel {
    int32_t input;
    const char* monitor;
};

// The channels a coding mode codes, in the stream's order.
struct CodedChannels {
    int32_t count;
    std::array<CodedChannel, Input::Count> channels;

    constexpr const CodedChannel* begin() const { return channels.data(); }
    constexpr const CodedChannel* end() const { return channels.data() + count; }
};

// The primary channels by AMODE 0-9 (AMODE 3 too, which no coding mode chooses); the LFE, when it is
// coded, follows them as LfeChannel.
inline constexpr std::array<CodedChannels, 10> AmodeChannels = {{
    {1, {{{Input::C, "A"}}}},
    {2, {{{Input::L, "A"}, {Input::R, "B"}}}},
    {2, {{{Input::L, "L"}, {Input::R, "R"}}}},
    {2, {{{Input::L, "L+R"}, {Input::R, "L-R"}}}},
    {2, {{{Input::L, "LT"}, {Input::R, "RT"}}}},
    {3, {{{Input::C, "C"}, {Input::L, "L"}, {Input::R, "R"}}}},
    {3, {{{Input::L, "L"}, {Input::R, "R"}, {Input::SL, "S"}}}},
    {4, {{{Input::C, "C"}, {Input::L, "L"}, {Input::R, "R"}, {Input::SL, "S"}}}},
    {4, {{{Input::L, "L"}, {Input::R, "R"}, {Input::SL, "SL"}, {Input::SR, "SR"}}}},
    {5, {{{Input::C, "C"}, {Input::L, "L"}, {Input::R, "R"}, {Input::SL, "SL"}, {Input::SR, "SR"}}}},
}};
inline constexpr CodedChannel LfeChannel = {Input::Lfe, "LFE"};

// The primary channels of an AMODE; null for an AMODE outside 0-9.
constexpr const CodedChannels* channelsOfAmode(int32_t amode) {
    return amode >= 0 && amode < static_cast<int32_t>(AmodeChannels.size()) ? &AmodeChannels[static_cast<size_t>(amode)]
                                                                            : nullptr;
}

// Primary channels and, when lfe, the LFE after them.
constexpr CodedChannels withLfe(CodedChannels coded, bool lfe) {
    if (lfe) {
        coded.channels[static_cast<size_t>(coded.count++)] = LfeChannel;
    }
    return coded;
}

// A coding mode: the AMODE it codes, its layout as front/rear channels ("A+B": dual mono, "LT+RT":
// left and right total), and whether the editor lets an LFE and the surround attenuation go with
// it (the encoder attenuates a surround pair only, but the editor offers the switch from 3/1 on).
struct CodingMode {
    int32_t amode;
    const char* layout;
    bool offersLfe;
    bool offersSurroundAttenuation;
};

// Coding modes by coding-mode index; AMODE 3 (sum and difference) is never chosen.
inline constexpr std::array<CodingMode, 9> CodingModes = {{
    {0, "1/0", false, false},
    {1, "A+B", false, false},
    {2, "2/0", true, false},
    {4, "LT+RT", true, false},
    {5, "3/0", true, false},
    {6, "2/1", true, false},
    {7, "3/1", true, true},
    {8, "2/2", true, true},
    {9, "3/2", true, true},
}};

// Plain stereo (2/0), the one mode the editor offers above 48 kHz.
inline constexpr int32_t StereoAmode = 2;

// The coding-mode index of an AMODE; -1 for one no index chooses.
constexpr int32_t codingIndexOfAmode(int32_t amode) {
    for (size_t i = 0; i < CodingModes.size(); ++i) {
        if (CodingModes[i].amode == amode) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Selectors of EffectOpcode::VendorSpecific the effect answers, valid with the call index
// QpxCode::VendorCallIndex (Fault::Selector below is one more). Every selector but MonS, DTSm and
// DTSl switches the effect to Motorola byte order unless DTSi latched Intel order.
namespace VendorSelector {
inline constexpr int32_t MonS = fourCharCode("MonS");  // the preview bytes ready
inline constexpr int32_t DTSm = fourCharCode("DTSm");  // the AMODE coded
inline constexpr int32_t DTSl = fourCharCode("DTSl");  // whether an LFE is coded
inline constexpr int32_t DTSi = fourCharCode("DTSi");  // Intel byte order from here on
inline constexpr int32_t BiRa = fourCharCode("BiRa");  // the data rate in bytes per second
inline constexpr int32_t OrTi = fourCharCode("OrTi");  // sent on opening: Motorola order unless DTSi came
}  // namespace VendorSelector

// No exception leaves the effect through its entries: a call that fails (a sample rate or layout
// the encoder refuses, a second stream in the process, no memory) answers as a call that did
// nothing (0 from the dispatcher, 0.0 from getParameter) and leaves a prepared stream unprepared.
// The host learns the fault by asking, from any thread: EffectOpcode::VendorSpecific with the call
// index QpxCode::VendorCallIndex and the value Fault::Selector answers the address of the text of
// the instance's last fault (the encoder library's tag, such as "EncoderConfigError"; at most
// TextBytes with its terminator, valid while the instance lives and until eight other texts
// followed it), or 0. A fault stays until the instance's next call that can fail, which clears it
// when it succeeds: resume, the set-up (SetSampleRate, SetBlockSize, SetSpeakerArrangement,
// SetBlockSizeAndSampleRate) and processing; a poll of parameters, texts or chunks meanwhile
// leaves it. Asking changes nothing else, the byte order included.
namespace Fault {
inline constexpr int32_t Selector = fourCharCode("DTSf");
inline constexpr size_t TextBytes = 256;
// The text of a resume refused because another instance of the process holds the encoder's one
// stream (a refused configuration is "EncoderConfigError").
inline constexpr const char* StreamBusy = "EncoderStreamBusy";
// The texts of a fault for want of memory: the encoder library's tag, and the C++ library's for
// an allocation of the effect itself.
inline constexpr std::array<const char*, 2> OutOfMemoryTexts = {"CMyMemory::AssignMem failed", "std::bad_alloc"};
}  // namespace Fault

}  // namespace DTSEffectContract
