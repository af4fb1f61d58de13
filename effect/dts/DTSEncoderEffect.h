// The DTS effect exported by TaveloDTSEncoder: encodes through the variable-I/O request only.
#pragma once

#include <memory>

#include "DTSEncoderParameters.h"
#include "DTSStreamEncoder.h"
#include "PluginEffect.h"

class DTSEncoderEffect : public PluginEffect {
public:
    static constexpr int32_t UniqueId = fourCharCode("DTSE");
    static constexpr int32_t Inputs = DTSEffectContract::Input::Count;
    static constexpr int32_t Outputs = 1;
    static constexpr int32_t Programs = DTSEffectContract::Bank::Programs;
    // The decoded preview runs 480 samples behind its input (the filter banks' delay): moving the
    // first block by that much lines the preview up with the input.
    static constexpr int32_t InitialPreviewShift = 480;

    DTSEncoderEffect(HostRequestFn host, const DTSEncoderLibrary& library);
    ~DTSEncoderEffect() override;

    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;
    int32_t getKindCode() override { return 7; }
    bool processVariableIo(VariableIoRecord* io) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    // The plain process entries produce nothing: this effect encodes in processVariableIo only.
    void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) override {}
    int32_t initialize() override;
    void rebuildProcessor() override;
    bool configurationChanged() override;

    virtual void createEditor();
    virtual std::unique_ptr<DTSStreamEncoder> createProcessor(int32_t channels, int32_t sampleRate, int32_t outputs);

    DTSStreamEncoder* streamEncoder() const { return streamEncoder_.get(); }
    int32_t previewShift() const { return previewShift_; }

private:
    void keepStreamGoing();
    void takeChangedParameters();
    intptr_t answerSelector(intptr_t selector);
    void shiftPreview(float* const* outputs) const;
    int32_t codingModeAnswer();

    const DTSEncoderLibrary& library_;
    std::unique_ptr<DTSEncoderParameters> parameters_;
    std::unique_ptr<DTSStreamEncoder> streamEncoder_;
    int32_t previewShift_ = InitialPreviewShift;
    bool intelLatched_ = false;
};
