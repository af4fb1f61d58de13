// First layer of the effect interface: the record, requests 0 to 24, host wrappers and formatters.
#pragma once

#include "EditorBase.h"
#include "EditorThread.h"
#include "FaultNote.h"
#include "QpxProtocol.h"

class EffectBase {
public:
    EffectBase(HostRequestFn host, int32_t programCount, int32_t parameterCount);
    virtual ~EffectBase();
    // A copy would carry a record whose owner is still the first object, and both objects would
    // delete the same editor.
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    // The pointer leads into this object and is valid only as long as the effect lives.
    EffectRecord* getRecord() { return &record_; }
    // Makes the editor the effect's own (deleted with the effect) and flags the record.
    void setEditor(EditorBase* editor);

    // The entry functions pass the index on unchecked, so an override has to check its range
    // itself.
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }
    virtual void automateParameter(int32_t index, float value);
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processOverwrite(float** inputs, float** outputs, int32_t frames) {}
    // An override should hand requests it doesn't know to the base method, as EffectBaseExt does.
    virtual intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual int32_t getProgram() { return currentProgram_; }
    // The program is stored without a range check; dispatch makes that check, so direct callers
    // must do it themselves.
    virtual void setProgram(int32_t program) { currentProgram_ = program; }
    virtual void setProgramName(char* text);
    virtual void getProgramName(char* buffer);
    virtual void getParameterLabel(int32_t index, char* buffer);
    virtual void getParameterDisplay(int32_t index, char* buffer);
    virtual void getParameterName(int32_t index, char* buffer);
    virtual float getLevel() { return 0.0f; }
    virtual int32_t getChunk(void** data, bool isProgram) { return 0; }
    virtual int32_t setChunk(void* data, int32_t size, bool isProgram) { return 0; }
    // An override that computes rate-dependent values must still store the rate, because the Hz
    // and ms formatters read sampleRate_.
    virtual void setSampleRate(float rate) { sampleRate_ = rate; }
    virtual void setBlockSize(int32_t frames) { blockSize_ = frames; }
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setUniqueId(int32_t code) { record_.uniqueId = code; }
    virtual void setInputCount(int32_t count) { record_.inputCount = count; }
    virtual void setOutputCount(int32_t count) { record_.outputCount = count; }
    virtual void setHostBit04(bool on) { setFlag(EffectFlags::HostBit04, on); }
    virtual void setHostBit02(bool on) { setFlag(EffectFlags::HostBit02, on); }
    virtual void setFrameworkBit08(bool on) { setFlag(EffectFlags::FrameworkBit08, on); }
    virtual void setFrameworkBit10(bool on) { setFlag(EffectFlags::FrameworkBit10, on); }
    virtual void setChunkState(bool on) { setFlag(EffectFlags::ChunkState, on); }
    virtual void setReservedB(int32_t value) { record_.reservedB = value; }
    virtual void setReservedC(int32_t value) { record_.reservedC = value; }
    virtual void setLatency(int32_t samples) { record_.latency = samples; }
    virtual float getSampleRate() { return sampleRate_; }
    virtual int32_t getBlockSize() { return blockSize_; }

    virtual int32_t getHostVersion();
    virtual intptr_t hostRequest2() { return sendHost(HostOpcode::Op2); }
    virtual intptr_t hostIdle() { return sendHost(HostOpcode::Idle); }
    virtual bool isInputConnected(int32_t index);
    virtual bool isOutputConnected(int32_t index);

    // Formatters for 8-character displays; each writes at most 9 bytes into text.
    virtual void gainToDbText(float value, char* text);
    virtual void samplesToHzText(float samples, char* text);
    virtual void samplesToMsText(float samples, char* text);
    virtual void floatToText(float value, char* text);
    virtual void intToText(int32_t value, char* text);

    EditorBase* editor() const { return editor_; }
    bool hasHost() const { return hostRequest_ != nullptr; }

    // The C entries catch every fault and note its text for the host to ask about, from any thread.
    // It stays until the next call that can fail (resume, the set-up, processing) succeeds: a poll
    // of parameters or texts meanwhile leaves it.
    static constexpr size_t FaultTextBytes = FaultNote::TextBytes;
    void noteFault(const char* text) noexcept { fault_.note(text); }
    void clearFault() noexcept { fault_.clear(); }
    // The text of the last fault; null when none was noted since the last call that can fail.
    const char* lastFault() const noexcept { return fault_.text(); }

protected:
    // The editor hears of changes on the thread that opened it (see EditorThread).
    void tellEditorParameter(int32_t index, float value);
    void tellEditorSampleRate(float rate);
    // Before an editor request other than the ones the dispatcher here answers.
    void enterEditor() {
        if (editor_)
            editorThread_.enter(*editor_, false);
    }
    intptr_t sendHost(HostOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setFlag(int32_t bit, bool on);

    // This value holds until the host sends a rate, as 1024 does for the block size.
    float sampleRate_ = 44100.0f;
    // Owned by the effect: setEditor replaces it and the destructor deletes it.
    EditorBase* editor_ = nullptr;
    HostRequestFn hostRequest_;
    // dispatch checks programs against this copy, not against the count in the record, so the two
    // must agree.
    int32_t programCount_;
    int32_t parameterCount_;
    int32_t currentProgram_ = 0;
    int32_t blockSize_ = 1024;
    // The record is embedded, so its address stays the same for the life of the effect.
    EffectRecord record_;

private:
    intptr_t dispatchEditor(EffectOpcode opcode, void* ptr);

    FaultNote fault_;
    EditorThread editorThread_;
};
