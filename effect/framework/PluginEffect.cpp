// The plug-in framework: parameter routing, configuration tracking, vendor calls and texts.
#include "PluginEffect.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EffectChunk.h"
#include "HostInput.h"
#include "qpx_message_box.h"

namespace {

// Connects a host's calls with the parameter model, the editor and the concrete effect's
// processor. Indexes below hostParameterCount_ carry normalised values, and the rest carry plain
// ones. A new sample rate or a block larger than expected reaches the concrete effect through
// rebuildProcessor, and audio is passed to processBlock only while ready_ is set. The model is a
// pointer that starts null, so parameter calls check it before use. Changes of connections, rate
// and block size are remembered until configurationChanged reports them.
constexpr const char* VendorName = "Velmora";
constexpr size_t MaxParameterText = 255;

// Reads the leading number of a text the way "%f" would, from a local copy with commas as points.
bool parseNumber(const char* text, float& number) {
    char copy[MaxParameterText + 1];
    HostInput::copyText(copy, sizeof copy, text);
    // A decimal comma has to become a point because from_chars knows only the point: "3,5" reads
    // as 3.5.
    for (char& c : copy)
        if (c == ',')
            c = '.';
    const char* begin = copy;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    // Unlike "%f", from_chars does not accept a leading plus sign.
    if (*begin == '+')
        ++begin;
    auto [end, error] = std::from_chars(begin, copy + std::strlen(copy), number);
    // Text after the number is ignored, so "12 dB" gives 12. NaN is refused because both
    // comparisons in clampTo would be false and let it through.
    return error == std::errc() && end != begin && !std::isnan(number);
}

float clampTo(float value, float low, float high) {
    // The upper limit is applied first, so the lower one wins if they are reversed: 5 with low 10
    // and high 0 becomes 0 and then 10.
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

}  // namespace

bool checkAudioLibraryVersion(const AudioLibraryVersion& expected) {
    if (audioLibraryVersionEquals(expected))
        return true;
    char version[64];
    std::snprintf(version, sizeof version, "%d. %d. %d. %d", expected.year, expected.month, expected.day,
                  expected.build);
    char message[96];
    std::snprintf(message, sizeof message, "Please check version: %s", version);
    qpxShowSystemModalMessage(message, "StandardLib");
    return false;
}

PluginEffect::PluginEffect(HostRequestFn host, int32_t inputCount, int32_t outputCount, int32_t uniqueId,
                           int32_t hostParameterCount, int32_t storedParameterCount, int32_t programCount)
    : EffectBaseExt(host, programCount, hostParameterCount), hostParameterCount_(hostParameterCount),
      programs_(storedParameterCount, programCount), connectedInputs_(inputCount), connectedOutputs_(outputCount) {
    setInputCount(inputCount);
    setOutputCount(outputCount);
    setUniqueId(uniqueId);
    setFrameworkBit08(true);
    setFrameworkBit10(true);
    setChunkState(true);
    // The result is not used: a version mismatch shows the message, and construction goes on.
    checkAudioLibraryVersion(FrameworkAudioLibraryVersion);
}

// Not-finite values carry no setting and are dropped before they reach the model.
void PluginEffect::setParameter(int32_t index, float value) {
    if (!validParameter(index) || !std::isfinite(value))
        return;
    float reported = value;
    if (index < hostParameterCount_) {
        parameterModel_->setNormalized(index, value);
        reported = parameterModel_->normalize(index, parameterModel_->denormalize(index, value));
    } else {
        parameterModel_->setValue(index, value);
    }
    tellEditorParameter(index, reported);
}

float PluginEffect::getParameter(int32_t index) {
    if (!parameterModel_)
        return 0.0f;
    // The same split as in setParameter, so a value read here can be handed back there unchanged
    // in meaning.
    return index < hostParameterCount_ ? parameterModel_->getNormalized(index) : parameterModel_->getValue(index);
}

// Switches and short menus tell the host the old value first, so that it sees a change.
void PluginEffect::automateParameter(int32_t index, float value) {
    if (validParameter(index) && parameterModel_->getStepCount(index) < 5.0f) {
        // The old value must be read before the base class receives the new one. Taking it also
        // lowers the change mark of a notifying parameter.
        float previous = parameterModel_->takeNormalized(index);
        sendHost(HostOpcode::ParameterChanged, index, 0, nullptr, previous);
    }
    EffectBaseExt::automateParameter(index, value);
}

void PluginEffect::getParameterName(int32_t index, char* buffer) {
    const ParameterRecord* r = validParameter(index) ? parameterModel_->record(index) : nullptr;
    // The buffer needs room for NameLength bytes, since a stored name may fill 63 characters and a
    // terminator. A bad index yields an empty text.
    HostInput::copyText(buffer, HostInput::NameLength, r ? r->name : "");
}

void PluginEffect::getParameterLabel(int32_t index, char* buffer) {
    const ParameterRecord* r = validParameter(index) ? parameterModel_->record(index) : nullptr;
    HostInput::copyText(buffer, HostInput::NameLength, r ? r->label : "");
}

void PluginEffect::getParameterDisplay(int32_t index, char* buffer) {
    if (!validParameter(index)) {
        HostInput::copyText(buffer, HostInput::NameLength, "");
        return;
    }
    // The text shows the plain value, even for parameters the host handles as normalised.
    floatToText(parameterModel_->getValue(index), buffer);
}

bool PluginEffect::setParameterFromText(int32_t index, char* text) {
    // A null text is answered with true before the index is looked at, and changes nothing.
    if (!text)
        return true;
    if (!validParameter(index))
        return false;
    float number = 0.0f;
    if (!parseNumber(text, number))
        return false;
    const ParameterRecord* r = parameterModel_->record(index);
    // The number is taken in plain units and goes straight to the model: 500 in a range of 0 to
    // 100 stores 100. As setParameter is bypassed, the value is not rounded to a step and this
    // method does not notify the editor.
    parameterModel_->setValue(index, clampTo(number, r->minimum, r->maximum));
    return true;
}

void PluginEffect::setSampleRate(float rate) {
    ProcessingLock lock = lockProcessing();
    previousSampleRate_ = sampleRate_;
    sampleRate_ = rate;
    rebuildProcessor();
    tellEditorSampleRate(rate);
}

void PluginEffect::setBlockSize(int32_t frames) {
    ProcessingLock lock = lockProcessing();
    if (frames == blockSize_)
        return;
    previousBlockSize_ = blockSize_;
    blockSize_ = frames;
}

void PluginEffect::setBlockSizeAndSampleRate(int32_t frames, float rate) {
    ProcessingLock lock = lockProcessing();
    EffectBaseExt::setBlockSizeAndSampleRate(frames, rate);
}

void PluginEffect::processChecked(float** inputs, float** outputs, int32_t frames, bool accumulate) {
    ProcessingLock lock = lockProcessing();
    if (frames < 0)
        return;
    if (frames > blockSize_) {
        setBlockSize(frames);
        rebuildProcessor();
    }
    if (ready_)
        processBlock(inputs, outputs, frames, accumulate);
}

void PluginEffect::process(float** inputs, float** outputs, int32_t frames) {
    // The accumulate flag is all that separates this path from processOverwrite.
    processChecked(inputs, outputs, frames, true);
}

void PluginEffect::processOverwrite(float** inputs, float** outputs, int32_t frames) {
    processChecked(inputs, outputs, frames, false);
}

int32_t PluginEffect::highestConnected(int32_t count, bool outputs) {
    // A single pin is taken as connected without asking, and a negative count becomes 0.
    if (count <= 1)
        return count < 0 ? 0 : count;
    // Scanning from the top gives a channel count that includes gaps: of four pins with only 0 and
    // 2 connected, the result is 3.
    for (int32_t i = count - 1; i >= 0; --i)
        if (outputs ? isOutputConnected(i) : isInputConnected(i))
            return i + 1;
    return 0;
}

int32_t PluginEffect::highestConnectedInput() {
    return highestConnected(record_.inputCount, false);
}

int32_t PluginEffect::highestConnectedOutput() {
    return highestConnected(record_.outputCount, true);
}

bool PluginEffect::configurationChanged() {
    int32_t in = highestConnectedInput();
    int32_t out = highestConnectedOutput();
    // While ready_ is false this reports a change on each call, whatever the other values are.
    if (ready_ && in == connectedInputs_ && out == connectedOutputs_ && !arrangementChanged_ &&
        sampleRate_ == previousSampleRate_ && blockSize_ == previousBlockSize_)
        return false;
    // Reporting a change also accepts it, so the caller must act on true: a second call with
    // nothing new returns false once ready_ is set.
    connectedInputs_ = in;
    connectedOutputs_ = out;
    previousSampleRate_ = sampleRate_;
    previousBlockSize_ = blockSize_;
    arrangementChanged_ = false;
    return true;
}

// A missing arrangement is refused rather than read.
bool PluginEffect::setSpeakerArrangement(SpeakerArrangement* inputs, SpeakerArrangement* outputs) {
    if (!inputs || !outputs)
        return false;
    ProcessingLock lock = lockProcessing();
    connectedInputs_ = inputs->channelCount;
    connectedOutputs_ = outputs->channelCount;
    arrangementChanged_ = true;
    return true;
}

intptr_t PluginEffect::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    if (index != QpxCode::VendorCallIndex || value != VendorSelector::Whee || !editor_)
        return 0;
    enterEditor();
    return editor_->wheel(opt) ? 1 : 0;
}

bool PluginEffect::getVendorString(char* buffer) {
    HostInput::copyText(buffer, HostInput::NameLength, VendorName);
    return true;
}

void PluginEffect::swapBytes32(uint8_t* word) {
    if (word)
        EffectChunk::swapWord(word);
}

void PluginEffect::swapBytes32Array(uint8_t* buffer, int32_t size) {
    if (buffer && size > 0)
        EffectChunk::swapWords(buffer, static_cast<size_t>(size));
}
