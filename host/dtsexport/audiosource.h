// Input audio for an export, delivered as the effect's six inputs C, L, R, SL, SR, LFE.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "DTSEffectContract.h"

namespace EffectInput = DTSEffectContract::Input;
inline constexpr int kEffectInputs = EffectInput::Count;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int rate() const = 0;
    // Frames at rate(), or -1 when not known.
    virtual long long totalFrames() const = 0;
    // Up to n frames of six interleaved channels; 0 at the end, -1 on a read error.
    virtual long read(float* out, long n) = 0;
    // The channels the input has (before the mapping), and whether one of them feeds an input.
    virtual int inputChannels() const = 0;
    virtual bool feeds(int input) const = 0;
    bool hasLfe() const { return feeds(EffectInput::Lfe); }
    virtual std::string error() const { return {}; }
    // Once read has answered 0: what the input promised and did not give, or empty.
    virtual std::string shortfall() const { return {}; }
};

// Opens a file libsndfile reads (WAV of any PCM or float format, WAVE_FORMAT_EXTENSIBLE, RF64,
// AIFF, FLAC); its channels go to the effect's inputs by the file's channel map, else in WAV
// order, one channel or two as mono or the pair whatever their map. A pipe, a device or "-"
// (standard input) is read once, as WAV or AIFF of PCM, float or A/u-law samples: to the end of
// the stream, or to the length its header gives when that is no placeholder.
// Null with error set when the input cannot be read; notes tell where channels went.
std::unique_ptr<AudioSource> openSoundFile(const std::string& path, std::string& error,
                                           std::vector<std::string>& notes);

// The same through libsndfile's virtual I/O: io's functions read the stream (they must outlive the
// source); name stands for it in messages.
std::unique_ptr<AudioSource> openSoundStream(SF_VIRTUAL_IO& io, void* stream, const std::string& name,
                                             std::string& error, std::vector<std::string>& notes);

// A few seconds of 5.1 at 48 kHz: a tone per channel, each at its own frequency.
std::unique_ptr<AudioSource> makeDemoSource();

// A mono source whose one channel goes to L and R instead of C.
std::unique_ptr<AudioSource> inFrontPair(std::unique_ptr<AudioSource> mono);

// The source at another rate (libsamplerate, best quality); null with error when that fails.
std::unique_ptr<AudioSource> resample(std::unique_ptr<AudioSource> source, int rate, std::string& error);
