// Base of the signal processors an effect owns and rebuilds when its configuration changes.
#pragma once

#include <cstdint>

class ParameterModel;

// Version stamp of the audio library the processors belong to.
struct AudioLibraryVersion {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t build;
};

// The library's own version, set once when the library is loaded.
extern const AudioLibraryVersion gAudioLibraryVersion;

// True when all four numbers equal the caller's.
bool audioLibraryVersionEquals(const AudioLibraryVersion& expected);

class EffectProcessor {
public:
    // An output count of 0 means as many outputs as channels.
    EffectProcessor(int32_t channelCount, int32_t sampleRate, int32_t outputCount, int32_t blockSize);
    virtual ~EffectProcessor() = default;
    EffectProcessor(const EffectProcessor&) = delete;
    EffectProcessor& operator=(const EffectProcessor&) = delete;

    virtual void applyParameters(ParameterModel* model) {}
    virtual void parametersTouched(ParameterModel* model) {}
    virtual int32_t getLatency() { return 0; }
    virtual int32_t prepare() { return 0; }
    virtual int32_t release() { return 0; }

    int32_t channelCount() const { return channelCount_; }
    int32_t outputCount() const { return outputCount_; }
    float sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

protected:
    int32_t channelCount_;
    int32_t outputCount_;
    float sampleRate_;
    int32_t blockSize_;
};
