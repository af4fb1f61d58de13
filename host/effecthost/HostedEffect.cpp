// Stand-in host of the QPX effect interface: one effect instance driven through typed requests.
#include <algorithm>
#include <cstring>

#include "QpxEffectHost.h"

namespace effecthost {

namespace {

// Channel buffers handed to an effect for one processing call, each guarded.
struct GuardedChannels {
    std::vector<GuardedBuffer> buffers;
    std::vector<float*> pointers;

    explicit GuardedChannels(const std::vector<std::vector<float>>& channels) {
        // Room for all the buffers is taken at once, so that adding one does not move those
        // already built.
        buffers.reserve(channels.size());
        for (const auto& channel : channels) {
            buffers.emplace_back(channel.size() * sizeof(float));
            std::memcpy(buffers.back().data(), channel.data(), channel.size() * sizeof(float));
        }
        // Pointers are gathered in a second pass, once the vector has stopped growing. They stay
        // good only while buffers is left unchanged.
        for (auto& buffer : buffers)
            pointers.push_back(buffer.floats());
    }

    // Sizes come from the destination, so it must still have the shape of the channels this object
    // was built from.
    void copyBack(std::vector<std::vector<float>>& channels) {
        for (size_t c = 0; c < channels.size(); ++c)
            std::memcpy(channels[c].data(), buffers[c].data(), channels[c].size() * sizeof(float));
    }
};

// The first channel's length stands for all, so callers must pass channels of equal length.
int32_t frameCount(const std::vector<std::vector<float>>& channels) {
    return channels.empty() ? 0 : static_cast<int32_t>(channels.front().size());
}

}  // namespace

std::unique_ptr<HostedEffect> HostedEffect::create(std::shared_ptr<EffectLibrary> library) {
    if (!library)
        return nullptr;
    // The library's entry makes the effect's record and is given the callback for the effect's
    // requests to the host. A null record means no effect was made, and the caller gets null.
    EffectRecord* record = library->entry()(standInHostRequest);
    if (!record)
        return nullptr;
    return std::unique_ptr<HostedEffect>(new HostedEffect(std::move(library), record));
}

HostedEffect::HostedEffect(std::shared_ptr<EffectLibrary> library, EffectRecord* record)
    : library_(std::move(library)), record_(record) {
    // Set only after the library's entry has returned, so requests the effect makes while being
    // created come before hostData points here.
    record_->hostData = this;
    timeRecord_.sampleRate = 44100.0;
    timeRecord_.timeKind = 3;
    timeRecord_.flags = 0x4000;
}

HostedEffect::~HostedEffect() {
    // A null record means close has already run, so the effect is not closed twice. The close
    // happens in the destructor's body, while library_ is still held, because the dispatcher it
    // calls is the library's code.
    if (record_)
        close();
}

intptr_t HostedEffect::dispatch(EffectOpcode opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return record_->dispatcher(record_, static_cast<int32_t>(opcode), index, value, ptr, opt);
}

// Ends the effect's life: the record is dropped once the effect has answered, and dispatch and
// process use it without a null test, so neither may be called afterwards.
intptr_t HostedEffect::close() {
    intptr_t answer = dispatch(EffectOpcode::Close);
    record_ = nullptr;
    return answer;
}

// Damage is counted, not reported at once, so the call under way still finishes and returns its
// answer.
void HostedEffect::check(const GuardedBuffer& buffer) {
    if (!buffer.intact())
        ++canaryFaults_;
}

std::string HostedEffect::readText(EffectOpcode opcode, int32_t index, size_t capacity) {
    GuardedBuffer buffer(capacity, 0x5A);
    // The effect is not told the capacity (value is 0), so a text that is too long shows only in
    // the check of the guards.
    dispatch(opcode, index, 0, buffer.data());
    check(buffer);
    // The length is capped at the capacity because the effect may leave out the terminator.
    return std::string(buffer.text(), strnlen(buffer.text(), capacity));
}

void HostedEffect::setProgramName(const std::string& name) {
    // One byte more than the name for its terminator: "abc" takes 4.
    GuardedBuffer buffer(name.size() + 1);
    std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
    dispatch(EffectOpcode::SetProgramName, 0, 0, buffer.data());
    check(buffer);
}

std::string HostedEffect::getVendorString(intptr_t* answer) {
    GuardedBuffer buffer(64, 0x5A);
    intptr_t result = dispatch(EffectOpcode::GetVendorString, 0, 0, buffer.data());
    if (answer)
        *answer = result;
    check(buffer);
    return std::string(buffer.text(), strnlen(buffer.text(), buffer.size()));
}

bool HostedEffect::setParameterFromText(int32_t index, const std::string& text) {
    GuardedBuffer buffer(text.size() + 1);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    intptr_t answer = dispatch(EffectOpcode::SetParameterFromText, index, 0, buffer.data());
    check(buffer);
    // The guards show writes outside the text; this comparison shows writes inside it, terminator
    // included. One call can therefore add two faults.
    if (std::memcmp(buffer.data(), text.c_str(), text.size() + 1) != 0)
        ++canaryFaults_;
    return answer != 0;
}

intptr_t HostedEffect::setSampleRate(float rate) {
    // The time record takes the new rate before the effect is told, and keeps it whatever the
    // effect answers.
    timeRecord_.sampleRate = rate;
    return dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, rate);
}

intptr_t HostedEffect::editorGetRect(EditorRect* out) {
    // The effect answers with a pointer to a rectangle of its own, which is copied for the caller;
    // if it leaves the pointer null the caller gets an all-zero one.
    EditorRect* rect = nullptr;
    intptr_t answer = dispatch(EffectOpcode::EditorGetRect, 0, 0, &rect);
    if (out)
        *out = rect ? *rect : EditorRect{0, 0, 0, 0};
    return answer;
}

std::vector<uint8_t> HostedEffect::getChunk(bool isProgram) {
    void* data = nullptr;
    // The answer is the chunk's size in bytes, and the effect puts the chunk's address in data.
    // The bytes are copied out below, so the result does not depend on how long the effect keeps
    // its memory.
    intptr_t size = dispatch(EffectOpcode::GetChunk, isProgram ? 1 : 0, 0, &data);
    if (!data || size <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

intptr_t HostedEffect::setChunk(const std::vector<uint8_t>& bytes, bool isProgram) {
    GuardedBuffer buffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.data());
    intptr_t answer =
        dispatch(EffectOpcode::SetChunk, isProgram ? 1 : 0, static_cast<intptr_t>(bytes.size()), buffer.data());
    check(buffer);
    // The effect is meant to read the chunk only, so a changed byte counts as a fault even where
    // the guards are whole.
    if (!std::equal(bytes.begin(), bytes.end(), buffer.data()))
        ++canaryFaults_;
    return answer;
}

intptr_t HostedEffect::setSpeakerArrangement(int32_t inputChannels, int32_t outputChannels) {
    GuardedBuffer inputs(sizeof(SpeakerArrangement)), outputs(sizeof(SpeakerArrangement));
    auto* in = reinterpret_cast<SpeakerArrangement*>(inputs.data());
    auto* out = reinterpret_cast<SpeakerArrangement*>(outputs.data());
    in->channelCount = inputChannels;
    out->channelCount = outputChannels;
    // The input arrangement travels as an integer in the value argument and the output one as the
    // pointer; each has its own guards, so an overrun of either is noticed.
    intptr_t answer = dispatch(EffectOpcode::SetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(in), out);
    check(inputs);
    check(outputs);
    return answer;
}

intptr_t HostedEffect::processVariableIo(const std::vector<std::vector<float>>& inputs,
                                         std::vector<std::vector<float>>& outputs, int32_t* outputFramesDone) {
    // Outputs are copied in as well, so samples the effect does not write come back from copyBack
    // as the caller had them.
    GuardedChannels in(inputs), out(outputs);
    GuardedBuffer done(2 * sizeof(int32_t));
    auto* counts = reinterpret_cast<int32_t*>(done.data());
    counts[0] = counts[1] = -12345;  // marks a count the effect did not write
    // The two lengths differ in unit: input in frames, output in bytes. With 512 frames on both
    // sides the record carries 512 and 2048.
    VariableIoRecord io{
        in.pointers.data(), out.pointers.data(),
        frameCount(inputs), outputs.empty() ? 0 : static_cast<int32_t>(outputs.front().size() * sizeof(float)),
        &counts[0],         &counts[1]};
    intptr_t answer = dispatch(EffectOpcode::ProcessVariableIo, 0, 0, &io);
    for (const auto& buffer : in.buffers)
        check(buffer);
    for (const auto& buffer : out.buffers)
        check(buffer);
    check(done);
    out.copyBack(outputs);
    // Only the output count is passed on; it is still -12345 if the effect never wrote it.
    if (outputFramesDone)
        *outputFramesDone = counts[1];
    return answer;
}

void HostedEffect::process(const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                           bool accumulate) {
    // The output buffers start with the caller's samples, which an entry that adds to its outputs
    // needs.
    GuardedChannels in(inputs), out(outputs);
    ProcessFn entry = accumulate ? record_->processAccumulate : record_->processOverwrite;
    // Called straight through the record, not the dispatcher, so there is no answer to return. The
    // frame count comes from the inputs alone: outputs must hold at least as many frames, and with
    // no input channels the count is 0.
    entry(record_, in.pointers.data(), out.pointers.data(), frameCount(inputs));
    for (const auto& buffer : in.buffers)
        check(buffer);
    for (const auto& buffer : out.buffers)
        check(buffer);
    out.copyBack(outputs);
}

}  // namespace effecthost
