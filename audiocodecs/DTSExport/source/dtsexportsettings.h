// The settings of a DTS export: the effect's state, the host's five controls kept consistent,
// and their stored keys.
#pragma once

#include "audiocodecsettings.h"

class DTSEncoderProcess;

class DTSExportSettings : public AudioCodecSettings {
public:
    enum Tag : Corvane::int32 {
        kNoTag = 0,  // no control changed: the interlocks only settle the values
        kMonitor = 100,
        kAddWaveHeader = 101,
        kUse441SampleRate = 102,
        kSampleRate = 103,
        kAddCptExtension = 104,
    };

    // Takes over the caller's reference to the process; the host context is gHostContext.
    explicit DTSExportSettings(DTSEncoderProcess* process);

    // False when the host did not give an object for every parameter (nothing works without).
    bool hasAllParameters() const;

    Corvane::tresult store(Corvane::IHostAttributes* attributes) override;
    Corvane::tresult load(Corvane::IHostAttributes* attributes) override;
    Corvane::tresult parameterChanged(Corvane::FUnknown* source, Corvane::int32 tag) override;
    Corvane::tresult testCondition(const char* name) override;
    Corvane::tresult createView(const char* name, void* unused, Corvane::IPlugView** out) override;

    Corvane::int32 value(Corvane::int32 tag);

protected:
    ~DTSExportSettings() override;

private:
    void settleStartingValues();
    void applyInterlocks(Corvane::int32 tag);
    void set(Corvane::int32 tag, Corvane::int32 newValue);
    bool isOn(Corvane::int32 tag) { return value(tag) != 0; }
    bool at48k() { return value(kSampleRate) == 1; }
    void loadFlag(Corvane::IHostAttributes* attributes, const char* key, Corvane::int32 tag);

    DTSEncoderProcess* process;
    Corvane::IPlugView* editorView = nullptr;
    bool offer44kHeader = true;
};
