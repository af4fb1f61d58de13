// The DTS effect's processor: parameters to encoder settings, sample gathering, stream bytes and preview.
#include "DTSStreamEncoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DTSEncoderParameters.h"
#include "ParameterModel.h"

namespace {

// Parameters are taken in this order.
constexpr int32_t ApplyOrder[] = {DTSParameter::CodingMode,  DTSParameter::DataRate, DTSParameter::SurroundAttenuation,
                                  DTSParameter::PadWithZero, DTSParameter::Lfe,      DTSParameter::ByteMode,
                                  DTSParameter::Preview};

constexpr int32_t LfeInterpolationCode = 2;
// Coding-rate samples by which the flush counts a decoder's output behind the library's input:
// the analysis and synthesis filter banks' 480 and one to spare.
constexpr int32_t FilterBankDelay = 481;
constexpr float MaxSample = 8388607.0f;
constexpr float MinSample = -8388608.0f;

// Each coding mode codes inputs that follow each other: its rows take them from its first one on.
constexpr bool codesFollowingInputs() {
    for (const DTSEffectContract::CodedChannels& coded : DTSEffectContract::AmodeChannels)
        for (int32_t i = 0; i < coded.count; ++i)
            if (coded.channels[size_t(i)].input != coded.channels[0].input + i)
                return false;
    return true;
}
static_assert(codesFollowingInputs(), "rows are the inputs from the mode's first coded one on");

int32_t firstInputOf(int32_t amode) {
    const DTSEffectContract::CodedChannels* coded = DTSEffectContract::channelsOfAmode(amode);
    return coded ? coded->channels[0].input : int32_t(DTSEffectContract::Input::L);
}

// Infinities count as full scale; NaN carries no value and stays silence.
float libraryScale(float sample) {
    if (std::isnan(sample))
        return 0.0f;
    return std::clamp(sample * DTSStreamEncoder::InputGain, MinSample, MaxSample);
}

// libraryScale over a row, four samples a step where SSE2 is there: max then min clamp as std::clamp
// does for every number (a zero keeps its sign, infinities clamp to full scale), and NaN becomes 0.
void libraryScaleRow(const float* in, int32_t n, float* out) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128 gain = _mm_set1_ps(DTSStreamEncoder::InputGain), lo = _mm_set1_ps(MinSample),
                 hi = _mm_set1_ps(MaxSample);
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        const __m128 number = _mm_cmpord_ps(x, x);
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(x, gain), lo), hi);
        _mm_storeu_ps(out + i, _mm_and_ps(number, v));
    }
#endif
    for (; i < n; ++i)
        out[i] = libraryScale(in[i]);
}

}  // namespace

DTSStreamEncoder::DTSStreamEncoder(int32_t channelCount, int32_t sampleRate, int32_t outputCount, int32_t blockSize,
                                   const DTSEncoderLibrary& library)
    : EffectProcessor(channelCount, sampleRate, outputCount, blockSize), library_(library),
      usedChannels_(std::clamp(channelCount, 0, MaxChannels)) {
    settings_.sampleRate = sampleRate;
    for (auto& accumulator : accumulators_)
        accumulator.assign(AccumulatorSamples, 0.0f);
}

DTSStreamEncoder::~DTSStreamEncoder() {
    release();
}

void DTSStreamEncoder::applyParameters(ParameterModel* model) {
    if (!model || model->changedCount() < 1)
        return;
    for (int32_t index : ApplyOrder)
        if (model->isChanged(index))
            applyParameter(index, model->takeValue(index));
}

void DTSStreamEncoder::applyParameter(int32_t index, float value) {
    switch (index) {
    case DTSParameter::CodingMode: {
        // An index that names no coding mode (9 would give AMODE 10) never reaches the library:
        // the last valid mode stays, or 5.1 when there was none.
        int32_t amode = codingModeOfValue(value);
        if (amode >= 0) {
            settings_.codingMode = amode;
            codingModeValid_ = true;
        } else if (!codingModeValid_) {
            settings_.codingMode = FallbackCodingMode;
        }
        break;
    }
    case DTSParameter::DataRate:
        if (int32_t rate = bitRateOfIndex(truncated(value + 0.5f)))
            settings_.bitRate = rate;
        break;
    case DTSParameter::SurroundAttenuation: settings_.rearAttenuation = truncated(value); break;
    case DTSParameter::PadWithZero: settings_.bitStreamMode = value > 0.5f ? 0 : 1; break;
    case DTSParameter::Lfe: {
        int32_t on = truncated(value + 0.5f);
        if (on == 0 || on == 1)
            settings_.lfe = on * LfeInterpolationCode;
        break;
    }
    case DTSParameter::ByteMode: {
        int32_t order = truncated(value + 0.5f);
        if (order == 0 || order == 1)
            settings_.byteOrder = order == 0 ? 'i' : 'm';
        break;
    }
    default: settings_.preview = truncated(value); break;
    }
}

// Each stream starts with an empty message stream, so that repeated resumes do not pile up text.
void DTSStreamEncoder::fillConfig() {
    messageStream_.str("");
    config_ = DTSEncConfig{};
    config_.pMsgStream = &messageStream_;
    config_.nEncMode = 2;
    config_.nDialNorm = 31;
    config_.nMonitor = settings_.preview;
    config_.nSampFreq = settings_.sampleRate;
    config_.nBitRate = settings_.bitRate;
    config_.nLFE = settings_.lfe;
    config_.AMODE = settings_.codingMode;
    config_.cByteOrder = settings_.byteOrder;
    config_.nBitStreamMode = settings_.bitStreamMode;
    config_.nRearAtten = settings_.rearAttenuation;
    config_.nPCMR = 24;
    config_.nInputCh = MaxChannels;
}

// The library's layout must fit the effect's buffers: blocks of at most 8192 samples, at most six
// rows, whole frames inside the stream words.
bool DTSStreamEncoder::servableLayout() const {
    const DTSEncConfig& c = config_;
    int32_t rows = c.nPrmCh + c.nExtraCh + (c.nLFE > 0 ? 1 : 0);
    return c.pInBuf && c.pBitStream && c.nBlockSamples > 0 && c.nBlockSamples <= MaxBlockSamples &&
           c.nInStride >= c.nBlockSamples && c.nPrmCh > 0 && c.nExtraCh >= 0 && rows <= MaxChannels &&
           c.nFrameSize > 0 && c.nInFrameSize >= c.nFrameSize && c.nFIRDelay >= 0 && c.nFramesPerBlock > 0 &&
           c.nFrameWords > 0 && c.nFrameBytes > 0 && c.nFrameBytes <= 2 * c.nFrameWords &&
           (c.nMonitor != 1 || c.pMonBuf);
}

int32_t DTSStreamEncoder::prepare() {
    // One stream at a time: an open stream stays as it is.
    if (prepared_)
        return 0;
    heldSamples_ = 0;
    for (auto& accumulator : accumulators_)
        std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    fillConfig();
    library_.init(&config_);
    if (!servableLayout()) {
        library_.close(&config_);
        return 0;
    }
    blockSamples_ = config_.nBlockSamples;
    prepared_ = true;
    return 0;
}

int32_t DTSStreamEncoder::release() {
    if (!prepared_)
        return 0;
    prepared_ = false;
    library_.close(&config_);
    return 0;
}

int32_t DTSStreamEncoder::previewOutputs() const {
    if (!prepared_ || config_.nMonitor != 1)
        return 0;
    return config_.nPrmCh + config_.nExtraCh + (config_.nLFE > 0 ? 1 : 0);
}

int32_t DTSStreamEncoder::previewRows(int32_t outputCount) const {
    return std::clamp(outputCount - 1, 0, previewOutputs());
}

int32_t DTSStreamEncoder::process(const float* const* inputs, float* const* outputs, int32_t frames,
                                  int32_t outputBytes, int32_t inputCount, int32_t outputCount) {
    if (frames < 0 || frames > MaxFramesPerCall)
        return -1;
    if (!prepared_)
        return 0;
    if (!outputs || outputCount < 1 || !outputs[0] || outputBytes < blockBytes())
        return -1;
    givenInputs_ = inputs ? std::clamp(inputCount, 0, usedChannels_) : 0;
    givenOutputs_ = outputCount;
    if (frames == 0)
        return flush(outputs, outputBytes);
    gather(inputs, frames);
    if (heldSamples_ < blockSamples_)
        return 0;
    writeLibraryInput();
    consumeBlock();
    return encodeBlock(outputs);
}

// Input samples by which the stream runs behind its input: the filter banks' delay at the coding
// rate, and above 48 kHz the rate-halving filter's.
int32_t DTSStreamEncoder::delaySamples() const {
    return FilterBankDelay * (config_.nInFrameSize / config_.nFrameSize) + config_.nFIRDelay;
}

// The held samples padded to a block; when they and the delay do not fit it, a silent block
// follows in the same call so that the last sample reaches the stream. Without room for it, or
// with a decoded preview (its outputs hold one block), the next flush carries the rest; above
// 48 kHz the preview is silence and the silent block's is not missed.
int32_t DTSStreamEncoder::flush(float* const* outputs, int32_t outputBytes) {
    const bool decodedPreview = config_.nMonitor == 1 && config_.nSampFreq <= MaxPreviewRate;
    const bool tail =
        !decodedPreview && heldSamples_ + delaySamples() > blockSamples_ && outputBytes / 2 >= blockBytes();
    padHeldToBlock();
    writeLibraryInput();
    heldSamples_ = 0;
    const int32_t bytes = encodeBlock(outputs);
    if (!tail)
        return bytes;
    padHeldToBlock();
    writeLibraryInput();
    library_.encodeBlock(&config_);
    return bytes + writeStreamBytes(reinterpret_cast<uint8_t*>(outputs[0]) + bytes);
}

void DTSStreamEncoder::gather(const float* const* inputs, int32_t frames) {
    for (int32_t c = 0; c < usedChannels_; ++c) {
        float* at = accumulators_[c].data() + heldSamples_;
        const float* input = c < givenInputs_ ? inputs[c] : nullptr;
        if (input)
            std::copy(input, input + frames, at);
        else
            std::fill(at, at + frames, 0.0f);
    }
    heldSamples_ += frames;
}

void DTSStreamEncoder::padHeldToBlock() {
    for (int32_t c = 0; c < usedChannels_; ++c)
        std::fill(accumulators_[c].begin() + heldSamples_, accumulators_[c].begin() + blockSamples_, 0.0f);
}

// The samples beyond the encoded block move to the start.
void DTSStreamEncoder::consumeBlock() {
    heldSamples_ -= blockSamples_;
    for (int32_t c = 0; c < usedChannels_; ++c) {
        float* data = accumulators_[c].data();
        std::copy(data + blockSamples_, data + blockSamples_ + heldSamples_, data);
    }
}

// The block is already in the library's input and gone from the accumulators, so a library fault
// loses this block only.
int32_t DTSStreamEncoder::encodeBlock(float* const* outputs) {
    library_.encodeBlock(&config_);
    if (config_.nMonitor == 1)
        writePreview(outputs);
    return writeStreamBytes(reinterpret_cast<uint8_t*>(outputs[0]));
}

// Coded rows in AMODE order, then the LFE row; the block's first samples of each accumulator.
void DTSStreamEncoder::writeLibraryInput() {
    int32_t first = firstInputOf(config_.AMODE);
    int32_t rows = config_.nPrmCh + config_.nExtraCh;
    auto writeRow = [this](int32_t row, int32_t input) {
        const float* source = accumulators_[input].data();
        float* target = config_.pInBuf + static_cast<ptrdiff_t>(row) * config_.nInStride;
        libraryScaleRow(source, blockSamples_, target);
    };
    for (int32_t r = 0; r < rows; ++r)
        writeRow(r, std::min(first + r, int32_t(DTSEffectContract::Input::Lfe)));
    if (config_.nLFE > 0)
        writeRow(rows, DTSEffectContract::Input::Lfe);
}

// Above 48 kHz the library leaves its monitor rows silent; every preview output holds 4096 samples.
void DTSStreamEncoder::writePreview(float* const* outputs) const {
    int32_t n = previewRows(givenOutputs_);
    int32_t samples = std::min(PreviewSamples, config_.nBlockSamples);
    for (int32_t r = 0; r < n; ++r) {
        float* out = outputs[1 + r];
        if (!out)
            continue;
        const float* monitor = config_.pMonBuf + static_cast<ptrdiff_t>(r) * config_.nBlockSamples;
        std::transform(monitor, monitor + samples, out, [](float s) { return s * (1.0f / InputGain); });
    }
}

// Frame after frame, nFrameBytes bytes from the low 16 bits of the frame's words. An odd frame ends
// with the first byte of its last word in the chosen order: in Motorola order the high byte, which
// carries the stream's earlier bits; in Intel order the low byte.
int32_t DTSStreamEncoder::writeStreamBytes(uint8_t* out) const {
    bool intel = config_.cByteOrder == 'i';
    int32_t firstShift = intel ? 0 : 8, secondShift = 8 - firstShift;
    for (int32_t f = 0; f < config_.nFramesPerBlock; ++f) {
        const int32_t* words = config_.pBitStream + static_cast<ptrdiff_t>(f) * config_.nFrameWords;
        int32_t fullWords = config_.nFrameBytes / 2;
        for (int32_t w = 0; w < fullWords; ++w) {
            auto word = static_cast<uint32_t>(words[w]);
            *out++ = static_cast<uint8_t>(word >> firstShift);
            *out++ = static_cast<uint8_t>(word >> secondShift);
        }
        if (config_.nFrameBytes % 2 != 0)
            *out++ = static_cast<uint8_t>(static_cast<uint32_t>(words[fullWords]) >> firstShift);
    }
    return blockBytes();
}
