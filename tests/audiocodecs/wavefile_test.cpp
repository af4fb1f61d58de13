// WaveFile: header bytes, sample conversion, header rewriting and failing streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ihostservices.h"
#include "hostref.h"
#include "hoststreams.h"
#include "wavefile.h"

using namespace Corvane;
using modulehost::HostRef;
using modulehost::MemoryStream;

namespace {

// Appends the value least significant byte first, independent of the machine's own byte order:
// 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::vector<uint8>& out, uint32 v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8>(v >> (8 * i)));
    }
}

void put16(std::vector<uint8>& out, uint16 v) {
    out.push_back(static_cast<uint8>(v));
    out.push_back(static_cast<uint8>(v >> 8));
}

void putTag(std::vector<uint8>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8>(tag[i]));
    }
}

// The 44-byte PCM header, built field by field.
std::vector<uint8> handBuiltHeader(uint16 channels, uint32 rate, uint32 dataSize) {
    // Every size here is worked out without WaveFile, so an error in its header arithmetic cannot
    // cancel itself out in the comparison.
    std::vector<uint8> h;
    putTag(h, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36 bytes of header plus
    // the data.
    put32(h, dataSize + 36);
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, channels);
    put32(h, rate);
    // Two bytes per sample: stereo at 48000 gives 192000 bytes per second and, in the next field,
    // a block of 4 bytes.
    put32(h, rate * channels * 2);
    put16(h, static_cast<uint16>(channels * 2));
    put16(h, 16);
    putTag(h, "data");
    put32(h, dataSize);
    return h;
}

// Sets the two free fields and then has updateWaveFormat bring the dependent ones into line, so it
// must run before the header or samples are written.
void setFormat(WaveFile& file, int16 channels, int32 rate) {
    file.format().channels = channels;
    file.format().sampleRate = rate;
    updateWaveFormat(file.format());
}

}  // namespace

TEST(WaveFile, StereoAndMonoHeadersMatchHandBuiltBytes) {
    struct Case {
        int16 channels;
        int32 rate;
    };
    for (const Case c : {Case{2, 48000}, Case{2, 44100}, Case{1, 48000}}) {
        auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
        WaveFile file(stream.get());
        setFormat(file, c.channels, c.rate);
        ASSERT_TRUE(file.writeHeader());
        // No frames have been written yet, so the expected data size is 0 and the RIFF size is 36.
        EXPECT_EQ(stream->bytes(), handBuiltHeader(static_cast<uint16>(c.channels), static_cast<uint32>(c.rate), 0))
            << c.channels << " channels at " << c.rate;
    }
}

TEST(WaveFile, DefaultsAreStereo44100With16Bits) {
    WaveFormatRecord format;
    initWaveFormat(format);
    EXPECT_EQ(format.formatTag, 1);
    // 44100 frames of 2 channels with 2 bytes each: 44100 * 4 = 176400.
    EXPECT_EQ(format.bytesPerSecond, 176400);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.channelMask, 3);
    const uint8 pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    EXPECT_EQ(std::memcmp(format.subFormat.data(), pcm, 16), 0);
    // Changing the channel count alone leaves the tag and the mask stale; the update switches to
    // the extensible tag and sets one mask bit per channel, six bits being 0x3F.
    format.channels = 6;
    updateWaveFormat(format);
    EXPECT_EQ(format.formatTag, static_cast<int16>(0xFFFE));
    EXPECT_EQ(format.channelMask, 0x3F);
}

TEST(WaveFile, FloatTo16BitConversionClipsAndRoundsToEven) {
    // The scale is 32767, so 0.5 gives 16383.5, which rounds to the even 16384. Only values below
    // -1.0 reach -32768, and NaN becomes 0.
    const float in[] = {1.5f, 1.0f, -1.0f, -1.5f, 0.5f, 0.0f, -0.5f, std::nanf("")};
    const int16 expected[] = {32767, 32767, -32767, -32768, 16384, 0, -16384, 0};
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    WaveFile file(stream.get());
    setFormat(file, 1, 48000);
    ASSERT_EQ(file.writeSamples16(in, 8), 8);
    ASSERT_EQ(stream->bytes().size(), sizeof expected);
    EXPECT_EQ(std::memcmp(stream->bytes().data(), expected, sizeof expected), 0);
}

TEST(WaveFile, LongWritesGoInRunsAndAreCounted) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    WaveFile file(stream.get());
    setFormat(file, 1, 48000);
    std::vector<float> samples(10000, 0.25f);
    // The return value counts frames, which equals samples only because the file is mono here.
    EXPECT_EQ(file.writeSamples16(samples.data(), 10000), 10000);
    EXPECT_EQ(file.framesWritten(), 10000);
    EXPECT_EQ(stream->writeSizes(), (std::vector<int32>{8192, 8192, 3616}));  // runs of 4096, 4096, 1808
    EXPECT_EQ(stream->bytes().size(), 20000u);
    // Zero and negative counts are answered 0 rather than as an error, while an unsupported sample
    // width gives -1; neither moves the frame counter.
    EXPECT_EQ(file.writeSamples16(samples.data(), 0), 0);
    EXPECT_EQ(file.writeSamples16(samples.data(), -3), 0);
    file.format().bitsPerSample = 24;
    EXPECT_EQ(file.writeSamples16(samples.data(), 10), -1);
    EXPECT_EQ(file.framesWritten(), 10000);
}

TEST(WaveFile, RewriteHeaderRestoresThePosition) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    WaveFile file(stream.get());
    // The format is left at its defaults, stereo at 44100, so 1000 frames take 2000 floats and
    // 4000 bytes.
    ASSERT_TRUE(file.writeHeader());
    std::vector<float> samples(2000, -0.5f);
    ASSERT_EQ(file.writeSamples16(samples.data(), 1000), 1000);
    ASSERT_TRUE(file.rewriteHeader());
    int64 position = 0;
    stream->tell(&position);
    EXPECT_EQ(position, 44 + 4000);
    const std::vector<uint8> header(stream->bytes().begin(), stream->bytes().begin() + 44);
    EXPECT_EQ(header, handBuiltHeader(2, 44100, 4000));
}

TEST(WaveFile, AStreamThatTakesFewerBytesMakesEveryWriteFail) {
    std::vector<float> samples(200, 0.1f);
    // The first three capacities end before or inside the header; the last leaves 100 bytes for
    // samples that need 100 * 4 = 400.
    for (int64 capacity : {0, 10, 43, 44 + 100}) {
        auto stream = HostRef<MemoryStream>::adopt(new MemoryStream(capacity));
        WaveFile file(stream.get());
        const bool header = file.writeHeader();
        EXPECT_EQ(header, capacity >= 44) << capacity;
        if (header) {
            EXPECT_EQ(file.writeSamples16(samples.data(), 100), -1) << capacity;
            // A partly written run does not count: the frame counter stays at 0 although some
            // bytes had room.
            EXPECT_EQ(file.framesWritten(), 0);
        }
    }
    auto full = HostRef<MemoryStream>::adopt(new MemoryStream(44));
    WaveFile file(full.get());
    ASSERT_TRUE(file.writeHeader());
    full->setCapacity(20);  // the disk filled up since: the rewrite cannot be completed
    EXPECT_FALSE(file.rewriteHeader());
    // Even a failed rewrite must put the position back to the end of the header, or later samples
    // would land inside it.
    int64 position = 0;
    full->tell(&position);
    EXPECT_EQ(position, 44);
}

TEST(WaveFile, SizesBeyondTheRiffFieldsAreRefused) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    WaveFile file(stream.get());
    // The data would be 2^32 bytes, one more than a 32-bit size field holds; the header is refused
    // before any byte goes out.
    file.setFramesWritten((int64{1} << 32) / 4);  // 4 GiB of stereo 16-bit data
    EXPECT_FALSE(file.writeHeader());
    EXPECT_TRUE(stream->bytes().empty());
    // The division rounds down to 1073741814 frames, or 4294967256 bytes. With 36 added the RIFF
    // size is 4294967292 and still fits; one more 4-byte frame would pass the limit, so the write
    // below is refused.
    file.setFramesWritten((int64{UINT32_MAX} - 36) / 4);
    EXPECT_TRUE(file.writeHeader());
    std::vector<float> samples(2, 0.0f);
    EXPECT_EQ(file.writeSamples16(samples.data(), 1), -1);
}

TEST(WaveFile, ExtensibleHeaderForMoreThanTwoChannels) {
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    WaveFile file(stream.get());
    setFormat(file, 6, 48000);
    ASSERT_TRUE(file.writeHeader());
    const auto& b = stream->bytes();
    // 12 bytes of RIFF header, 8 + 40 for the format chunk and 8 for the data chunk's tag and size
    // make 68, which puts the data tag at offset 60.
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(b[16], 40);  // format chunk size
    EXPECT_EQ(b[20] | b[21] << 8, 0xFFFE);
    EXPECT_EQ(b[36] | b[37] << 8, 22);  // extension size
    EXPECT_EQ(b[40], 0x3F);             // channel mask
    EXPECT_EQ(std::memcmp(&b[60], "data", 4), 0);
}
