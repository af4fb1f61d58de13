// DTSEncoderProcessPlug: the effect requests of an export, in the order the effect expects them.
#include "dtsencoderprocessplug.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "DTSEffectContract.h"
#include "effecthosting.h"
#include "ihostservices.h"
#include "qpxeditorview.h"
#include "qpxeffect.h"
#include "qpxpreset.h"

using namespace Corvane;

namespace {

constexpr float kInitialRate = 44100.0f;
constexpr uint32 kOutputBytesPerFrame = 136;
// Keeps the size arithmetic of sizeBuffers within 32 bits: 65536 frames * 136 bytes make 8912896.
constexpr int32 kMaxBlockFrames = 65536;
constexpr int32 kMaskVersion = 2300;

float onOff(bool on) {
    return on ? 1.0f : 0.0f;
}

// The SDK's answer to a fault the effect named: what a host can tell its user of the cause.
tresult resultOfFault(const std::string& text) {
    // Only an exact match with one of the contract's texts counts as lack of memory; an empty or
    // unfamiliar text gives the general failure.
    for (const char* memory : DTSEffectContract::Fault::OutOfMemoryTexts) {
        if (text == memory) {
            return kOutOfMemory;
        }
    }
    return kResultFailed;
}

}  // namespace

std::unique_ptr<SpeakerArrangement> makeSpeakerArrangement(bool bitMasks, int32_t channels) {
    auto arrangement = std::make_unique<SpeakerArrangement>();
    const int32_t n = std::clamp(channels, 0, MaxSpeakerEntries);
    // The count is clamped first, so a negative one gives type -1 with no entries. For 6 channels
    // the type is -2 and the speaker types are 1, 2, 4, 8, 16, 32 with bit masks, or 0 to 5
    // without.
    arrangement->arrangementType = n == 0 ? -1 : n == 1 ? 0 : n == 2 ? 1 : -2;
    arrangement->channelCount = n;
    for (int32_t i = 0; i < n; ++i) {
        arrangement->entries[i].speakerType = bitMasks ? (1 << i) : i;
    }
    return arrangement;
}

// Each step owns what the one before it made, so a failed allocation undoes only the last: the
// bare record is closed here, the wrapped one goes with its QpxEffect. The caller gets one object
// to release, or null.
DTSEncoderProcessPlug* createEncoderProcess() {
    EffectRecord* record = openEffectInstance();
    if (record == nullptr) {
        return nullptr;
    }
    auto* effect = new (std::nothrow) QpxEffect(record);
    if (effect == nullptr) {
        closeEffectInstance(record);
        return nullptr;
    }
    auto* process = new (std::nothrow) DTSEncoderProcessPlug(effect);
    if (process == nullptr) {
        delete effect;
    }
    return process;
}

DTSEncoderProcessPlug::DTSEncoderProcessPlug(QpxEffect* effect) : hostedEffect(effect) {
    if (hostedEffect == nullptr) {
        return;
    }
    // The host's time rate is set before the effect hears of the rate, here, in setSampleRate and
    // in setup, so that both agree by the time the effect handles the request.
    setHostTimeRate(kInitialRate);
    hostedEffect->dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, kInitialRate);
    hostedEffect->dispatch(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex,
                           DTSEffectContract::VendorSelector::OrTi);
}

DTSEncoderProcessPlug::~DTSEncoderProcessPlug() {
    delete hostedEffect;
}

// The view works on the effect this object deletes in its destructor. Whoever holds the view must
// detach it before releasing the process, as the destructor of DTSExportSettings does.
QpxEditorView* DTSEncoderProcessPlug::createEditorView() {
    return new (std::nothrow) QpxEditorView(hostedEffect);
}

void DTSEncoderProcessPlug::setSampleRate(float rate) {
    setHostTimeRate(rate);
    if (hostedEffect != nullptr) {
        hostedEffect->dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, rate);
    }
}

void DTSEncoderProcessPlug::sendOrTi(double value) {
    if (hostedEffect != nullptr) {
        hostedEffect->dispatch(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex,
                               DTSEffectContract::VendorSelector::OrTi, nullptr, static_cast<float>(value));
    }
}

// The bank form of the chunk, in one write.
bool DTSEncoderProcessPlug::writeState(IHostStream* stream) {
    if (hostedEffect == nullptr || stream == nullptr || (hostedEffect->flags() & EffectFlags::ChunkState) == 0) {
        return false;
    }
    void* chunk = nullptr;
    const intptr_t size = hostedEffect->dispatch(EffectOpcode::GetChunk, 0, 0, &chunk);
    QpxPreset preset;
    // A missing, empty or oversized chunk is refused before anything reaches the stream, so the
    // stream stays as it was.
    if (chunk == nullptr || size <= 0 || size > QpxPreset::kMaxSize ||
        !preset.assign(static_cast<int32>(size), static_cast<const uint8*>(chunk))) {
        return false;
    }
    int32 written = 0;
    // A short write counts as a failure even when the stream reports success.
    return stream->write(preset.data(), preset.size(), &written) == kResultOk && written == preset.size();
}

// The whole stream as the bank chunk; a stream of no or too many bytes, or one that cannot be
// read to its end, gives the effect nothing.
bool DTSEncoderProcessPlug::readState(IHostStream* stream) {
    if (hostedEffect == nullptr || stream == nullptr) {
        return false;
    }
    int64 end = -1;
    int64 start = -1;
    // Seeking to the end gives the length, seeking back to 0 puts the read below at the first
    // byte. The upper limit also makes the cast to int32 and the allocation safe to size from the
    // stream.
    if (stream->seek(0, kSeekEnd, &end) != kResultOk || stream->seek(0, kSeekSet, &start) != kResultOk || start != 0 ||
        end < 1 || end > QpxPreset::kMaxSize) {
        return false;
    }
    const auto size = static_cast<int32>(end);
    std::vector<uint8> bytes(static_cast<std::size_t>(size));
    int32 got = 0;
    if (stream->read(bytes.data(), size, &got) != kResultOk || got != size ||
        (hostedEffect->flags() & EffectFlags::ChunkState) == 0) {
        return false;
    }
    // The effect's answer is not looked at: true means that the complete chunk was handed over,
    // not that the effect accepted it.
    hostedEffect->dispatch(EffectOpcode::SetChunk, 0, size, bytes.data());
    return true;
}

int32 DTSEncoderProcessPlug::getCodingMode() {
    if (hostedEffect == nullptr) {
        return -1;
    }
    // The selector travels in the value argument of the vendor call, and the effect's answer is
    // the coding mode itself. Without an effect the result is -1, outside the valid range of 0 to
    // 9.
    return static_cast<int32>(hostedEffect->dispatch(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex,
                                                     DTSEffectContract::VendorSelector::DTSm));
}

bool DTSEncoderProcessPlug::hasLfe() {
    return hostedEffect != nullptr && hostedEffect->dispatch(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex,
                                                             DTSEffectContract::VendorSelector::DTSl) != 0;
}

void DTSEncoderProcessPlug::setMonitor(bool on) {
    if (hostedEffect != nullptr) {
        hostedEffect->setParameter(DTSEffectContract::Parameter::Preview, onOff(on));
    }
    // The flag decides in setup how many outputs are declared and given buffers, so it has to be
    // set before setup. Changing it later reaches the effect's parameter but allocates nothing
    // until the next setup.
    monitor = on;
}

void DTSEncoderProcessPlug::setPadWithZero(bool on) {
    if (hostedEffect != nullptr) {
        hostedEffect->setParameter(DTSEffectContract::Parameter::PadWithZero, onOff(on));
    }
    padWithZero = on;
}

// Any fault of the effect during the set-up, its resume above all, fails it; so does a channel
// count the effect's inputs have no order for.
bool DTSEncoderProcessPlug::setup(int32 blockFrames, float sampleRate, int32 channelCount) {
    const DTSEffectContract::ChannelOrder* order = DTSEffectContract::channelOrderOf(channelCount);
    if (hostedEffect == nullptr || blockFrames < 1 || blockFrames > kMaxBlockFrames || order == nullptr) {
        return false;
    }
    failure = kResultFailed;
    // Clears faults of earlier requests, so that the check at the end sees only those of this
    // set-up.
    hostedEffect->clearFault();
    hostedEffect->dispatch(EffectOpcode::SetBlockSize, 0, blockFrames);
    setHostTimeRate(sampleRate);
    hostedEffect->dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, sampleRate);
    if (!sendArrangements(order->declaredInputs())) {
        return false;
    }
    if (!sizeBuffers(blockFrames, *order)) {
        failure = kOutOfMemory;
        return false;
    }
    hostedEffect->dispatch(EffectOpcode::SuspendResume, 0, 1);
    // Fetches a fault the effect has recorded itself, so that the test below covers it along with
    // those already noted during the dispatches.
    hostedEffect->takeEffectFault();
    if (hostedEffect->faulted()) {
        failure = resultOfFault(hostedEffect->faultText());
        return false;
    }
    return true;
}

bool DTSEncoderProcessPlug::sendArrangements(int32_t channelCount) {
    intptr_t version = hostedEffect->dispatch(EffectOpcode::GetInterfaceVersion);
    // Brings the short answers 0 and 2 to the same scale as the others before the comparison: 2
    // becomes 2000, below 2300, and gets bit masks, while 2400 gets plain indices.
    version = version == 0 ? 1000 : version == 2 ? 2000 : version;
    const bool bitMasks = version < kMaskVersion;
    const auto in = makeSpeakerArrangement(bitMasks, channelCount);
    // The preview outputs count only when they are given.
    const auto out = makeSpeakerArrangement(bitMasks, monitor ? kOutputs : 1);
    // The input arrangement goes as an integer in the value argument, the output one as the
    // pointer argument. Both are owned by this function and live only until the call returns.
    return hostedEffect->dispatch(EffectOpcode::SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(in.get()),
                                  out.get()) != 0;
}

// Each channel's buffer sits at the input it goes to; the inputs between stay null (silent).
bool DTSEncoderProcessPlug::sizeBuffers(int32_t blockFrames, const DTSEffectContract::ChannelOrder& order) {
    channels = order.count;
    channelInputs = order.inputs;
    runFrames = blockFrames;
    // Pointers of an earlier set-up are dropped first, since this one may use other inputs or no
    // preview outputs.
    inputPointers.fill(nullptr);
    outputPointers.fill(nullptr);
    const auto frames = static_cast<uint32>(blockFrames);
    for (int32_t c = 0; c < channels; ++c) {
        const auto input = static_cast<std::size_t>(channelInputs[static_cast<std::size_t>(c)]);
        GrowableBuffer& buffer = inputs[input];
        // Four bytes for each float sample. The size is checked again after the call, because
        // deinterleave and the effect write to the full length without any test of their own.
        if (!buffer.setSize(frames * 4) || buffer.getSize() < frames * 4) {
            return false;
        }
        inputPointers[input] = reinterpret_cast<float*>(buffer.bytes());
    }
    // Small blocks still get room for one whole coded block: 240 frames * 136 make 32640 bytes,
    // raised to 32768, while 512 frames get 69632. The first piece of process relies on this
    // minimum, as reserveOutput does nothing at offset 0.
    const uint32 outputSize = std::max(frames * kOutputBytesPerFrame, kBlockBytes);
    const int32_t outputCount = monitor ? kOutputs : 1;
    for (int32_t i = 0; i < outputCount; ++i) {
        GrowableBuffer& buffer = outputs[static_cast<std::size_t>(i)];
        if (!buffer.setSizeFilled(outputSize, 0, true) || buffer.getSize() < outputSize) {
            return false;
        }
        outputPointers[static_cast<std::size_t>(i)] = reinterpret_cast<float*>(buffer.bytes());
    }
    return true;
}

int32 DTSEncoderProcessPlug::process(const float* interleaved, int32 frames) {
    // Frames without a set-up must be refused here: with runFrames 0 the step would be 0 and the
    // loop below would never advance.
    if (hostedEffect == nullptr || frames < 0 || (frames > 0 && (interleaved == nullptr || runFrames == 0))) {
        return -1;
    }
    const int32 step = std::min(runFrames, kMaxRequestFrames);
    uint32 produced = 0;
    int32 done = 0;
    // The body runs at least once, so a call with 0 frames still makes one request. With a step of
    // 4096, a run of 10000 frames goes out as 4096, 4096 and 1808, each piece writing its bytes
    // behind those of the last. If any piece fails the whole call returns -1, and the bytes
    // already gathered are not reported.
    do {
        const int32 n = std::min(step, frames - done);
        if (!reserveOutput(produced)) {
            return -1;
        }
        const int32 bytes = piece(interleaved + static_cast<std::ptrdiff_t>(done) * channels, n, produced);
        if (bytes < 0) {
            return -1;
        }
        produced += static_cast<uint32>(bytes);
        done += n;
    } while (done < frames);
    return static_cast<int32>(produced);
}

int32 DTSEncoderProcessPlug::flush() {
    if (hostedEffect == nullptr) {
        return -1;
    }
    // One request without input, writing from the start of the output buffer, so the bytes of the
    // last process call must have been taken before.
    return request(nullptr, 0, 0);
}

// Room for one more block after the bytes of earlier pieces.
bool DTSEncoderProcessPlug::reserveOutput(uint32 offset) {
    if (offset == 0) {
        return true;
    }
    GrowableBuffer& stream = outputs[0];
    // After 40000 bytes of earlier pieces the buffer must hold at least 72768, which leaves 32768
    // for the next block.
    if (!stream.growTo(offset + kBlockBytes) || stream.getSize() < offset + kBlockBytes) {
        return false;
    }
    // Growing can move the buffer, so the pointer is taken anew. For the same reason callers
    // should ask getOutput after process, not before.
    outputPointers[0] = reinterpret_cast<float*>(stream.bytes());
    return true;
}

int32 DTSEncoderProcessPlug::piece(const float* interleaved, int32_t frames, uint32 offset) {
    if (frames > 0) {
        deinterleave(interleaved, frames);
    }
    return request(inputPointers.data(), frames, offset);
}

void DTSEncoderProcessPlug::deinterleave(const float* interleaved, int32_t frames) {
    for (int32_t c = 0; c < channels; ++c) {
        // Channel c of the host goes to the input the channel order names. In a stereo run, frame
        // 3 of channel 1 is read from interleaved[7] and lands at index 3 of that input's buffer.
        float* target = inputPointers[static_cast<std::size_t>(channelInputs[static_cast<std::size_t>(c)])];
        for (int32_t i = 0; i < frames; ++i) {
            target[i] = interleaved[static_cast<std::ptrdiff_t>(i) * channels + c];
        }
    }
}

// One variable-I/O request writing its stream bytes at offset. A request the effect throws on or
// refuses loses its samples, so it is a failure, as is an answer larger than the room given.
int32 DTSEncoderProcessPlug::request(float** inputArray, int32_t frames, uint32 offset) {
    // A copy, so that the offset below holds for this request only. The preview pointers are not
    // shifted: each piece writes its preview at the start of the monitor buffers.
    std::array<float*, kOutputs> outs = outputPointers;
    const uint32 size = outputs[0].getSize();
    // An offset at or past the end gives room 0 instead of wrapping round to a huge unsigned
    // number.
    const uint32 room = size > offset ? size - offset : 0;
    outs[0] = outputs[0].bytes() != nullptr ? reinterpret_cast<float*>(outputs[0].bytes() + offset) : nullptr;
    int32 consumed = 0;
    int32 produced = 0;
    // The room is given in bytes, and the effect's count in produced is compared with the same
    // figure.
    VariableIoRecord io{inputArray, outs.data(), frames, static_cast<int32>(room), &consumed, &produced};
    hostedEffect->clearFault();
    const intptr_t answer = hostedEffect->dispatch(EffectOpcode::ProcessVariableIo, 0, 0, &io);
    if (answer <= 0) {
        hostedEffect->takeEffectFault();
    }
    if (hostedEffect->faulted() || answer <= 0 || produced < 0 || static_cast<uint32>(produced) > room) {
        return -1;
    }
    return produced;
}

// The effect's count is bounded by what the monitor buffers hold.
int32 DTSEncoderProcessPlug::getMonitorLength() {
    if (hostedEffect == nullptr) {
        return 0;
    }
    const auto answer = static_cast<uint32>(hostedEffect->dispatch(
        EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex, DTSEffectContract::VendorSelector::MonS));
    const uint32 capacity = outputs[1].getSize() / 4;
    // The effect answers in bytes of float samples, so 32768 means 8192 preview frames.
    return static_cast<int32>(std::min(answer / 4, capacity));
}

float* DTSEncoderProcessPlug::getMonitorBuffer(int32 i) {
    if (i < 0 || i >= kOutputs - 1) {
        return nullptr;
    }
    // Output 0 is the coded stream, so preview channel i sits at i + 1. The pointer is null when
    // the last set-up ran without the monitor, and after stop.
    return outputPointers[static_cast<std::size_t>(i) + 1];
}

std::string DTSEncoderProcessPlug::faultText() {
    return hostedEffect != nullptr ? hostedEffect->faultText() : std::string();
}

void DTSEncoderProcessPlug::stop() {
    if (hostedEffect != nullptr) {
        // The effect is suspended while its buffers still exist; they are given up only
        // afterwards.
        hostedEffect->dispatch(EffectOpcode::SuspendResume, 0, 0);
    }
    for (GrowableBuffer& buffer : inputs) {
        buffer.setSize(0);
    }
    for (GrowableBuffer& buffer : outputs) {
        buffer.setSize(0);
    }
    inputPointers.fill(nullptr);
    outputPointers.fill(nullptr);
    // With channels and runFrames at 0, process refuses further frames until the next setup. The
    // monitor and padding flags are kept.
    channels = 0;
    runFrames = 0;
}
