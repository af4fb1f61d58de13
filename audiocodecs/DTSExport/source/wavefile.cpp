// WaveFile: headers through a little-endian streamer; samples converted in runs of 4096 frames.
#include "wavefile.h"

#include <cmath>

#include "ibstreamer.h"
#include "ihostservices.h"

using namespace Corvane;

namespace {

constexpr int16 kFormatPcm = 1;
constexpr int16 kFormatExtensible = static_cast<int16>(0xFFFE);
constexpr TUID kPcmSubFormat = makeTUID(0x00000001, 0x00000010, 0x800000AA, 0x00389B71);
constexpr uint32 kPlainFormatSize = 16;
constexpr uint32 kExtensibleFormatSize = 40;

// The array holds four letters and the terminating zero; only the letters are written.
bool writeTag(FStreamer& out, const char (&tag)[5]) {
    return out.writeRaw(tag, 4) == 4;
}

}  // namespace

void initWaveFormat(WaveFormatRecord& format) {
    // The zeros for byte rate and block size are filled by updateWaveFormat: 4 bytes per frame and
    // 176400 bytes per second.
    format = WaveFormatRecord{kFormatPcm, 2, 44100, 0, 0, 16, 16, 0, 3, kPcmSubFormat};
    updateWaveFormat(format);
}

void updateWaveFormat(WaveFormatRecord& format) {
    // Bytes per frame over all channels: 6 channels of 16 bits give 96 / 8 = 12.
    format.blockAlign = static_cast<int16>(format.bitsPerSample * format.channels / 8);
    // The 32-bit field keeps the low bits of the product, as the header stores it.
    format.bytesPerSecond = static_cast<int32>(static_cast<uint32>(int64{format.blockAlign} * format.sampleRate));
    format.validBits = format.bitsPerSample;
    format.formatTag = format.channels <= 2 ? kFormatPcm : kFormatExtensible;
    // One bit per channel from the lowest up, so 6 channels give 0x3F. From 32 on the shift would
    // be undefined, hence -1, which has all bits set.
    format.channelMask = format.channels <= 0  ? 0
                       : format.channels >= 32 ? -1
                                               : static_cast<int32>((1u << format.channels) - 1);
}

WaveFile::WaveFile(IHostStream* hostStream)
    : stream(hostStream), run(static_cast<std::size_t>(kRunFrames) * kMaxChannels) {
    initWaveFormat(waveFormat);
    if (stream != nullptr) {
        stream->addRef();
    }
}

WaveFile::~WaveFile() {
    if (stream != nullptr) {
        stream->release();
    }
}

// "RIFF", size, "WAVE", "fmt ", size, the format chunk, "data", size.
uint32 WaveFile::headerSize() const {
    // The tags and size fields alone take 28 bytes, so the whole header is 44 bytes plain and 68
    // extensible.
    return 28 + (waveFormat.formatTag == kFormatExtensible ? kExtensibleFormatSize : kPlainFormatSize);
}

bool WaveFile::sizesFit(int64 frameCount) const {
    const int64 dataSize = int64{waveFormat.blockAlign} * frameCount;
    // The RIFF size leaves out its own tag and size field, 8 bytes. A plain header thus adds 36 to
    // the data, and the sum must fit 32 unsigned bits.
    return waveFormat.blockAlign > 0 && dataSize + headerSize() - 8 <= int64{UINT32_MAX};
}

bool WaveFile::writeHeader() {
    if (stream == nullptr || !sizesFit(frames)) {
        return false;
    }
    int64 position = -1;
    // A stream that cannot tell its position leaves headerAt as it was.
    if (stream->tell(&position) == kResultOk && position >= 0) {
        headerAt = position;
    }
    // The cast loses nothing, since sizesFit has already bounded the product.
    const auto dataSize = static_cast<uint32>(int64{waveFormat.blockAlign} * frames);
    const bool extensible = waveFormat.formatTag == kFormatExtensible;
    IBStreamer out(stream, kLittleEndian);
    // The chain stops at the first field that is not taken, so a failure can leave a partial
    // header in the stream.
    bool ok = writeTag(out, "RIFF") && out.write(uint32{dataSize + headerSize() - 8}) && writeTag(out, "WAVE") &&
              writeTag(out, "fmt ") && out.write(extensible ? kExtensibleFormatSize : kPlainFormatSize) &&
              out.write(waveFormat.formatTag) && out.write(waveFormat.channels) && out.write(waveFormat.sampleRate) &&
              out.write(waveFormat.bytesPerSecond) && out.write(waveFormat.blockAlign) &&
              out.write(waveFormat.bitsPerSample);
    if (ok && extensible) {
        // 22 counts the extension bytes that follow: 2 valid bits, 4 mask, 16 sub-format. With the
        // 18 bytes before them they make up the 40 announced.
        ok = out.write(int16{22}) && out.write(waveFormat.validBits) && out.write(waveFormat.channelMask) &&
             out.writeRaw(waveFormat.subFormat.data(), 16) == 16;
    }
    return ok && writeTag(out, "data") && out.write(dataSize);
}

bool WaveFile::rewriteHeader() {
    int64 position = -1;
    if (stream == nullptr || stream->tell(&position) != kResultOk || position < 0) {
        return false;
    }
    int64 at = -1;
    // The reached position is compared too, so a seek that lands elsewhere cannot put the header
    // over samples.
    const bool written = stream->seek(headerAt, kSeekSet, &at) == kResultOk && at == headerAt && writeHeader();
    int64 back = -1;
    // Tried even after a failed write, so that later samples still go to the old end.
    const bool restored = stream->seek(position, kSeekSet, &back) == kResultOk && back == position;
    return written && restored;
}

int16 WaveFile::toPcm16(float sample) {
    // Full scale and above clip here, before the cast to 16 bits could overflow. Exactly -1.0
    // passes both tests and scales to -32767; only values below it give -32768.
    if (sample >= 1.0f) {
        return 32767;
    }
    if (sample < -1.0f) {
        return -32768;
    }
    // NaN fails both comparisons above, and converting it to an integer would be undefined.
    if (std::isnan(sample)) {
        return 0;
    }
    const auto scaled = static_cast<float>(static_cast<double>(sample) * 32767.0);
    // 0.5 scales to 16383.5 and becomes 16384, the even neighbour.
    return static_cast<int16>(std::nearbyint(scaled));  // the default rounding: ties to even
}

int32 WaveFile::writeSamples16(const float* samples, int32 frameCount) {
    if (frameCount <= 0) {
        return 0;
    }
    const int32 channels = waveFormat.channels;
    // The channel limit keeps each run inside the buffer sized in the constructor, and the size
    // test refuses the whole call before anything is written.
    if (samples == nullptr || stream == nullptr || channels <= 0 || channels > kMaxChannels ||
        !sizesFit(frames + frameCount)) {
        return -1;
    }
    for (int32 done = 0; done < frameCount;) {
        if (waveFormat.bitsPerSample != 16) {
            return -1;
        }
        // 10000 frames go out as runs of 4096, 4096 and 1808.
        const int32 n = std::min(kRunFrames, frameCount - done);
        const int32 values = n * channels;
        const float* source = samples + static_cast<std::size_t>(done) * channels;
        for (int32 i = 0; i < values; ++i) {
            run[static_cast<std::size_t>(i)] = toPcm16(source[i]);
        }
        const int32 bytes = values * 2;
        int32 taken = 0;
        // Earlier runs of this call may already be in the stream when this fails; the frame count
        // then stays unchanged.
        if (stream->write(run.data(), bytes, &taken) != kResultOk || taken != bytes) {
            return -1;
        }
        done += n;
    }
    // writeHeader takes the data size from this total, so a header written earlier shows the new
    // length only after rewriteHeader.
    frames += frameCount;
    return frameCount;
}
