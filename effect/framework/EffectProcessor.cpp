// Base of the signal processors an effect owns, and the audio library's version stamp.
#include "EffectProcessor.h"

const AudioLibraryVersion gAudioLibraryVersion{2003, 1, 14, 0};

bool audioLibraryVersionEquals(const AudioLibraryVersion& expected) {
    return expected.year == gAudioLibraryVersion.year && expected.month == gAudioLibraryVersion.month &&
           expected.day == gAudioLibraryVersion.day && expected.build == gAudioLibraryVersion.build;
}

EffectProcessor::EffectProcessor(int32_t channelCount, int32_t sampleRate, int32_t outputCount, int32_t blockSize)
    : channelCount_(channelCount), outputCount_(outputCount == 0 ? channelCount : outputCount),
      sampleRate_(static_cast<float>(sampleRate)), blockSize_(blockSize) {}
