// A small effect on the plug-in framework, for testing it through its C entry points.
#include "TestEffect.h"

#include "QpxProtocol.h"
#include "RecordingEditor.h"

TestEffect::TestEffect(HostRequestFn host, Options options)
    : PluginEffect(host, 2, 2, fourCharCode("QTst"), HostParameters, StoredParameters, Programs), options_(options) {}

// Tells the host it is going, so that a test can see Close delete it.
TestEffect::~TestEffect() {
    hostRequest2();
    delete parameterModel_;
}

int32_t TestEffect::initialize() {
    auto* model = new ParameterModel(ParameterCount);
    // Indexes must agree with the counts given to the constructor: 0 to 2 are the host's (3) and 0
    // to 4 are stored (5), which leaves 5 out of programs.
    model->defineParameter(0, 0.0f, 0.0f, 1.0f, 1.0f, "", "Switch", 0, 1, 4);
    model->defineParameter(1, 1.0f, 0.0f, 2.0f, 0.0f, "x", "Gain", 0, 1, 4);
    model->defineParameter(2, 0.0f, 0.0f, 9.0f, 1.0f, "", "Mode", 0, 1, 4);
    model->defineParameter(3, 0.0f, -12.0f, 12.0f, 0.0f, "dB", "Offset", 1, 1, 4);
    model->defineParameter(4, 0.0f, 0.0f, 1.0f, 0.0f, "", "Curve", 2, 1, CurveSize);
    model->defineParameter(5, 0.5f, 0.0f, 1.0f, 0.0f, "", "Hidden", 2, 0, 4);
    parameterModel_ = model;
    // The pointer is not kept here because the editor's constructor registers itself through
    // setEditor().
    if (options_.withEditor)
        new RecordingEditor(this);
    buildPrograms();
    return 1;
}

void TestEffect::rebuildProcessor() {
    // ready_ stays false until the new processor is in place and its latency is reported.
    ready_ = false;
    processor_ = std::make_unique<EffectProcessor>(record_.inputCount, static_cast<int32_t>(sampleRate_),
                                                   record_.outputCount, blockSize_);
    setLatency(processor_->getLatency());
    // A new processor has not been prepared yet; resume() does that next.
    prepared_ = false;
    ++rebuildCount_;
    ready_ = true;
}

void TestEffect::resume() {
    if (configurationChanged())
        rebuildProcessor();
    prepared_ = processor_->prepare() == 0;
}

void TestEffect::suspend() {
    // suspend() may come before the first rebuild, when there is no processor.
    if (processor_)
        processor_->release();
    prepared_ = false;
}

// Applies Gain directly, without processor_. The gain is read once, so it is constant over a
// block. With gain 0.5, input 0.8 and output 0.1, accumulating gives 0.5 and replacing gives 0.4.
void TestEffect::processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    float gain = parameterModel_->getValue(1);
    for (int32_t c = 0; c < record_.outputCount; ++c) {
        // Inputs are indexed by output channel, which fits the 2-in, 2-out layout. A channel
        // lacking either buffer is skipped.
        if (!inputs[c] || !outputs[c])
            continue;
        for (int32_t i = 0; i < frames; ++i) {
            float sample = inputs[c][i] * gain;
            outputs[c][i] = accumulate ? outputs[c][i] + sample : sample;
        }
    }
}
