// Fuzz target: the encoder library's configuration record, every field the caller writes taken
// from the input (the derived ones filled with a pattern the library must not read), through
// DTSEncInit, a few blocks of DTSEncEncodeBlock and DTSEncClose.
#include <cstring>
#include <sstream>

#include "DTSEncLib.h"
#include "FuzzInput.h"

namespace {

constexpr int32_t Modes[] = {2, 1, 3, 4, 5, 0};
constexpr int32_t DialNorms[] = {31, 0, 15, 32, -1};
constexpr int32_t Switches[] = {0, 1, 2, -1};
constexpr int32_t Rates[] = {48000, 44100, 96000, 88200, 32000, 22050, 192000, 0};
constexpr int32_t BitRates[] = {754500, 1234800, 1509750, 1536000, 2048000, 3840000, 32000, 0};
constexpr int32_t Lfes[] = {0, 2, 1, 3};
constexpr int32_t Amodes[] = {9, 2, 0, 1, 3, 4, 5, 6, 7, 8, 10, 15, 16};
constexpr char ByteOrders[] = {'i', 'm'};
constexpr int32_t Resolutions[] = {24, 16, 20, 0, 32};
constexpr int32_t ExtensionChannels[] = {0, 1, 2, 3};
constexpr int32_t InputChannels[] = {6, 2, 1, 5, 8, 0, 9};
constexpr int MaxBlocks = 3;
constexpr float FullScale = 8388608.0f;

// The derived fields hold a pattern and every pointer is null; then the caller's fields.
void fillRecord(DTSEncConfig& c, FuzzInput& in) {
    std::memset(&c, in.byte(), sizeof c);
    c.pMsgStream = nullptr;
    c.pInBuf = c.pMonBuf = nullptr;
    c.pBitStream = c.pFrameOut = nullptr;
    for (int r = 0; r < 8; ++r) {
        c.pChIn[r] = c.pChDec[r] = c.pChMon[r] = nullptr;
        for (int b = 0; b < 32; ++b)
            c.pSbIn[r][b] = c.pSbRec[r][b] = nullptr;
        for (int b = 0; b < 64; ++b)
            c.pSb96In[r][b] = c.pSb96Rec[r][b] = nullptr;
    }
    c.nEncMode = in.choose(Modes);
    c.nDialNorm = in.choose(DialNorms);
    c.nMonitor = in.choose(Switches);
    c.nSampFreq = in.choose(Rates);
    c.nBitRate = in.choose(BitRates);
    c.nLFE = in.choose(Lfes);
    c.AMODE = in.choose(Amodes);
    c.cByteOrder = in.choose(ByteOrders);
    c.nBitStreamMode = in.choose(Switches);
    c.nRearAtten = in.choose(Switches);
    c.nPCMR = in.choose(Resolutions);
    c.nExtraCh = 0;
    c.nXCh = in.choose(ExtensionChannels);
    c.nES = in.choose(Switches);
    c.nPhaseShift = in.choose(Switches);
    c.nInputCh = in.choose(InputChannels);
}

int32_t channelRows(const DTSEncConfig& c) {
    return c.nPrmCh + (c.nLFE > 0 ? 1 : 0) + c.nExtraCh;
}

// A block from the input: 16-bit steps up to one and a half times full scale, repeated to fill.
void writeBlock(DTSEncConfig& c, FuzzInput& in) {
    const std::vector<uint8_t> pattern = in.bytes(2 * 64);
    const size_t steps = pattern.size() / 2;
    for (int32_t r = 0; r < channelRows(c); ++r)
        for (int32_t i = 0; i < c.nBlockSamples; ++i) {
            float sample = 0.0f;
            if (steps > 0) {
                size_t k = (static_cast<size_t>(i) + static_cast<size_t>(r) * 7) % steps;
                int16_t v = static_cast<int16_t>(pattern[2 * k] | pattern[2 * k + 1] << 8);
                sample = static_cast<float>(v) / 32768.0f * 1.5f * FullScale;
            }
            c.pInBuf[static_cast<size_t>(r) * static_cast<size_t>(c.nInStride) + static_cast<size_t>(i)] = sample;
        }
}

// Reads every word and monitor sample the record says the block produced.
uint32_t touchOutput(const DTSEncConfig& c) {
    uint32_t sum = 0;
    const int32_t words = c.nFramesPerBlock * c.nFrameWords;
    for (int32_t w = 0; w < words; ++w)
        sum += static_cast<uint32_t>(c.pBitStream[w]);
    if (c.pMonBuf != nullptr)
        for (int32_t i = 0; i < channelRows(c) * c.nBlockSamples; ++i)
            sum += c.pMonBuf[i] > 0.0f ? 1u : 0u;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::ostringstream messages;
    DTSEncConfig c;
    fillRecord(c, in);
    c.pMsgStream = &messages;
    try {
        DTSEncInit(&c);
    } catch (char*) {
        DTSEncClose(&c);
        return 0;
    }
    const int blocks = 1 + in.byte() % MaxBlocks;
    volatile uint32_t sink = 0;
    for (int b = 0; b < blocks; ++b) {
        writeBlock(c, in);
        try {
            DTSEncEncodeBlock(&c);
        } catch (char*) {
            break;
        }
        sink = sink + touchOutput(c);
    }
    DTSEncClose(&c);
    return 0;
}
