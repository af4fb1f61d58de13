// Fuzz target: TaveloDTSEncoder's state chunk and bank loading through its entry and dispatcher,
// among the requests a host sends around them (programs, parameters, names, vendor selectors,
// rate, arrangement, resume, encoding). The input is a list of requests; see make_seeds.py.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DTSEncoderEffect.h"
#include "EffectEntry.h"
#include "FuzzInput.h"
#include "HostInput.h"

namespace {

namespace DTSSelector = DTSEffectContract::VendorSelector;

// A request byte is taken modulo RequestCount, so an entry's position is its code: with 16
// requests, byte 18 gives 2, GetChunk. Inserting or moving an entry changes what existing seeds
// and saved inputs do.
enum Request : uint8_t {
    SetBank,
    SetProgramChunk,
    GetChunk,
    SetProgram,
    SetParameter,
    GetParameter,
    SetProgramName,
    ReadTexts,
    ParameterFromText,
    Vendor,
    SampleRate,
    BlockSize,
    Arrangement,
    Resume,
    Suspend,
    Process,
    RequestCount
};

constexpr size_t MaxChunk = 2048;
constexpr size_t MaxText = 100;
constexpr int MaxRequests = 64;
constexpr int MaxProcessCalls = 12;
constexpr int32_t ProgramBytes = 7 * 4 + 64;  // seven values and the name
// getChunk demands exactly these sizes, 92 bytes for a program and 92 times Programs for a bank,
// so a change to the stored layout has to be made here too.
constexpr int32_t BankBytes = DTSEncoderEffect::Programs * ProgramBytes;

// The tables are read through FuzzInput::choose: a byte below 0xF0 picks entry byte % length, and
// the 16 values from 0xF0 up take raw input instead. Code using a choice must therefore cope with
// values that are not listed.
constexpr int32_t VendorIndexes[] = {QpxCode::VendorCallIndex, 0};
constexpr int32_t Selectors[] = {DTSSelector::MonS, DTSSelector::DTSm, DTSSelector::DTSl,    DTSSelector::DTSi,
                                 DTSSelector::BiRa, DTSSelector::OrTi, VendorSelector::Whee, 0};
constexpr float Rates[] = {48000, 44100, 96000, 88200, 32000, 0, 192000, -48000};
constexpr int32_t BlockSizes[] = {1024, 4096, 512, 1, 0, -1, 65536};
constexpr int32_t InputCounts[] = {6, 2, 1, 0, 8, -1, 100};
constexpr int32_t OutputCounts[] = {1, 7, 0, 2, -1};
constexpr int32_t Frames[] = {1024, 4096, 0, 1, 3000, 4097, -1};
constexpr float Specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1.0f, 1.0f};
constexpr int32_t OutputBytesPerFrame = 136;
constexpr int32_t PreviewSamples = 4096;
constexpr int OutputCount = 7;

intptr_t hostRequest(EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == static_cast<int32_t>(HostOpcode::GetHostVersion) ? HostVersionAnswer : 0;
}

class Host {
public:
    explicit Host(EffectRecord* record) : record_(record) {}
    // Closing here covers each way out of run, its early return included. The record must not be
    // null, and a copied Host would send Close twice, so pass it by reference.
    ~Host() { call(EffectOpcode::Close); }

    intptr_t call(EffectOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
        return record_->dispatcher(record_, static_cast<int32_t>(opcode), index, value, ptr, opt);
    }
    EffectRecord* record() const { return record_; }

private:
    EffectRecord* record_;
};

// The chunk bytes in a block of exactly their size, so that a read past them is caught.
void setChunk(Host& host, FuzzInput& in, bool program) {
    // The length drawn is 0 to 2048: 5000 gives 5000 % 2049 = 902. Near the end of the input fewer
    // bytes come back, so the size sent is bytes.size().
    std::vector<uint8_t> bytes = in.bytes(in.u16() % (MaxChunk + 1));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // The answer is ignored, because the checks below must hold for a refused chunk as well as a
    // loaded one.
    host.call(EffectOpcode::SetChunk, program ? 1 : 0, static_cast<intptr_t>(bytes.size()), exact.get());
    // The loader keeps every value finite and inside its range, whatever the chunk held.
    for (int32_t i = 0; i < DTSParameter::Count; ++i) {
        float value = host.record()->getParameter(host.record(), i);
        require(std::isfinite(value), "a chunk left a parameter that is not finite");
        if (i < DTSParameter::HostVisibleCount)
            require(value >= 0.0f && value <= 1.0f, "a chunk left a host parameter outside 0 to 1");
    }
}

void getChunk(Host& host, FuzzInput& in) {
    const bool program = in.byte() & 1;
    void* data = nullptr;
    const intptr_t size = host.call(EffectOpcode::GetChunk, program ? 1 : 0, 0, &data);
    require(data != nullptr && size == (program ? ProgramBytes : BankBytes), "GetChunk answered another size");
    // The volatile sink keeps the compiler from dropping the reads, so a sanitizer can see a block
    // shorter than the size answered.
    volatile uint8_t sink = 0;
    for (intptr_t i = 0; i < size; ++i)
        sink = sink ^ static_cast<const uint8_t*>(data)[i];
}

// Texts the effect writes go into buffers of exactly the documented 64 bytes.
void readTexts(Host& host, FuzzInput& in) {
    // Read as signed, so indexes run from -128 to 127 and byte 0xFF asks for -1.
    const int32_t index = static_cast<int8_t>(in.byte());
    for (EffectOpcode opcode :
         {EffectOpcode::GetProgramName, EffectOpcode::GetParameterLabel, EffectOpcode::GetParameterDisplay,
          EffectOpcode::GetParameterName, EffectOpcode::GetVendorString}) {
        std::unique_ptr<char[]> buffer(new char[HostInput::NameLength]);
        host.call(opcode, index, 0, buffer.get());
    }
}

void textRequest(Host& host, FuzzInput& in, EffectOpcode opcode) {
    const int32_t index = static_cast<int8_t>(in.byte());
    std::string text = in.text(MaxText);
    std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, exact.get());
    host.call(opcode, index, 0, exact.get());
}

void arrangement(Host& host, FuzzInput& in) {
    SpeakerArrangement inputs{}, outputs{};
    inputs.channelCount = in.choose(InputCounts);
    outputs.channelCount = in.choose(OutputCounts);
    host.call(EffectOpcode::SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&inputs), &outputs);
}

// Six input rows of 16-bit steps, now and then one special value; output 0 as the handler sizes
// it (136 bytes per frame of the block) or smaller, six preview rows of 4096, some left null.
void process(Host& host, FuzzInput& in) {
    // The effect gets this count unchanged, even -1 or 4097, while the rows are held to 1 to 4096
    // samples. For 0 or -1 the one sample left keeps the modulo by rowLength below from dividing
    // by zero.
    const int32_t frames = in.choose(Frames);
    // Counts above 4096 are refused before any sample is read: rows of 4096 catch a read anyway.
    const size_t rowLength = static_cast<size_t>(std::clamp(frames, 1, PreviewSamples));
    // Each row is a ramp that wraps at 16 bits and starts seven steps after the row before: step
    // 1000 gives 1000 * (2 + 7) = 9000 for sample 2 of row 1, about 0.27.
    const int16_t step = static_cast<int16_t>(in.u16());
    std::vector<std::vector<float>> rows(6, std::vector<float>(rowLength));
    for (size_t c = 0; c < rows.size(); ++c)
        for (size_t i = 0; i < rowLength; ++i)
            rows[c][i] = static_cast<float>(static_cast<int16_t>(step * static_cast<int>(i + 7 * c))) / 32768.0f;
    // One byte value in eight plants a special. The right side of an assignment is evaluated
    // first, so the input gives the value, then the row, then the frame.
    if (in.byte() >= 0xE0)
        rows[in.byte() % 6][in.u16() % rowLength] = in.choose(Specials);
    float* inputs[6];
    for (size_t c = 0; c < 6; ++c)
        inputs[c] = rows[c].data();

    // An odd byte gives room for 4096 frames, 557056 bytes. An even one gives at most 262140,
    // which may be too small: 1024 frames fill 139264.
    const int32_t outputBytes = (in.byte() & 1) ? 4096 * OutputBytesPerFrame : in.u16() * 4;
    std::vector<std::vector<float>> outs(OutputCount, std::vector<float>(PreviewSamples));
    outs[0].assign(static_cast<size_t>(outputBytes) / sizeof(float) + 1, 0.0f);
    // Bit 7 turns the nulls on and bits 0 to 6 pick the outputs: 0x81 drops output 0 alone, 0x7F
    // drops none.
    const uint8_t nulls = in.byte();
    float* outputs[OutputCount];
    for (int o = 0; o < OutputCount; ++o)
        outputs[o] = (nulls >= 0x80 && ((nulls >> o) & 1)) ? nullptr : outs[o].data();

    // Starting at 0 lets a call that is refused without touching the counts pass the check below.
    int32_t inDone = 0, outDone = 0;
    VariableIoRecord io{inputs, outputs, frames, outputBytes, &inDone, &outDone};
    host.call(EffectOpcode::ProcessVariableIo, 0, 0, &io);
    require(outDone >= 0 && outDone <= outputBytes, "the effect reported more bytes than its output holds");
}

void run(Host& host, FuzzInput& in) {
    int processCalls = 0;
    // Reads past the end give 0, which is SetBank, so without the empty test a short input would
    // go on loading empty banks up to the limit. A request cut off halfway still runs, on zeros.
    for (int n = 0; n < MaxRequests && !in.empty(); ++n) {
        switch (static_cast<Request>(in.byte() % RequestCount)) {
        case SetBank: setChunk(host, in, false); break;
        case SetProgramChunk: setChunk(host, in, true); break;
        case GetChunk: getChunk(host, in); break;
        case SetProgram: host.call(EffectOpcode::SetProgram, 0, static_cast<int8_t>(in.byte())); break;
        case SetParameter: host.record()->setParameter(host.record(), static_cast<int8_t>(in.byte()), in.f32()); break;
        case GetParameter: host.record()->getParameter(host.record(), static_cast<int8_t>(in.byte())); break;
        case SetProgramName: textRequest(host, in, EffectOpcode::SetProgramName); break;
        case ReadTexts: readTexts(host, in); break;
        case ParameterFromText: textRequest(host, in, EffectOpcode::SetParameterFromText); break;
        case Vendor: {
            const int32_t index = in.choose(VendorIndexes);
            const int32_t selector = in.choose(Selectors);
            host.call(EffectOpcode::VendorSpecific, index, selector, nullptr, in.f32());
            break;
        }
        case SampleRate: host.call(EffectOpcode::SetSampleRate, 0, 0, nullptr, in.choose(Rates)); break;
        case BlockSize: host.call(EffectOpcode::SetBlockSize, 0, in.choose(BlockSizes)); break;
        case Arrangement: arrangement(host, in); break;
        // Nothing enforces an order, so Process may come before any Resume or after a Suspend.
        case Resume: host.call(EffectOpcode::SuspendResume, 0, 1); break;
        case Suspend: host.call(EffectOpcode::SuspendResume, 0, 0); break;
        case Process:
            // The thirteenth Process ends the whole run, dropping the requests that are left.
            if (++processCalls > MaxProcessCalls)
                return;
            process(host, in);
            break;
        case RequestCount: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EffectRecord* record = startEffect(hostRequest, createEffectInstance);
    // This has to come before Host, whose destructor calls through the record.
    require(record != nullptr, "the entry gave no effect");
    Host host(record);
    host.call(EffectOpcode::Open);
    FuzzInput in(data, size);
    run(host, in);
    return 0;
}
