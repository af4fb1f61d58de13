// Stand-in host of the QPX effect interface: loads an effect library, answers its requests, drives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QpxProtocol.h"

namespace effecthost {

// One request an effect sent to the host.
struct HostRequest {
    EffectRecord* record;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// Every request any effect sent to the stand-in host, in order (one host thread, as hosts do).
std::vector<HostRequest>& hostRequestLog();

// Switches of the stand-in host's answers.
struct HostAnswers {
    // Answers "sizeWindow" to QueryHostFeature and accepts ResizeWindow.
    bool sizeWindow = false;
};
HostAnswers& hostAnswers();

// The host's request function: GetHostVersion 2400, GetTimeInfo the instance's time record, the
// "sizeWindow" feature and ResizeWindow as hostAnswers() says, all else 0.
intptr_t standInHostRequest(EffectRecord* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// Bytes handed to an effect, fenced by canary bytes on both sides.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size, uint8_t fill = 0);
    uint8_t* data() { return bytes_.data() + Guard; }
    const uint8_t* data() const { return bytes_.data() + Guard; }
    size_t size() const { return size_; }
    char* text() { return reinterpret_cast<char*>(data()); }
    float* floats() { return reinterpret_cast<float*>(data()); }
    // True while both fences hold their pattern.
    bool intact() const;

private:
    static constexpr size_t Guard = 32;
    static constexpr uint8_t Pattern = 0xA5;
    size_t size_;
    std::vector<uint8_t> bytes_;
};

// A loaded effect library; unloaded when the last holder lets go.
class EffectLibrary {
public:
    // Null with a reason in error when the file cannot be loaded or has neither entry.
    static std::shared_ptr<EffectLibrary> load(const std::string& path, std::string* error = nullptr);
    ~EffectLibrary();
    EffectLibrary(const EffectLibrary&) = delete;
    EffectLibrary& operator=(const EffectLibrary&) = delete;

    EffectEntryFn entry() const { return entry_; }
    const std::string& entryName() const { return entryName_; }

private:
    EffectLibrary(void* handle, EffectEntryFn entryFn, std::string name)
        : handle_(handle), entry_(entryFn), entryName_(std::move(name)) {}
    void* handle_;
    EffectEntryFn entry_;
    std::string entryName_;
};

// One effect instance with typed requests. Every buffer it hands over is guarded; canaryFaults()
// counts the buffers the effect wrote outside of, and the read-only ones (texts, chunks) it wrote into.
class HostedEffect {
public:
    // Calls the library's entry with the stand-in host; null when it answers null.
    static std::unique_ptr<HostedEffect> create(std::shared_ptr<EffectLibrary> library);
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    EffectRecord* record() const { return record_; }
    HostTimeRecord& timeRecord() { return timeRecord_; }
    int32_t canaryFaults() const { return canaryFaults_; }
    bool closed() const { return record_ == nullptr; }

    intptr_t dispatch(EffectOpcode opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    intptr_t open() { return dispatch(EffectOpcode::Open); }
    // Sends Close; the effect deletes itself and the record is gone.
    intptr_t close();

    intptr_t setProgram(intptr_t program) { return dispatch(EffectOpcode::SetProgram, 0, program); }
    intptr_t getProgram() { return dispatch(EffectOpcode::GetProgram); }
    void setProgramName(const std::string& name);
    std::string getProgramName() { return readText(EffectOpcode::GetProgramName, 0, 64); }
    std::string getParameterName(int32_t index) { return readText(EffectOpcode::GetParameterName, index, 64); }
    std::string getParameterLabel(int32_t index) { return readText(EffectOpcode::GetParameterLabel, index, 64); }
    // The display text, in a buffer of exactly the 8 characters and terminator a formatter may use.
    std::string getParameterDisplay(int32_t index) { return readText(EffectOpcode::GetParameterDisplay, index, 9); }
    std::string getVendorString(intptr_t* answer = nullptr);
    bool setParameterFromText(int32_t index, const std::string& text);

    void setParameter(int32_t index, float value) { record_->setParameter(record_, index, value); }
    float getParameter(int32_t index) { return record_->getParameter(record_, index); }

    intptr_t setSampleRate(float rate);
    intptr_t setBlockSize(int32_t frames) { return dispatch(EffectOpcode::SetBlockSize, 0, frames); }
    intptr_t resume() { return dispatch(EffectOpcode::SuspendResume, 0, 1); }
    intptr_t suspend() { return dispatch(EffectOpcode::SuspendResume, 0, 0); }
    intptr_t identify() { return dispatch(EffectOpcode::Identify); }
    intptr_t getKindCode() { return dispatch(EffectOpcode::GetKindCode); }
    intptr_t getInterfaceVersion() { return dispatch(EffectOpcode::GetInterfaceVersion); }
    intptr_t vendorSpecific(int32_t index, intptr_t selector, float opt = 0.0f) {
        return dispatch(EffectOpcode::VendorSpecific, index, selector, nullptr, opt);
    }

    // Editor requests. editorGetRect copies the rectangle the effect points at (zeros when it gives none).
    intptr_t editorGetRect(EditorRect* out);
    intptr_t editorOpen(void* parentWindow) { return dispatch(EffectOpcode::EditorOpen, 0, 0, parentWindow); }
    intptr_t editorIdle() { return dispatch(EffectOpcode::EditorIdle); }
    intptr_t editorClose() { return dispatch(EffectOpcode::EditorClose); }
    intptr_t editorKeyDown(int32_t character, uint8_t virtualKey, uint8_t modifiers) {
        return dispatch(EffectOpcode::EditorKeyDown, character, virtualKey, nullptr, modifiers);
    }
    intptr_t editorKeyUp(int32_t character, uint8_t virtualKey, uint8_t modifiers) {
        return dispatch(EffectOpcode::EditorKeyUp, character, virtualKey, nullptr, modifiers);
    }
    intptr_t editorSetMode(int32_t mode) { return dispatch(EffectOpcode::EditorSetMode, 0, mode); }

    // A copy of the chunk the effect hands out (program or bank form).
    std::vector<uint8_t> getChunk(bool isProgram);
    intptr_t setChunk(const std::vector<uint8_t>& bytes, bool isProgram);

    intptr_t setSpeakerArrangement(int32_t inputChannels, int32_t outputChannels);
    // Sends ProcessVariableIo; output 0's capacity travels in bytes, as hosts give it.
    intptr_t processVariableIo(const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                               int32_t* outputFramesDone);
    void process(const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                 bool accumulate);

private:
    HostedEffect(std::shared_ptr<EffectLibrary> library, EffectRecord* record);
    std::string readText(EffectOpcode opcode, int32_t index, size_t capacity);
    void check(const GuardedBuffer& buffer);

    std::shared_ptr<EffectLibrary> library_;
    EffectRecord* record_;
    HostTimeRecord timeRecord_{};
    int32_t canaryFaults_ = 0;
};

}  // namespace effecthost
