// RIFF/WAVE headers and 16-bit PCM samples on a host byte stream.
#pragma once

#include <vector>

#include "corvanetypes.h"

namespace Corvane {
class IHostStream;
}

struct WaveFormatRecord {
    Corvane::int16 formatTag;
    Corvane::int16 channels;
    Corvane::int32 sampleRate;
    Corvane::int32 bytesPerSecond;
    Corvane::int16 blockAlign;
    Corvane::int16 bitsPerSample;
    Corvane::int16 validBits;
    Corvane::int16 reserved;
    Corvane::int32 channelMask;
    Corvane::TUID subFormat;
};

// Defaults: PCM, 2 channels, 44100 Hz, 16 bits; then the derived fields.
void initWaveFormat(WaveFormatRecord& format);
// Recomputes blockAlign, bytesPerSecond, validBits, formatTag and channelMask.
void updateWaveFormat(WaveFormatRecord& format);

class WaveFile {
public:
    // Largest channel count of a sample run.
    static constexpr Corvane::int32 kMaxChannels = 12;
    static constexpr Corvane::int32 kRunFrames = 4096;

    explicit WaveFile(Corvane::IHostStream* stream);  // holds a reference to the stream
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    virtual ~WaveFile();

    WaveFormatRecord& format() { return waveFormat; }
    Corvane::int64 framesWritten() const { return frames; }
    void setFramesWritten(Corvane::int64 count) { frames = count; }

    // At the stream's current position, which becomes the header's position; false when any byte
    // is not taken or the sizes do not fit the RIFF fields.
    bool writeHeader();
    // Writes the header at its position (the start unless written elsewhere) and returns to the
    // position it found; false when any step fails (the position is restored whenever the stream
    // allows it).
    bool rewriteHeader();
    Corvane::int64 headerPosition() const { return headerAt; }
    void setHeaderPosition(Corvane::int64 at) { headerAt = at; }
    // Interleaved float samples as 16-bit PCM; answers frames, 0 for frames <= 0, or -1 when the
    // format is not 16-bit, the stream takes fewer bytes or the file would outgrow the RIFF fields.
    Corvane::int32 writeSamples16(const float* samples, Corvane::int32 frames);

    // The 16-bit value of one float sample.
    static Corvane::int16 toPcm16(float sample);

private:
    Corvane::uint32 headerSize() const;
    bool sizesFit(Corvane::int64 frameCount) const;

    Corvane::IHostStream* stream;
    WaveFormatRecord waveFormat;
    Corvane::int64 frames = 0;
    Corvane::int64 headerAt = 0;
    std::vector<Corvane::int16> run;
};
