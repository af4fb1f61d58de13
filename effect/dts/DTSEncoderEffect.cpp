// The DTS effect: requests, vendor selectors, rebuild and resume logic, the preview shift.
#include "DTSEncoderEffect.h"

#include <algorithm>

#include "DTSEncoderEditor.h"
#include "EffectChunk.h"

namespace {

constexpr int32_t HostParameters = DTSParameter::HostVisibleCount;
constexpr int32_t StoredParameters = DTSParameter::Count;
constexpr int32_t PreviewBytesPerSample = 4;
const char* const StreamNotKeptFault = "the stream encoder could not be prepared again";

// A program of the bank is the stored values and then the framework's program name.
static_assert(EffectChunk::NameLength == DTSEffectContract::Bank::NameBytes, "the bank's program name");
static_assert(EffectBase::FaultTextBytes == DTSEffectContract::Fault::TextBytes, "the fault's text");

}  // namespace

DTSEncoderEffect::DTSEncoderEffect(HostRequestFn host, const DTSEncoderLibrary& library)
    : PluginEffect(host, Inputs, Outputs, UniqueId, HostParameters, StoredParameters, Programs), library_(library) {}

// The editor goes first (it holds the model), then the stream encoder (a prepared one closes its
// library stream), then the model.
DTSEncoderEffect::~DTSEncoderEffect() {
    setEditor(nullptr);
    streamEncoder_.reset();
    parameterModel_ = nullptr;
    parameters_.reset();
}

int32_t DTSEncoderEffect::initialize() {
    parameters_ = std::make_unique<DTSEncoderParameters>();
    parameterModel_ = parameters_.get();
    createEditor();
    buildPrograms();
    return 1;
}

// The editor becomes the effect's (which flags the record as having one).
void DTSEncoderEffect::createEditor() {
    new DTSEncoderEditor(this, parameterModel_);
}

std::unique_ptr<DTSStreamEncoder> DTSEncoderEffect::createProcessor(int32_t channels, int32_t sampleRate,
                                                                    int32_t outputs) {
    return std::make_unique<DTSStreamEncoder>(channels, sampleRate, outputs, blockSize_, library_);
}

// A rebuild while the stream runs (a new rate or a larger block told while resumed) goes on with
// the new stream encoder at once, so that the stream never ends while every call succeeds.
void DTSEncoderEffect::rebuildProcessor() {
    const bool running = streamEncoder_ && streamEncoder_->prepared();
    ready_ = false;
    streamEncoder_.reset();
    streamEncoder_ = createProcessor(connectedInputs_, truncated(sampleRate_), connectedOutputs_);
    setLatency(streamEncoder_->getLatency());
    if (parameterModel_) {
        parameterModel_->resetChanged();
        streamEncoder_->applyParameters(parameterModel_);
        parameterModel_->resetChanged();
    }
    ready_ = true;
    if (running)
        keepStreamGoing();
}

// The library's fault leaves through the call that asked for the rebuild, which then fails with
// its text; a stream the library opened in a layout the effect cannot serve fails so too.
void DTSEncoderEffect::keepStreamGoing() {
    streamEncoder_->prepare();
    if (!streamEncoder_->prepared())
        throw StreamNotKeptFault;
}

// Only the sample rate, the block size and the speaker arrangement count; connections play no part.
bool DTSEncoderEffect::configurationChanged() {
    if (ready_ && !arrangementChanged_ && sampleRate_ == previousSampleRate_ && blockSize_ == previousBlockSize_)
        return false;
    previousSampleRate_ = sampleRate_;
    previousBlockSize_ = blockSize_;
    arrangementChanged_ = false;
    return true;
}

// The rate and block size the open stream runs at, told again, keep it; any other rate rebuilds.
void DTSEncoderEffect::setSampleRate(float rate) {
    ProcessingLock lock = lockProcessing();
    if (streamEncoder_ && streamEncoder_->prepared() && rate == sampleRate_ &&
        blockSize_ == streamEncoder_->blockSize())
        return;
    PluginEffect::setSampleRate(rate);
}

void DTSEncoderEffect::resume() {
    ProcessingLock lock = lockProcessing();
    if (configurationChanged())
        rebuildProcessor();
    if (!streamEncoder_)
        return;
    // A change since the last block is coded from this stream on, not from the one after it.
    takeChangedParameters();
    streamEncoder_->prepare();
}

// Changed parameters go to the stream encoder's settings, except while a program is being loaded.
void DTSEncoderEffect::takeChangedParameters() {
    if (parameterModel_->programLoadDepth < 1)
        streamEncoder_->applyParameters(parameterModel_);
}

void DTSEncoderEffect::suspend() {
    ProcessingLock lock = lockProcessing();
    if (streamEncoder_)
        streamEncoder_->release();
}

// A request the stream encoder cannot serve reports 0 bytes and answers 0. Parameters set while the
// block is processed are taken at the next one.
bool DTSEncoderEffect::processVariableIo(VariableIoRecord* io) {
    ProcessingLock lock = lockProcessing();
    if (!io || !ready_ || !streamEncoder_)
        return true;
    takeChangedParameters();
    int32_t bytes = streamEncoder_->process(io->inputs, io->outputs, io->inputFrames, io->outputFrames,
                                            connectedInputs_, connectedOutputs_);
    if (io->outputFramesDone)
        *io->outputFramesDone = std::max(bytes, 0);
    if (bytes > 0 && previewShift_ > 0)
        shiftPreview(io->outputs);
    if (parameterModel_->editorUpdateDepth <= 0 && parameterModel_->editorTouched.exchange(false))
        streamEncoder_->parametersTouched(parameterModel_);
    return bytes >= 0;
}

// Moves the preview of the block just delivered forward; the freed tail is silent.
void DTSEncoderEffect::shiftPreview(float* const* outputs) const {
    int32_t keep = DTSStreamEncoder::PreviewSamples - previewShift_;
    for (int32_t r = 1; r <= streamEncoder_->previewRows(connectedOutputs_); ++r) {
        float* out = outputs[r];
        if (!out)
            continue;
        std::copy(out + previewShift_, out + DTSStreamEncoder::PreviewSamples, out);
        std::fill(out + keep, out + DTSStreamEncoder::PreviewSamples, 0.0f);
    }
}

// The AMODE the encoder codes: a value that names no coding mode answers the mode kept in its place.
int32_t DTSEncoderEffect::codingModeAnswer() {
    int32_t amode = codingModeOfValue(parameterModel_->getValue(DTSParameter::CodingMode));
    if (amode >= 0)
        return amode;
    return streamEncoder_ ? streamEncoder_->settings().codingMode : FallbackCodingMode;
}

intptr_t DTSEncoderEffect::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    if (index != QpxCode::VendorCallIndex)
        return -1;
    if (value == DTSEffectContract::Fault::Selector)
        return reinterpret_cast<intptr_t>(lastFault());
    if (!parameterModel_)
        return 0;
    ProcessingLock lock = lockProcessing();
    return answerSelector(value);
}

// Every selector but MonS, DTSm and DTSl switches to Motorola order unless DTSi latched Intel.
intptr_t DTSEncoderEffect::answerSelector(intptr_t selector) {
    if (selector == DTSEffectContract::VendorSelector::MonS) {
        int32_t answer = (DTSStreamEncoder::PreviewSamples - previewShift_) * PreviewBytesPerSample;
        previewShift_ = 0;
        return answer;
    }
    if (selector == DTSEffectContract::VendorSelector::DTSm)
        return codingModeAnswer();
    if (selector == DTSEffectContract::VendorSelector::DTSl)
        return truncated(parameterModel_->getValue(DTSParameter::Lfe));
    if (selector == DTSEffectContract::VendorSelector::DTSi) {
        parameterModel_->setValue(DTSParameter::ByteMode, 0.0f);
        intelLatched_ = true;
    }
    if (!intelLatched_)
        parameterModel_->setValue(DTSParameter::ByteMode, 1.0f);
    // Reading the rate must not swallow a change the encoder has not taken yet.
    if (selector == DTSEffectContract::VendorSelector::BiRa)
        return bitRateOfIndex(truncated(parameterModel_->getValue(DTSParameter::DataRate) + 0.5f)) / 8;
    return 0;
}
