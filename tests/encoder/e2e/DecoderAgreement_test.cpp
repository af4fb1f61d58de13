// End to end: streams of the library decoded by ffmpeg and dcadec, checked against the monitor and the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "E2eHarness.h"
#include "E2eSignals.h"

namespace e2e {
namespace {

struct Config {
    StreamSpec spec;
    double seconds;
};

// The configurations that the effect can ask for, spread over both byte orders and bit-stream modes.
const Config kConfigs[] = {
    {{"Dvd51Full", 48000, 9, 2, 1509750, 0, 'i'}, 4.0},
    {{"Dvd51Half", 48000, 9, 2, 754500, 1, 'm'}, 4.0},
    {{"DvdStereo", 48000, 2, 0, 1509750, 1, 'i'}, 3.0},
    {{"DvdMono", 48000, 0, 0, 754500, 0, 'm'}, 3.0},
    {{"CdStereo", 44100, 2, 0, 1234800, 0, 'm'}, 3.0},
    {{"Cd51", 44100, 9, 2, 1234800, 0, 'i'}, 3.0},
    {{"Cd88Stereo", 88200, 2, 0, 1234800, 0, 'i'}, 2.5},
    {{"Dvd96Stereo", 96000, 2, 0, 754500, 1, 'm'}, 2.5},
    {{"Dvd96Surround", 96000, 9, 2, 1509750, 0, 'i'}, 2.5},
};

constexpr size_t kGuard = 2048;  // samples left out at the edges of every segment

int Primaries(int amode) { return amode == 0 ? 1 : amode == 9 ? 5 : 2; }

// Decoder channel of each of our rows (C, L, R, SL, SR, LFE for 5.1; L, R for stereo).
std::vector<int> DecoderChannels(int amode, int lfe)
{
    if (amode == 9)
        return lfe ? std::vector<int>{2, 0, 1, 4, 5, 3} : std::vector<int>{2, 0, 1, 3, 4};
    if (amode == 0)
        return {0};
    return {0, 1};
}

std::string ExpectedLayout(int amode, int lfe)
{
    if (amode == 9)
        return lfe ? "5.1(side)" : "5.0(side)";
    return amode == 0 ? "mono" : "stereo";
}

bool FourteenBit(int rate) { return rate == 44100 || rate == 88200; }

// Every frame starts with the sync word in the stream's word form and byte order.
void ExpectSyncWords(const EncodedStream& s, const StreamSpec& spec)
{
    std::array<uint8_t, 4> sync = FourteenBit(spec.sampleRate) ? std::array<uint8_t, 4>{0x1F, 0xFF, 0xE8, 0x00}
                                                               : std::array<uint8_t, 4>{0x7F, 0xFE, 0x80, 0x01};
    if (spec.byteOrder == 'i') {
        std::swap(sync[0], sync[1]);
        std::swap(sync[2], sync[3]);
    }
    ASSERT_EQ(s.bytes.size(), size_t(s.frames) * s.frameBytes);
    for (int32_t f = 0; f < s.frames; ++f)
        ASSERT_TRUE(std::equal(sync.begin(), sync.end(), s.bytes.begin() + size_t(f) * s.frameBytes))
            << "frame " << f;
}

class DecoderAgreement : public ::testing::TestWithParam<Config> {};

TEST_P(DecoderAgreement, BothDecodersAcceptTheStreamAndAgreeWithMonitorAndSource)
{
    E2E_REQUIRE_TOOL("ffmpeg");
    E2E_REQUIRE_TOOL("ffprobe");
    E2E_REQUIRE_TOOL("dcadec");
    const StreamSpec& spec = GetParam().spec;
    TempDir dir;
    const int rows = Primaries(spec.amode) + (spec.lfe ? 1 : 0);
    const int lfeRow = spec.lfe ? rows - 1 : -1;
    const Programme prog = MakeProgramme(spec.sampleRate, rows, lfeRow, GetParam().seconds);
    const EncodedStream s = Encode(spec, prog.rows);
    ASSERT_EQ(s.rows, rows);
    ExpectSyncWords(s, spec);
    if (spec.bitStreamMode == 0 && spec.sampleRate <= 48000) {
        EXPECT_EQ(s.frameBytes, 4 * s.frameSize) << "mode 0 pads to the stereo PCM frame";
    }
    const std::string file = dir.File(std::string(spec.name) + ".dts");
    WriteFile(file, s.bytes);

    const bool high = spec.sampleRate > 48000;
    const int coreRate = high ? spec.sampleRate / 2 : spec.sampleRate;
    const Decoded ff = DecodeWithFfmpeg(file, dir.File(""));
    const Decoded dc = DecodeWithDcadec(file, dir.File(""));
    if (!ff.log.empty() || !dc.log.empty())
        std::cout << "[" << spec.name << "] ffmpeg said:\n" << ff.log << "[" << spec.name << "] dcadec said:\n"
                  << dc.log;
    if (!high) {
        EXPECT_EQ(ff.log, "");
    }
    EXPECT_EQ(dc.log, "");
    EXPECT_EQ(ff.frames, s.frames);
    EXPECT_EQ(dc.frames, s.frames);
    EXPECT_EQ(ff.sampleRate, coreRate);
    EXPECT_EQ(dc.sampleRate, coreRate);
    EXPECT_EQ(ff.layout, ExpectedLayout(spec.amode, spec.lfe));
    EXPECT_EQ(ff.channels, rows);
    EXPECT_EQ(dc.channels, std::max(rows, 2)) << "dcadec writes mono as two channels";
    EXPECT_NEAR(double(ff.bitRate), double(spec.bitRate), 0.002 * spec.bitRate);
    ASSERT_EQ(int(ff.pcm.size()), rows);
    const std::vector<int> chan = DecoderChannels(spec.amode, spec.lfe);

    // The monitor is the library's own decode of the stream: it must match ffmpeg's closely.
    if (!high) {
        const int lag = BestLag(s.monitor[0], ff.pcm[chan[0]], -1024, 1024);
        for (int r = 0; r < rows; ++r)
            for (const SegmentSpan& span : prog.spans) {
                if (span.kind == Segment::Silence)
                    continue;
                const double snr = SnrDb(s.monitor[r], ff.pcm[chan[r]], lag, span.begin + kGuard, span.end - kGuard);
                EXPECT_GE(snr, r == lfeRow ? 30.0 : 60.0)
                    << "monitor vs ffmpeg, row " << r << ", " << Name(span.kind) << ", lag " << lag;
            }
    } else {
        for (int r = 0; r < rows; ++r) EXPECT_EQ(Peak(s.monitor[r], 0, s.monitor[r].size()), 0.0) << r;
    }

    // Against the source (rate-halved above 48 kHz, as the encoder does).
    Rows ref = prog.rows;
    std::vector<SegmentSpan> spans = prog.spans;
    if (high) {
        for (auto& row : ref) row = HalveRate(row);
        for (auto& span : spans) span.begin /= 2, span.end /= 2;
    }
    const double minSnr = spec.bitRate >= 1234800 ? 40.0 : 25.0;
    const int lag = BestLag(ref[0], ff.pcm[chan[0]], 0, 2048);
    for (int r = 0; r < rows; ++r) {
        if (r == lfeRow)
            continue;
        for (const SegmentSpan& span : spans) {
            if (span.kind == Segment::Silence) {
                EXPECT_LE(Peak(ff.pcm[chan[r]], 0, span.end), 1.0) << "row " << r;
                continue;
            }
            const double snr = SnrDb(ref[r], ff.pcm[chan[r]], lag, span.begin + kGuard, span.end - kGuard);
            std::cout << "[" << spec.name << "] row " << r << " " << Name(span.kind) << ": source vs ffmpeg "
                      << snr << " dB (lag " << lag << ")\n";
            if (span.kind == Segment::MultiTone || span.kind == Segment::Noise) {
                EXPECT_GE(snr, minSnr) << "source vs ffmpeg, row " << r << ", " << Name(span.kind);
            }
        }
    }

    // dcadec decodes the same signal (up to its output level).
    for (int r = 0; r < rows; ++r) {
        if (r == lfeRow || spec.amode == 0)
            continue;
        const std::vector<float>& a = ff.pcm[chan[r]];
        const std::vector<float>& b = dc.pcm[chan[r]];
        const int dl = BestLag(a, b, -1024, 1024);
        double ab = 0.0, bb = 0.0;
        for (size_t i = kGuard; i + kGuard < a.size(); ++i) {
            const long j = long(i) + dl;
            if (j < 0 || j >= long(b.size())) continue;
            ab += double(a[i]) * b[j];
            bb += double(b[j]) * b[j];
        }
        const double gain = bb > 0.0 ? ab / bb : 1.0;
        std::vector<float> scaled(b.size());
        for (size_t i = 0; i < b.size(); ++i) scaled[i] = float(b[i] * gain);
        const double snr = SnrDb(a, scaled, dl, kGuard, a.size() - kGuard);
        EXPECT_GE(snr, 40.0) << "dcadec vs ffmpeg, row " << r << ", gain " << gain << ", lag " << dl;
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, DecoderAgreement, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& p) { return std::string(p.param.spec.name); });

}  // namespace
}  // namespace e2e
