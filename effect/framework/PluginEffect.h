// The plug-in framework between the effect interface and a concrete effect: parameters, programs, chunks.
#pragma once

#include <mutex>

#include "EffectBaseExt.h"
#include "EffectProcessor.h"
#include "ParameterModel.h"
#include "ProgramStore.h"

class PluginEffect : public EffectBaseExt {
public:
    PluginEffect(HostRequestFn host, int32_t inputCount, int32_t outputCount, int32_t uniqueId,
                 int32_t hostParameterCount, int32_t storedParameterCount, int32_t programCount);
    ~PluginEffect() override = default;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void automateParameter(int32_t index, float value) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void processOverwrite(float** inputs, float** outputs, int32_t frames) override;
    void close() override {}
    void setProgram(int32_t program) override;
    void setProgramName(char* text) override;
    void getProgramName(char* buffer) override;
    void getParameterLabel(int32_t index, char* buffer) override;
    void getParameterDisplay(int32_t index, char* buffer) override;
    void getParameterName(int32_t index, char* buffer) override;
    int32_t getChunk(void** data, bool isProgram) override;
    int32_t setChunk(void* data, int32_t size, bool isProgram) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t frames) override;
    void setBlockSizeAndSampleRate(int32_t frames, float rate) override;
    bool setParameterFromText(int32_t index, char* text) override;
    int32_t getKindCode() override { return 1; }
    bool setSpeakerArrangement(SpeakerArrangement* inputs, SpeakerArrangement* outputs) override;
    bool getVendorString(char* buffer) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual void processBlock(float** inputs, float** outputs, int32_t frames, bool accumulate) {}
    virtual void getProgramNameByIndex(char* buffer, int32_t program);
    virtual intptr_t handleSnapshotKey(KeyRecord* key) { return 0; }
    // The concrete effect's set-up (model, editor, programs), called by the library entry; non-zero on success.
    virtual int32_t initialize() = 0;
    virtual void buildPrograms();
    virtual void rebuildProcessor() = 0;
    virtual void storeProgram(int32_t program);
    virtual void loadProgram(int32_t program);
    virtual void loadDefaultBank();
    virtual int32_t highestConnectedInput();
    virtual int32_t highestConnectedOutput();
    virtual bool configurationChanged();
    virtual void swapBytes32(uint8_t* word);
    virtual void swapBytes32Array(uint8_t* buffer, int32_t size);

    ParameterModel* parameterModel() const { return parameterModel_; }
    const ProgramStore& programStore() const { return programs_; }
    bool isReady() const { return ready_; }

protected:
    using ProcessingLock = std::unique_lock<std::recursive_mutex>;
    // Held through each block processed and each change of the processor's state (suspend, resume,
    // rate, block size, arrangement), so that a host that changes the state on another thread
    // while a block is processed waits for the block instead of freeing what it uses.
    ProcessingLock lockProcessing() { return ProcessingLock(processing_); }

    // The built-in default bank as hexadecimal text; empty means none.
    virtual const char* defaultBankText() const { return ""; }

    int32_t hostParameterCount_;
    ProgramStore programs_;
    ParameterModel* parameterModel_ = nullptr;  // made and deleted by the concrete effect
    int32_t previousBlockSize_ = 0;
    float previousSampleRate_ = 0.0f;
    int32_t connectedInputs_;
    int32_t connectedOutputs_;
    bool arrangementChanged_ = false;
    bool ready_ = false;

private:
    std::recursive_mutex processing_;

    bool validParameter(int32_t index) const { return parameterModel_ && parameterModel_->record(index); }
    void processChecked(float** inputs, float** outputs, int32_t frames, bool accumulate);
    float loadableValue(int32_t index, float stored) const;
    int32_t highestConnected(int32_t count, bool outputs);
};

// The audio library version this framework was built against.
inline constexpr AudioLibraryVersion FrameworkAudioLibraryVersion{2003, 1, 14, 0};

// Compares the linked audio library with the expected version; shows a box when they differ.
bool checkAudioLibraryVersion(const AudioLibraryVersion& expected);
