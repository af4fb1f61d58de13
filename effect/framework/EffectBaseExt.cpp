// Second layer of the effect interface: requests 25 to 68 and the host wrappers that convert answers.
#include "EffectBaseExt.h"

#include "HostInput.h"

namespace {

// Adds a second range of requests on top of the base dispatcher and turns host answers into typed
// results. The dispatch method sends numbers outside its range to EffectBase, handles the upper
// part itself and leaves the rest to dispatchHandlers; editor key and mode requests take their own
// path. Handlers that return bool are converted to 1 or 0 for the host. The wrappers go the other
// way through sendHost, and two of them return a field that the host can update by calling back
// during the request.
intptr_t truth(bool value) {
    return value ? 1 : 0;
}

constexpr int32_t FirstExtOpcode = static_cast<int32_t>(EffectOpcode::Op25);
constexpr int32_t LastExtOpcode = static_cast<int32_t>(EffectOpcode::Op68);

}  // namespace

HostTimeRecord* EffectBaseExt::getTimeInfo(intptr_t value) {
    // The host's integer answer is itself the pointer, so an answer of 0, or having no host, gives
    // null and callers must check for it.
    return reinterpret_cast<HostTimeRecord*>(sendHost(HostOpcode::GetTimeInfo, 0, value));
}

bool EffectBaseExt::resizeWindow(int32_t width, int32_t height) {
    // The width travels in index and the height in value.
    return sendHost(HostOpcode::ResizeWindow, width, height) > 0;
}

float EffectBaseExt::requestSampleRate() {
    // The answer is not used. A new rate shows only if the host calls SetSampleRate before this
    // returns; otherwise the previous rate comes back.
    sendHost(HostOpcode::RequestSampleRate);
    return sampleRate_;
}

int32_t EffectBaseExt::requestBlockSize() {
    sendHost(HostOpcode::RequestBlockSize);
    return blockSize_;
}

bool EffectBaseExt::hostRequest26(void* ptr, intptr_t value, int32_t index) {
    // Only the low byte of the index is sent, so 257 arrives as 1 and -1 as 255. hostRequest25
    // sends its index whole.
    return sendHost(HostOpcode::Op26, index & 0xFF, value, ptr) > 0;
}

bool EffectBaseExt::hostRequest25(void* ptr, intptr_t value, int32_t index) {
    return sendHost(HostOpcode::Op25, index, value, ptr) > 0;
}

intptr_t EffectBaseExt::hostRequest35(int32_t index, intptr_t value, void* ptr, float opt) {
    return sendHost(HostOpcode::Op35, index, value, ptr, opt);
}

bool EffectBaseExt::queryHostFeature(const char* text) {
    // The cast is needed only because sendHost takes a plain void pointer; the text is not written
    // here.
    return sendHost(HostOpcode::QueryHostFeature, 0, 0, const_cast<char*>(text)) > 0;
}

bool EffectBaseExt::hostRequest45(void* ptr) {
    // A null pointer gives false without asking the host, and a negative answer counts as true
    // here.
    return ptr && sendHost(HostOpcode::Op45, 0, 0, ptr) != 0;
}

void EffectBaseExt::setBlockSizeAndSampleRate(int32_t frames, float rate) {
    // Both fields are written directly, so overrides of setBlockSize and setSampleRate do not run.
    // A class that reacts to them must override this method too.
    blockSize_ = frames;
    sampleRate_ = rate;
}

intptr_t EffectBaseExt::dispatchEditorKeys(EffectOpcode opcode, int32_t index, intptr_t value, float opt) {
    if (!editor_)
        return 0;
    enterEditor();
    if (opcode == EffectOpcode::EditorSetMode)
        return editor_->setKnobDragMode(HostInput::narrowToInt32(value));
    KeyRecord key{index, static_cast<uint8_t>(value & 0xFF),
                  static_cast<uint8_t>(HostInput::truncateToInt32(opt) & 0xFF)};
    return opcode == EffectOpcode::EditorKeyDown ? editor_->keyDown(&key) : editor_->keyUp(&key);
}

// Requests 25 to 46.
intptr_t EffectBaseExt::dispatchHandlers(EffectOpcode opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    switch (opcode) {
    case EffectOpcode::Op25: return handleOp25(ptr);
    case EffectOpcode::Op26: return truth(handleOp26(index));
    case EffectOpcode::SetParameterFromText: return truth(setParameterFromText(index, static_cast<char*>(ptr)));
    case EffectOpcode::Op28: return handleOp28();
    case EffectOpcode::Op29: return truth(handleOp29(value, index, ptr));
    case EffectOpcode::Op30: return truth(handleOp30(index));
    // The handler returns nothing, so the host gets 1 in any case; Op32 works the same way.
    case EffectOpcode::Op31: handleOp31(index, value != 0); return 1;
    case EffectOpcode::Op32: handleOp32(index, value != 0); return 1;
    case EffectOpcode::Op33: return truth(handleOp33(index, ptr));
    case EffectOpcode::Op34: return truth(handleOp34(index, ptr));
    case EffectOpcode::GetKindCode: return getKindCode();
    case EffectOpcode::Op36: return handleOp36();
    case EffectOpcode::Op37: return handleOp37();
    case EffectOpcode::Op38: return truth(handleOp38(ptr, value, index != 0));
    case EffectOpcode::Op39: return truth(handleOp39(ptr, value));
    case EffectOpcode::Op40: return truth(handleOp40(ptr, value));
    case EffectOpcode::ProcessVariableIo: return truth(processVariableIo(static_cast<VariableIoRecord*>(ptr)));
    case EffectOpcode::SetSpeakerArrangement:
        // Two pointers fit in one request because the input arrangement travels as an integer in
        // value and the output arrangement in ptr.
        return truth(
            setSpeakerArrangement(reinterpret_cast<SpeakerArrangement*>(value), static_cast<SpeakerArrangement*>(ptr)));
    case EffectOpcode::SetBlockSizeAndSampleRate:
        setBlockSizeAndSampleRate(HostInput::narrowToInt32(value), opt);
        return 1;
    case EffectOpcode::Op44: return truth(handleOp44(value != 0));
    case EffectOpcode::Op45: return truth(handleOp45(ptr));
    // This is Op46, the one request in this group without its own case. A new number routed here
    // needs a case above, or it would run handleOp46.
    default: return truth(handleOp46(ptr));
    }
}

intptr_t EffectBaseExt::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // Both bounds belong to this layer; numbers below or above go to the base, which answers 0 to
    // those it doesn't know.
    if (opcode < FirstExtOpcode || opcode > LastExtOpcode)
        return EffectBase::dispatch(opcode, index, value, ptr, opt);
    auto request = static_cast<EffectOpcode>(opcode);
    switch (request) {
    case EffectOpcode::GetVendorString: return truth(getVendorString(static_cast<char*>(ptr)));
    case EffectOpcode::Op48: return truth(handleOp48(ptr));
    case EffectOpcode::Op49: return handleOp49();
    case EffectOpcode::VendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case EffectOpcode::Op51: return handleOp51(static_cast<char*>(ptr));
    case EffectOpcode::Op52: return handleOp52();
    case EffectOpcode::Op53: return handleOp53();
    case EffectOpcode::Op54: return handleOp54();
    case EffectOpcode::Op55: return truth(handleOp55(index, value));
    case EffectOpcode::Op56: return truth(handleOp56(index, ptr));
    // The result is inverted: a handler that returns false answers 1 to the host.
    case EffectOpcode::Op57: return truth(!handleOp57());
    case EffectOpcode::GetInterfaceVersion: return getInterfaceVersion();
    case EffectOpcode::EditorKeyDown:
    case EffectOpcode::EditorKeyUp:
    case EffectOpcode::EditorSetMode: return dispatchEditorKeys(request, index, value, opt);
    case EffectOpcode::Op62: return handleOp62(index, ptr);
    case EffectOpcode::Op63: return handleOp63(index, ptr);
    case EffectOpcode::Op64: return handleOp64(index, ptr);
    case EffectOpcode::Op65: return truth(handleOp65(index));
    case EffectOpcode::Op66: return truth(handleOp66(index, ptr));
    case EffectOpcode::Op67: return truth(handleOp67());
    case EffectOpcode::Op68: return truth(handleOp68());
    default: return dispatchHandlers(request, index, value, ptr, opt);
    }
}
