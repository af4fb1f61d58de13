// First layer of the effect interface: the record with its C entry points, requests 0 to 24, host wrappers.
#include "EffectBase.h"

#include <cstring>
#include <exception>

#include "HostInput.h"

namespace {

// Connects the C record that a host holds to the C++ object behind it. The constructor points the
// record's function pointers at the entry functions here; they find the effect through the owner
// field and call the matching virtual method, or do nothing or answer zero when there is no owner.
// Numbered requests go through dispatch, which unpacks index, value, ptr and opt for one handler,
// while requests to the host leave through sendHost. Close ends the object's life, so the record
// must not be used after it.
EffectBase* ownerOf(EffectRecord* record) {
    return record ? static_cast<EffectBase*>(record->owner) : nullptr;
}

// Runs one call of a C entry: no exception leaves it; a fault is noted and answers fallback. A call
// that can fail clears the last fault when it succeeds.
template <typename Answer, typename Call>
Answer guarded(EffectBase* effect, bool clearsFault, Answer fallback, Call call) noexcept {
    try {
        Answer answer = call();
        if (clearsFault)
            effect->clearFault();
        return answer;
    } catch (const char* text) {
        effect->noteFault(text);
    } catch (const std::exception& error) {
        effect->noteFault(error.what());
    } catch (...) {
        effect->noteFault(nullptr);
    }
    return fallback;
}

template <typename Call>
void guarded(EffectBase* effect, bool clearsFault, Call call) noexcept {
    guarded(effect, clearsFault, 0, [&] {
        call();
        return 0;
    });
}

// Resume, the set-up requests and processing; suspending only closes a stream.
bool canFail(int32_t opcode, intptr_t value) {
    switch (static_cast<EffectOpcode>(opcode)) {
    case EffectOpcode::SuspendResume: return value != 0;
    case EffectOpcode::SetSampleRate:
    case EffectOpcode::SetBlockSize:
    case EffectOpcode::SetSpeakerArrangement:
    case EffectOpcode::SetBlockSizeAndSampleRate:
    case EffectOpcode::ProcessVariableIo: return true;
    default: return false;
    }
}

intptr_t dispatchEntry(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    EffectBase* effect = ownerOf(record);
    if (!effect)
        return 0;
    intptr_t answer = guarded<intptr_t>(effect, canFail(opcode, value), 0,
                                        [&] { return effect->dispatch(opcode, index, value, ptr, opt); });
    if (opcode != static_cast<int32_t>(EffectOpcode::Close))
        return answer;
    delete effect;
    return 1;
}

void processAccumulateEntry(EffectRecord* record, float** inputs, float** outputs, int32_t frames) {
    if (EffectBase* effect = ownerOf(record))
        guarded(effect, true, [&] { effect->process(inputs, outputs, frames); });
}

void processOverwriteEntry(EffectRecord* record, float** inputs, float** outputs, int32_t frames) {
    if (EffectBase* effect = ownerOf(record))
        guarded(effect, true, [&] { effect->processOverwrite(inputs, outputs, frames); });
}

void setParameterEntry(EffectRecord* record, int32_t index, float value) {
    if (EffectBase* effect = ownerOf(record))
        guarded(effect, false, [&] { effect->setParameter(index, value); });
}

float getParameterEntry(EffectRecord* record, int32_t index) {
    EffectBase* effect = ownerOf(record);
    return effect ? guarded(effect, false, 0.0f, [&] { return effect->getParameter(index); }) : 0.0f;
}

}  // namespace

EffectBase::EffectBase(HostRequestFn host, int32_t programCount, int32_t parameterCount)
    : hostRequest_(host), programCount_(programCount), parameterCount_(parameterCount) {
    // Fields not set below start at zero, including flags, into which setFlag later merges single
    // bits.
    std::memset(&record_, 0, sizeof record_);
    record_.magic = QpxCode::Magic;
    record_.dispatcher = dispatchEntry;
    record_.processAccumulate = processAccumulateEntry;
    record_.setParameter = setParameterEntry;
    record_.getParameter = getParameterEntry;
    record_.processOverwrite = processOverwriteEntry;
    record_.programCount = programCount;
    record_.parameterCount = parameterCount;
    record_.inputCount = 1;
    record_.outputCount = 2;
    record_.ratio = 1.0f;
    // ownerOf casts this void pointer straight back to EffectBase*, so exactly that pointer type
    // must be stored here.
    record_.owner = this;
    record_.uniqueId = QpxCode::NoEffect;
    record_.effectVersion = 1;
}

EffectBase::~EffectBase() {
    delete editor_;
}

void EffectBase::setEditor(EditorBase* editor) {
    // Setting the same editor again must not delete it, since the pointer is kept below. Null
    // deletes the present editor and clears the flag.
    if (editor != editor_)
        delete editor_;
    editor_ = editor;
    setFlag(EffectFlags::HasEditor, editor != nullptr);
}

void EffectBase::tellEditorParameter(int32_t index, float value) {
    if (editor_)
        editorThread_.parameterChanged(*editor_, index, value);
}

void EffectBase::tellEditorSampleRate(float rate) {
    if (editor_)
        editorThread_.sampleRateChanged(*editor_, rate);
}

void EffectBase::setFlag(int32_t bit, bool on) {
    // The argument is a mask, not a bit position; the other flags keep their state.
    if (on)
        record_.flags |= bit;
    else
        record_.flags &= ~bit;
}

intptr_t EffectBase::sendHost(HostOpcode opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    // With no host the answer is 0, which callers read in their own way: getHostVersion reports 1
    // and the connection queries report true.
    if (!hostRequest_)
        return 0;
    return hostRequest_(&record_, static_cast<int32_t>(opcode), index, value, ptr, opt);
}

void EffectBase::automateParameter(int32_t index, float value) {
    // The effect takes the value before the host is told, so a getParameter call made during the
    // request meets the updated state.
    setParameter(index, value);
    sendHost(HostOpcode::ParameterChanged, index, 0, nullptr, value);
}

void EffectBase::setProgramName(char* text) {
    if (text)
        text[0] = '\0';
}

void EffectBase::getProgramName(char* buffer) {
    HostInput::copyText(buffer, HostInput::NameLength, "");
}

void EffectBase::getParameterLabel(int32_t, char* buffer) {
    HostInput::copyText(buffer, HostInput::NameLength, "");
}

void EffectBase::getParameterDisplay(int32_t, char* buffer) {
    HostInput::copyText(buffer, HostInput::NameLength, "");
}

void EffectBase::getParameterName(int32_t, char* buffer) {
    HostInput::copyText(buffer, HostInput::NameLength, "");
}

int32_t EffectBase::getHostVersion() {
    intptr_t version = sendHost(HostOpcode::GetHostVersion);
    // An answer of 0, which sendHost also gives when there is no host, is reported as version 1.
    return version == 0 ? 1 : HostInput::narrowToInt32(version);
}

// The host answers 0 for a connected channel.
bool EffectBase::isInputConnected(int32_t index) {
    return sendHost(HostOpcode::QueryConnected, index, 0) == 0;
}

bool EffectBase::isOutputConnected(int32_t index) {
    // The value 1 asks about outputs; isInputConnected sends 0 in the same place.
    return sendHost(HostOpcode::QueryConnected, index, 1) == 0;
}

// An open binds the editor to the calling thread, a close lets it go; every request first gives
// the editor what other threads changed meanwhile.
intptr_t EffectBase::dispatchEditor(EffectOpcode opcode, void* ptr) {
    if (!editor_)
        return 0;
    editorThread_.enter(*editor_, opcode == EffectOpcode::EditorOpen);
    switch (opcode) {
    case EffectOpcode::EditorGetRect: return ptr ? editor_->editorRect(static_cast<EditorRect**>(ptr)) : 0;
    case EffectOpcode::EditorOpen: return editor_->open(ptr);
    case EffectOpcode::EditorClose:
        editor_->close();
        editorThread_.closed();
        return 0;
    default: editor_->idle(); return 0;
    }
}

intptr_t EffectBase::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (static_cast<EffectOpcode>(opcode)) {
    case EffectOpcode::Open: open(); return 0;
    // This calls the hook only. The delete happens in dispatchEntry, so calling dispatch directly
    // leaves the object alive.
    case EffectOpcode::Close: close(); return 1;
    case EffectOpcode::SetProgram:
        // The range is checked on the full-width value, before narrowing could wrap it. With four
        // programs, 0 to 3 pass, while -1 and 4 are ignored.
        if (value >= 0 && value < programCount_)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case EffectOpcode::GetProgram: return getProgram();
    case EffectOpcode::SetProgramName:
        if (text)
            setProgramName(text);
        return 0;
    case EffectOpcode::GetProgramName:
        if (text)
            getProgramName(text);
        return 0;
    case EffectOpcode::GetParameterLabel:
        if (text)
            getParameterLabel(index, text);
        return 0;
    case EffectOpcode::GetParameterDisplay:
        if (text)
            getParameterDisplay(index, text);
        return 0;
    case EffectOpcode::GetParameterName:
        if (text)
            getParameterName(index, text);
        return 0;
    // A level of 1.0 is reported as 32767.
    case EffectOpcode::GetLevel: return HostInput::truncateToInt32(getLevel() * 32767.0f);
    case EffectOpcode::SetSampleRate: setSampleRate(opt); return 0;
    case EffectOpcode::SetBlockSize: setBlockSize(HostInput::narrowToInt32(value)); return 0;
    case EffectOpcode::SuspendResume:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case EffectOpcode::EditorGetRect:
    case EffectOpcode::EditorOpen:
    case EffectOpcode::EditorClose:
    case EffectOpcode::EditorIdle: return dispatchEditor(static_cast<EffectOpcode>(opcode), ptr);
    case EffectOpcode::Identify: return QpxCode::Identify;
    // Here ptr is the address of a pointer for getChunk to fill, whereas SetChunk receives the
    // data itself in ptr. A nonzero index selects the program form in both.
    case EffectOpcode::GetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case EffectOpcode::SetChunk:
        // Negative sizes are turned away before narrowing; a size of 0 still reaches setChunk.
        if (!ptr || value < 0)
            return 0;
        return setChunk(ptr, HostInput::narrowToInt32(value), index != 0);
    default: return 0;
    }
}
