// The DTS effect's processor: parameters to encoder settings, sample gathering, stream bytes and preview.
#pragma once

#include <array>
#include <sstream>
#include <vector>

#include "DTSEffectContract.h"
#include "DTSEncoderLibrary.h"
#include "EffectProcessor.h"

class DTSStreamEncoder : public EffectProcessor {
public:
    static constexpr int32_t MaxChannels = DTSEffectContract::Input::Count;
    static constexpr int32_t MaxFramesPerCall = 4096;
    static constexpr int32_t MaxBlockSamples = 8192;  // above 48 kHz the library takes 8192 per block
    static constexpr int32_t AccumulatorSamples = MaxBlockSamples + MaxFramesPerCall;
    static constexpr int32_t PreviewSamples = 4096;   // what each preview output holds
    static constexpr int32_t MaxPreviewRate = 48000;  // above it the library decodes no preview
    // Host full scale 1.0 to the encoder's signed 24-bit scale.
    static constexpr float InputGain = 8388608.0f;

    // What the parameters give; each default is what the parameter's default 0 gives.
    struct Settings {
        int32_t lfe = 0;
        int32_t bitStreamMode = 1;
        int32_t rearAttenuation = 0;
        int32_t codingMode = 0;  // AMODE
        int32_t bitRate = DTSEffectContract::DataRates[0];
        char byteOrder = 'i';
        int32_t preview = 0;
        int32_t sampleRate = 0;
    };

    DTSStreamEncoder(int32_t channelCount, int32_t sampleRate, int32_t outputCount, int32_t blockSize,
                     const DTSEncoderLibrary& library);
    ~DTSStreamEncoder() override;

    void applyParameters(ParameterModel* model) override;
    // Opens the library stream; a library fault leaves as its thrown text, the encoder unprepared.
    int32_t prepare() override;
    // Closes the library stream (which writes its report) when prepared.
    int32_t release() override;

    // Appends frames samples per input (a null array or pointer is silence); a call that completes a
    // block encodes it, writes its bytes to output 0 and, with preview, outputs 1 and up. 0 frames
    // flushes the held samples as one block padded with silence, followed by a silent block when
    // the filter banks' delay does not fit in it, output 0 has room for both and no decoded
    // preview is on (at 48 kHz and below; else a second flush carries the rest). With preview on,
    // outputs holds 1 + previewOutputs() entries of 4096 floats; a null one is left out. Answers
    // the bytes written, 0 while no block is complete or when not prepared, and -1, changing
    // nothing, for a request it cannot serve: frames outside 0 to 4096, no output 0, or fewer than
    // blockBytes() bytes in it. Only the first inputCount inputs and outputCount outputs the host
    // declared are touched; the inputs beyond them are silent.
    int32_t process(const float* const* inputs, float* const* outputs, int32_t frames, int32_t outputBytes,
                    int32_t inputCount = MaxChannels, int32_t outputCount = 1 + MaxChannels);

    bool prepared() const { return prepared_; }
    const Settings& settings() const { return settings_; }
    const DTSEncConfig& config() const { return config_; }
    int32_t usedChannels() const { return usedChannels_; }
    int32_t heldSamples() const { return heldSamples_; }
    // Stream bytes of one block, once prepared.
    int32_t blockBytes() const { return config_.nFramesPerBlock * config_.nFrameBytes; }
    // Outputs 1 to n carry the preview of the n coded rows when preview is on and prepared.
    int32_t previewOutputs() const;
    // The preview outputs written when the host declared outputCount outputs, output 0 among them.
    int32_t previewRows(int32_t outputCount) const;

private:
    void applyParameter(int32_t index, float value);
    void fillConfig();
    bool servableLayout() const;
    void gather(const float* const* inputs, int32_t frames);
    int32_t delaySamples() const;
    int32_t flush(float* const* outputs, int32_t outputBytes);
    void padHeldToBlock();
    void consumeBlock();
    int32_t encodeBlock(float* const* outputs);
    void writeLibraryInput();
    void writePreview(float* const* outputs) const;
    int32_t writeStreamBytes(uint8_t* out) const;

    const DTSEncoderLibrary& library_;
    std::ostringstream messageStream_;
    DTSEncConfig config_{};
    Settings settings_;
    bool codingModeValid_ = false;  // a coding-mode value has named a mode
    int32_t usedChannels_;
    int32_t heldSamples_ = 0;
    int32_t blockSamples_ = PreviewSamples;
    int32_t givenInputs_ = 0;  // of the call in progress
    int32_t givenOutputs_ = 0;
    std::array<std::vector<float>, MaxChannels> accumulators_;
    bool prepared_ = false;
};
