// A fake effect library on the bare effect interface: records every request and answers as the
// test's control block says, delivering stand-in stream bytes and preview in blocks.
#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>

#include "FakeEffectControl.h"

namespace {

// Acts as an effect plug-in that a test loads as a shared library. The entry function builds a
// FakeEffect and hands out its record, and the host's later calls come back through dispatch,
// setParameter and getParameter. Dispatch logs a request first and then answers from the control
// block; variable I/O goes on to processVariableIo, which gathers input and lets deliverBlock
// write the output. One control block, looked up by name once and cached, serves all instances, so
// the test process must export it before the first call.
FakeEffectControl& control() {
    static auto* found = static_cast<FakeEffectControl*>(dlsym(RTLD_DEFAULT, "gFakeEffectControl"));
    return *found;
}

struct FakeEffect {
    EffectRecord record{};
    int32_t held = 0;
    bool resumed = false;
};

// The cast relies on record being the first member of FakeEffect, so that both share one address.
// A member placed before record would break it.
FakeEffect* effectOf(EffectRecord* record) {
    return reinterpret_cast<FakeEffect*>(record);
}

// The input arrangement arrives as a pointer inside the integer value, the output arrangement in
// ptr. A null one leaves its channel count at -1, which tells it apart from an arrangement of zero
// channels.
void logArrangement(FakeRequest& request, intptr_t value, void* ptr) {
    const auto* in = reinterpret_cast<const SpeakerArrangement*>(value);
    const auto* out = static_cast<const SpeakerArrangement*>(ptr);
    if (in != nullptr) {
        request.inChannels = in->channelCount;
        request.inType = in->arrangementType;
        // The cap keeps the loop inside the entry array, while inChannels still logs the count as
        // the caller claimed it.
        for (int32_t i = 0; i < std::min(in->channelCount, MaxSpeakerEntries); ++i) {
            request.inSpeakers.push_back(in->entries[i].speakerType);
        }
    }
    if (out != nullptr) {
        request.outChannels = out->channelCount;
        request.outSpeaker = out->entries[0].speakerType;
    }
}

// Block k's bytes are (k * 7 + i) & 0xFF; preview channel r holds r / 10.
intptr_t deliverBlock(FakeEffect& effect, VariableIoRecord& io) {
    FakeEffectControl& c = control();
    // A missing output 0 or too little room answers 0 before anything changes, so the held frames
    // and the block number stay as they were.
    if (io.outputs == nullptr || io.outputs[0] == nullptr || io.outputFrames < c.blockBytes) {
        return 0;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(io.outputs[0]);
    for (int32_t i = 0; i < c.blockBytes; ++i) {
        // The cast keeps the low eight bits: block 1 starts 7, 8, 9 and its byte 249 wraps to 0,
        // since 7 + 249 = 256.
        bytes[i] = static_cast<uint8_t>(c.blocks * 7 + i);
    }
    // Reads output pointers 1 to 6, so the caller's array needs seven entries, null where no
    // preview is wanted. A given buffer must hold 4096 floats, whatever blockFrames says.
    for (int32_t r = 1; r <= 6; ++r) {
        if (io.outputs[r] != nullptr) {
            std::fill(io.outputs[r], io.outputs[r] + 4096, static_cast<float>(r) / 10.0f);
        }
    }
    ++c.blocks;
    // Surplus frames are dropped, not carried over: 5000 held against a block of 4096 still leaves
    // 0.
    effect.held = 0;
    if (io.outputFramesDone != nullptr) {
        *io.outputFramesDone = c.claimedBytes >= 0 ? c.claimedBytes : c.blockBytes;
    }
    return 1;
}

// The request is filled in before the throw and the refusal, so the log describes failed calls
// too.
intptr_t processVariableIo(FakeEffect& effect, VariableIoRecord* io, FakeRequest& request) {
    FakeEffectControl& c = control();
    request.frames = io->inputFrames;
    request.capacity = io->outputFrames;
    request.withInputs = io->inputs != nullptr;
    request.outputBase = io->outputs != nullptr ? reinterpret_cast<uint8_t*>(io->outputs[0]) : nullptr;
    // Throws a plain string literal, which a handler for std::exception does not catch.
    if (c.throwOnProcess) {
        throw "EncoderFrameError";
    }
    if (c.refuseProcess) {
        return 0;
    }
    for (int32_t ch = 0; io->inputs != nullptr && ch < 8; ++ch) {
        if (io->inputs[ch] != nullptr) {
            c.received[static_cast<std::size_t>(ch)].insert(c.received[static_cast<std::size_t>(ch)].end(),
                                                            io->inputs[ch], io->inputs[ch] + io->inputFrames);
        }
    }
    effect.held += io->inputFrames;
    // A call with zero frames flushes: it delivers a block even when nothing is held. Otherwise,
    // with blockFrames at 4096, three calls of 1024 answer 1 without output and the fourth
    // delivers.
    if (io->inputFrames == 0 || effect.held >= c.blockFrames) {
        return deliverBlock(effect, *io);
    }
    return 1;
}

intptr_t vendorSpecific(int32_t index, intptr_t value) {
    FakeEffectControl& c = control();
    if (index != QpxCode::VendorCallIndex) {
        return -1;
    }
    if (value == DTSEffectContract::VendorSelector::DTSm) {
        return c.codingMode;
    }
    if (value == DTSEffectContract::VendorSelector::DTSl) {
        return c.lfe;
    }
    if (value == DTSEffectContract::VendorSelector::MonS) {
        return c.monS;
    }
    if (value == DTSEffectContract::Fault::Selector) {
        return reinterpret_cast<intptr_t>(c.namedFault);
    }
    return 0;
}

intptr_t dispatch(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    FakeEffectControl& c = control();
    FakeEffect& effect = *effectOf(record);
    FakeRequest entry;
    entry.opcode = opcode;
    entry.index = index;
    entry.value = value;
    entry.opt = opt;
    // Logged before the switch so that requests that throw are recorded as well. The reference is
    // taken after the push, which may move the log's elements.
    c.log.push_back(entry);
    FakeRequest& request = c.log.back();
    switch (static_cast<EffectOpcode>(opcode)) {
    case EffectOpcode::Close:
        --c.live;
        // Frees the record along with the effect, so the host's pointer is dead once Close
        // returns.
        delete &effect;
        return 1;
    case EffectOpcode::SuspendResume:
        if (value != 0 && c.throwOnResume) {
            throw "EncoderConfigError";
        }
        effect.resumed = value != 0;
        return 0;
    case EffectOpcode::GetChunk:
        *static_cast<void**>(ptr) = c.chunk.empty() ? nullptr : c.chunk.data();
        return static_cast<intptr_t>(c.chunk.size());
    case EffectOpcode::SetChunk:
        c.lastChunk.assign(static_cast<uint8_t*>(ptr), static_cast<uint8_t*>(ptr) + value);
        return 0;
    case EffectOpcode::EditorGetRect:
        if (c.withEditor) {
            *static_cast<EditorRect**>(ptr) = &c.editorRect;
            return 1;
        }
        return 0;
    case EffectOpcode::GetInterfaceVersion: return c.interfaceVersion;
    case EffectOpcode::SetSpeakerArrangement: logArrangement(request, value, ptr); return c.refuseArrangement ? 0 : 1;
    case EffectOpcode::ProcessVariableIo:
        return processVariableIo(effect, static_cast<VariableIoRecord*>(ptr), request);
    case EffectOpcode::VendorSpecific: return vendorSpecific(index, value);
    default: return 0;
    }
}

void setParameter(EffectRecord* /*record*/, int32_t index, float value) {
    control().parameters.emplace_back(index, value);
}

float getParameter(EffectRecord* /*record*/, int32_t /*index*/) {
    return 0.0f;
}

}  // namespace

// The entry has another C++ name and the symbol "main".
extern "C" __attribute__((visibility("default"))) EffectRecord* fakeEffectMain(HostRequestFn host) __asm__("main");

EffectRecord* fakeEffectMain(HostRequestFn host) {
    FakeEffectControl& c = control();
    // With nullEntry set, the host is not called at all; otherwise a host that answers version 0
    // gets no effect.
    if (c.nullEntry || host(nullptr, static_cast<int32_t>(HostOpcode::GetHostVersion), 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    auto* effect = new FakeEffect();
    effect->record.magic = QpxCode::Magic;
    effect->record.dispatcher = dispatch;
    effect->record.setParameter = setParameter;
    effect->record.getParameter = getParameter;
    effect->record.inputCount = 6;
    effect->record.outputCount = 1;
    effect->record.flags = c.flags | (c.withEditor ? EffectFlags::HasEditor : 0);
    // Close lowers live but not created, so a test can tell instances still open from instances
    // ever made.
    ++c.live;
    ++c.created;
    return &effect->record;
}
