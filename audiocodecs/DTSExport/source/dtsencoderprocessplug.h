// DTSEncoderProcess on one hosted TaveloDTSEncoder instance and the buffers its requests use.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "DTSEffectContract.h"
#include "QpxProtocol.h"
#include "dtsencoderprocess.h"
#include "growablebuffer.h"

class QpxEffect;

// A zeroed arrangement of n channels (0 to MaxSpeakerEntries): type -1 for none, 0 mono,
// 1 stereo, -2 more; speaker types 1 << i with bit masks, else i.
std::unique_ptr<SpeakerArrangement> makeSpeakerArrangement(bool bitMasks, int32_t channels);

class DTSEncoderProcessPlug : public DTSEncoderProcess {
public:
    static constexpr int32_t kInputs = 8;
    static constexpr int32_t kOutputs = 1 + DTSEffectContract::Input::Count;  // the stream, then the preview
    // The most an effect request takes, and the most one coded block gives: 8192 samples of
    // preview (above 48 kHz) and their stream bytes.
    static constexpr int32_t kMaxRequestFrames = 4096;
    static constexpr Corvane::uint32 kBlockBytes = 8192 * 4;

    // Tells the effect 44100 Hz and sends OrTi.
    explicit DTSEncoderProcessPlug(QpxEffect* effect);

    QpxEditorView* createEditorView() override;
    void setSampleRate(float rate) override;
    void sendOrTi(double value) override;
    bool writeState(Corvane::IHostStream* stream) override;
    bool readState(Corvane::IHostStream* stream) override;
    Corvane::int32 getCodingMode() override;
    bool hasLfe() override;
    void setMonitor(bool on) override;
    bool isMonitor() override { return monitor; }
    void setPadWithZero(bool on) override;
    bool isPadWithZero() override { return padWithZero; }
    bool setup(Corvane::int32 blockFrames, float sampleRate, Corvane::int32 channels) override;
    Corvane::tresult setupFailure() override { return failure; }
    // A run longer than the set-up's block is sent in pieces; their stream bytes follow each
    // other in the output, and the monitor buffers hold the preview of the last coded block.
    Corvane::int32 process(const float* interleaved, Corvane::int32 frames) override;
    Corvane::int32 flush() override;
    Corvane::uint8* getOutput() override { return outputs[0].bytes(); }
    Corvane::int32 getMonitorLength() override;
    float* getMonitorBuffer(Corvane::int32 i) override;
    void stop() override;
    std::string faultText() override;

    QpxEffect* effect() const { return hostedEffect; }
    Corvane::uint32 inputBytes(int32_t i) const { return inputs[static_cast<std::size_t>(i)].getSize(); }
    Corvane::uint32 outputBytes(int32_t i) const { return outputs[static_cast<std::size_t>(i)].getSize(); }

protected:
    ~DTSEncoderProcessPlug() override;

private:
    bool sendArrangements(int32_t channelCount);
    bool sizeBuffers(int32_t blockFrames, const DTSEffectContract::ChannelOrder& order);
    Corvane::int32 piece(const float* interleaved, int32_t frames, Corvane::uint32 offset);
    Corvane::int32 request(float** inputArray, int32_t frames, Corvane::uint32 offset);
    void deinterleave(const float* interleaved, int32_t frames);
    bool reserveOutput(Corvane::uint32 offset);

    QpxEffect* hostedEffect;
    int32_t channels = 0;                                                  // of the host's interleaved frames
    std::array<int32_t, DTSEffectContract::Input::Count> channelInputs{};  // the input of each
    int32_t runFrames = 0;  // the set-up's block, the largest run one request takes
    std::array<Corvane::GrowableBuffer, kInputs> inputs;
    std::array<float*, kInputs> inputPointers{};
    std::array<Corvane::GrowableBuffer, kOutputs> outputs;
    std::array<float*, kOutputs> outputPointers{};
    bool monitor = false;
    bool padWithZero = false;
    Corvane::tresult failure = Corvane::kResultFailed;
};

// Opens an effect instance and wraps it; null when TaveloDTSEncoder cannot be had.
DTSEncoderProcessPlug* createEncoderProcess();
