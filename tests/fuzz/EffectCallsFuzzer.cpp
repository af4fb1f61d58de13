// Fuzz target: TaveloDTSEncoder under a host that sends any call in any order: every opcode with
// any arguments, the process and parameter entries, arrangements of 0 to 64 channels, two
// instances (the library codes one stream at a time), Close and a new effect anywhere. The host's
// arrays are exactly as large as it declared them, so a read or write past them is caught; no
// exception may leave an entry. The input is a list of calls; see make_seeds.py.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "DTSEffectContract.h"
#include "DTSEncoderEffect.h"
#include "EffectEntry.h"
#include "FuzzInput.h"

namespace {

namespace DTSSelector = DTSEffectContract::VendorSelector;

enum Call : uint8_t {
    Dispatch,
    SetChunk,
    Arrangement,
    ProcessIo,
    ProcessPlain,
    SetParameter,
    GetParameter,
    Vendor,
    SampleRate,
    BlockSize,
    Resume,
    Suspend,
    Reopen,
    OtherInstance,
    CallCount
};

constexpr int MaxCalls = 96;
constexpr int MaxProcessCalls = 12;
constexpr size_t ScratchBytes = 1024;  // the buffer behind a pointer argument: any text or record fits
constexpr size_t MaxChunk = 2048;
constexpr int32_t MaxChannels = 64;
constexpr int32_t MaxRowFrames = 65536;
constexpr int32_t PreviewSamples = 4096;
constexpr int32_t MaxOutputBytes = 4096 * 136;  // what the export handler gives
constexpr float Inf = std::numeric_limits<float>::infinity();

// The opcodes whose arguments are not records of their own (those have calls of their own).
constexpr int32_t Opcodes[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                               18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                               36, 37, 38, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
                               55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, -1};
constexpr int32_t Indexes[] = {0, 1, 3, 4, 6, 7, -1, 9, 100, QpxCode::VendorCallIndex};
constexpr int32_t Values[] = {0, 1, 2, 7, 9, 10, -1, 4096, 65536};
constexpr float Floats[] = {0.0f, 1.0f, 0.5f, 9.0f, -1.0f, NAN, Inf, -Inf, 1e30f, -1e30f, 48000.0f, 2.9f};
constexpr int32_t Selectors[] = {DTSSelector::MonS,
                                 DTSSelector::DTSm,
                                 DTSSelector::DTSl,
                                 DTSSelector::DTSi,
                                 DTSSelector::BiRa,
                                 DTSSelector::OrTi,
                                 VendorSelector::Whee,
                                 DTSEffectContract::Fault::Selector,
                                 0};
constexpr int32_t VendorIndexes[] = {QpxCode::VendorCallIndex, 0, -1};
constexpr float Rates[] = {48000, 44100, 96000, 88200, 32000, 0, -48000, NAN, Inf, 1e30f, 192000};
constexpr int32_t BlockSizes[] = {1024, 4096, 0, 1, 512, 4097, 65536, -1};
constexpr int32_t ChannelCounts[] = {6, 1, 7, 0, 2, 5, 8, 64, -1};
constexpr int32_t Frames[] = {4096, 1024, 0, 1, 3000, 4097, 8192, 65536, -1};
constexpr int32_t OutputBytes[] = {16384, 32768, 4096 * 136, 16383, 0, 4, -1};

intptr_t hostRequest(EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == static_cast<int32_t>(HostOpcode::GetHostVersion) ? HostVersionAnswer : 0;
}

// One effect instance and the channel counts its host declared (the record's until an arrangement).
class Instance {
public:
    Instance() { open(); }
    ~Instance() { close(); }

    void open() {
        record_ = startEffect(hostRequest, createEffectInstance);
        require(record_ != nullptr, "the entry gave no effect");
        inputs_ = record_->inputCount;
        outputs_ = record_->outputCount;
        call(EffectOpcode::Open);
    }
    void close() {
        if (record_)
            call(EffectOpcode::Close);
        record_ = nullptr;
    }
    intptr_t call(EffectOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return record_->dispatcher(record_, static_cast<int32_t>(opcode), index, value, ptr, opt);
    }
    EffectRecord* record() const { return record_; }
    void declare(int32_t inputs, int32_t outputs) {
        inputs_ = std::max(inputs, 0);
        outputs_ = std::max(outputs, 0);
    }
    int32_t inputs() const { return inputs_; }
    int32_t outputs() const { return outputs_; }

private:
    EffectRecord* record_ = nullptr;
    int32_t inputs_ = 0;
    int32_t outputs_ = 0;
};

// A fault the effect keeps is a terminated text of bounded length.
void checkFault(Instance& effect) {
    auto* text = reinterpret_cast<const char*>(
        effect.call(EffectOpcode::VendorSpecific, QpxCode::VendorCallIndex, DTSEffectContract::Fault::Selector));
    if (text)
        require(strnlen(text, DTSEffectContract::Fault::TextBytes) < DTSEffectContract::Fault::TextBytes,
                "the fault's text is not terminated within its bound");
}

// Pointer arguments point at a zeroed scratch block (an empty text, a null record pointer) or are null.
void dispatch(Instance& effect, FuzzInput& in) {
    const auto opcode = static_cast<EffectOpcode>(in.choose(Opcodes));
    // Any number may come up; those with records or a Close of their own go through their calls.
    if (opcode == EffectOpcode::Close || opcode == EffectOpcode::SetChunk ||
        opcode == EffectOpcode::SetSpeakerArrangement)
        return;
    const int32_t index = in.choose(Indexes);
    const intptr_t value = in.choose(Values);
    const float opt = in.choose(Floats);
    std::vector<uint8_t> scratch(ScratchBytes, 0);
    const bool withPointer = in.byte() & 1;
    // An editor needs a real parent window; a host without one passes null.
    const bool nullOnly = opcode == EffectOpcode::EditorOpen;
    effect.call(opcode, index, value, withPointer && !nullOnly ? scratch.data() : nullptr, opt);
}

void setChunk(Instance& effect, FuzzInput& in) {
    const int32_t index = in.byte() & 1;
    std::vector<uint8_t> bytes = in.bytes(in.u16() % (MaxChunk + 1));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    effect.call(EffectOpcode::SetChunk, index, static_cast<intptr_t>(bytes.size()), exact.get());
}

// Each arrangement block is as long as its channel count needs (at least the record's size).
void arrangement(Instance& effect, FuzzInput& in) {
    // A host holds the arrays it declares: at most 64 channels.
    const int32_t counts[2] = {std::min(in.choose(ChannelCounts), MaxChannels),
                               std::min(in.choose(ChannelCounts), MaxChannels)};
    std::vector<std::vector<uint8_t>> blocks;
    for (int32_t n : counts) {
        const size_t entries = static_cast<size_t>(std::clamp(n, MaxSpeakerEntries, MaxChannels));
        blocks.emplace_back(offsetof(SpeakerArrangement, entries) + entries * sizeof(SpeakerEntry), 0);
        reinterpret_cast<SpeakerArrangement*>(blocks.back().data())->channelCount = n;
    }
    const bool nullInputs = in.byte() == 0xFF;
    auto* inputs = nullInputs ? nullptr : reinterpret_cast<SpeakerArrangement*>(blocks[0].data());
    auto* outputs = reinterpret_cast<SpeakerArrangement*>(blocks[1].data());
    if (effect.call(EffectOpcode::SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(inputs), outputs) == 1)
        effect.declare(counts[0], counts[1]);
}

// Arrays of exactly the declared number of channel pointers, rows of exactly the frames sent
// (4096 when more are sent than any request takes: the effect must refuse those unread); output 0
// of a variable-I/O request holds the bytes its record gives.
class Channels {
public:
    Channels(FuzzInput& in, int32_t count, size_t rowFrames, size_t firstBytes = 0) {
        const uint8_t nulls = in.byte();
        const float level = in.choose(Floats);
        for (int32_t c = 0; c < count; ++c) {
            const size_t n = c == 0 && firstBytes > 0 ? (firstBytes + sizeof(float) - 1) / sizeof(float) : rowFrames;
            rows_.emplace_back(n, std::isfinite(level) ? level * 0.001f : level);
        }
        pointers_.reset(new float*[static_cast<size_t>(count) + 1]);
        for (int32_t c = 0; c < count; ++c)
            pointers_[static_cast<size_t>(c)] = nulls >= 0xC0 && ((nulls >> (c % 8)) & 1) ? nullptr : rows_[c].data();
    }
    float** pointers() { return pointers_.get(); }

private:
    std::vector<std::vector<float>> rows_;
    std::unique_ptr<float*[]> pointers_;
};

size_t rowFramesOf(int32_t frames) {
    return static_cast<size_t>(frames > MaxRowFrames ? PreviewSamples : std::clamp(frames, 1, MaxRowFrames));
}

void processIo(Instance& effect, FuzzInput& in) {
    const int32_t frames = in.choose(Frames);
    const int32_t outputBytes = std::min(in.choose(OutputBytes), MaxOutputBytes);
    Channels inputs(in, effect.inputs(), rowFramesOf(frames));
    Channels outputs(in, effect.outputs(), PreviewSamples, static_cast<size_t>(std::max(outputBytes, 0)));
    const uint8_t shape = in.byte();
    int32_t inDone = -1, outDone = -1;
    VariableIoRecord io{shape & 1 ? nullptr : inputs.pointers(), outputs.pointers(), frames, outputBytes, &inDone,
                        shape & 2 ? nullptr : &outDone};
    effect.call(EffectOpcode::ProcessVariableIo, 0, 0, shape == 0xFF ? nullptr : &io);
    require(outDone == -1 || (outDone >= 0 && outDone <= std::max(outputBytes, 0)),
            "the effect reported more bytes than output 0 holds");
}

void processPlain(Instance& effect, FuzzInput& in) {
    const int32_t frames = in.choose(Frames);
    Channels inputs(in, effect.inputs(), rowFramesOf(frames));
    Channels outputs(in, effect.outputs(), rowFramesOf(frames));
    ProcessFn entry = in.byte() & 1 ? effect.record()->processAccumulate : effect.record()->processOverwrite;
    entry(effect.record(), inputs.pointers(), outputs.pointers(), frames);
}

void vendor(Instance& effect, FuzzInput& in) {
    const int32_t index = in.choose(VendorIndexes);
    const int32_t selector = in.choose(Selectors);
    std::vector<uint8_t> scratch(ScratchBytes, 0);
    effect.call(EffectOpcode::VendorSpecific, index, selector, in.byte() & 1 ? scratch.data() : nullptr,
                in.choose(Floats));
}

void apply(Instance& effect, FuzzInput& in, Call call) {
    switch (call) {
    case Dispatch: dispatch(effect, in); break;
    case SetChunk: setChunk(effect, in); break;
    case Arrangement: arrangement(effect, in); break;
    case ProcessIo: processIo(effect, in); break;
    case ProcessPlain: processPlain(effect, in); break;
    case SetParameter: effect.record()->setParameter(effect.record(), in.choose(Indexes), in.choose(Floats)); break;
    case GetParameter: effect.record()->getParameter(effect.record(), in.choose(Indexes)); break;
    case Vendor: vendor(effect, in); break;
    case SampleRate: effect.call(EffectOpcode::SetSampleRate, 0, 0, nullptr, in.choose(Rates)); break;
    case BlockSize: effect.call(EffectOpcode::SetBlockSize, 0, in.choose(BlockSizes)); break;
    case Resume: effect.call(EffectOpcode::SuspendResume, 0, 1); break;
    case Suspend: effect.call(EffectOpcode::SuspendResume, 0, 0); break;
    case Reopen:
        effect.close();
        effect.open();
        break;
    case OtherInstance:
    case CallCount: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Instance instances[2];
    FuzzInput in(data, size);
    int current = 0, processCalls = 0;
    for (int n = 0; n < MaxCalls && !in.empty(); ++n) {
        const auto call = static_cast<Call>(in.byte() % CallCount);
        if (call == OtherInstance)
            current = 1 - current;
        if ((call == ProcessIo || call == ProcessPlain) && ++processCalls > MaxProcessCalls)
            break;
        apply(instances[current], in, call);
        checkFault(instances[current]);
    }
    return 0;
}
