// One end-to-end run: a programme encoded by the library, decoded by ffmpeg and dcadec, and the checks on it.
#include "E2eRun.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>
#include <string>

#include "Decoders.h"

namespace e2e {

namespace {

constexpr size_t kGuard = 2048;  // samples left out at the edges of every segment

int Primaries(int amode) {
    return amode == 0 ? 1 : amode == 9 ? 5 : 2;
}

bool FourteenBit(int rate) {
    return rate == 44100 || rate == 88200;
}

bool HighRate(const StreamSpec& spec) {
    return spec.sampleRate > 48000;
}

// Decoder channel of each of our rows (C, L, R, SL, SR, LFE for 5.1; L, R for stereo).
std::vector<int> DecoderChannels(int amode, int lfe) {
    if (amode == 9)
        return lfe ? std::vector<int>{2, 0, 1, 4, 5, 3} : std::vector<int>{2, 0, 1, 3, 4};
    if (amode == 0)
        return {0};
    return {0, 1};
}

std::string ExpectedLayout(int amode, int lfe) {
    if (amode == 9)
        return lfe ? "5.1(side)" : "5.0(side)";
    return amode == 0 ? "mono" : "stereo";
}

// The rate that the header's RATE code names.
int64_t NominalRate(int32_t bitRate) {
    return bitRate == 754500 ? 768000 : bitRate == 1234800 ? 1411200 : bitRate == 1509750 ? 1536000 : bitRate;
}

// Every frame starts with the sync word in the stream's word form and byte order.
void ExpectSyncWords(const EncodedStream& s, const StreamSpec& spec) {
    std::array<uint8_t, 4> sync = FourteenBit(spec.sampleRate) ? std::array<uint8_t, 4>{0x1F, 0xFF, 0xE8, 0x00}
                                                               : std::array<uint8_t, 4>{0x7F, 0xFE, 0x80, 0x01};
    if (spec.byteOrder == 'i') {
        std::swap(sync[0], sync[1]);
        std::swap(sync[2], sync[3]);
    }
    ASSERT_EQ(s.bytes.size(), size_t(s.frames) * s.frameBytes);
    for (int32_t f = 0; f < s.frames; ++f)
        ASSERT_TRUE(std::equal(sync.begin(), sync.end(), s.bytes.begin() + size_t(f) * s.frameBytes)) << "frame " << f;
}

// Every line of an ffmpeg log above 48 kHz says only that the (empty by design) extension region
// holds no X96 stream.
bool OnlyEmptyExtensionWarnings(const std::string& log) {
    return enctest::WithoutX96Notes(log).empty();
}

}  // namespace

StreamRun RunStream(const Config& c, const TempDir& dir) {
    const StreamSpec& spec = c.spec;
    StreamRun run;
    run.rows = Primaries(spec.amode) + (spec.lfe ? 1 : 0);
    run.lfeRow = spec.lfe ? run.rows - 1 : -1;
    run.chan = DecoderChannels(spec.amode, spec.lfe);
    run.prog = MakeProgramme(spec.sampleRate, run.rows, run.lfeRow, c.seconds);
    run.enc = Encode(spec, run.prog.rows);
    ExpectSyncWords(run.enc, spec);
    const std::string file = dir.File(std::string(spec.name) + ".dts");
    WriteFile(file, run.enc.bytes);
    run.ff = DecodeWithFfmpeg(file, dir.File(""));
    run.dc = DecodeWithDcadec(file, dir.File(""), run.rows);
    run.ref = run.prog.rows;
    run.refSpans = run.prog.spans;
    if (HighRate(spec)) {
        for (auto& row : run.ref)
            row = HalveRate(row);
        for (auto& span : run.refSpans)
            span.begin /= 2, span.end /= 2;
    }
    if (int(run.ff.pcm.size()) == run.rows)
        run.sourceLag = BestLag(run.ref[0], run.ff.pcm[run.chan[0]], 0, 2048);
    return run;
}

void ExpectDecodersAccept(const StreamRun& run, const StreamSpec& spec) {
    const Decoded& ff = run.ff;
    const Decoded& dc = run.dc;
    if (!ff.log.empty() || !dc.log.empty())
        std::cout << "[" << spec.name << "] ffmpeg said:\n"
                  << ff.log << "[" << spec.name << "] dcadec said:\n"
                  << dc.log;
    if (HighRate(spec)) {
        EXPECT_TRUE(OnlyEmptyExtensionWarnings(ff.log)) << ff.log;
    } else {
        EXPECT_EQ(ff.log, "");
    }
    EXPECT_EQ(dc.log, "");
    // dcadec steps over the zero padding byte by byte; near the end of the pipe it stops short by a
    // varying amount (more under load), so only the bulk of the padding must have been stepped over.
    const int64_t padding = PaddingBytes(run.enc, spec);
    EXPECT_LE(dc.skips, padding);
    EXPECT_GE(dc.skips, padding - 1024);
    EXPECT_EQ(ff.frames, run.enc.frames);
    EXPECT_EQ(dc.frames, run.enc.frames);
    const int coreRate = HighRate(spec) ? spec.sampleRate / 2 : spec.sampleRate;
    EXPECT_EQ(ff.sampleRate, coreRate);
    EXPECT_EQ(dc.sampleRate, coreRate);
    EXPECT_EQ(ff.layout, ExpectedLayout(spec.amode, spec.lfe));
    EXPECT_EQ(ff.channels, run.rows);
    EXPECT_EQ(dc.channels, run.rows);
    EXPECT_EQ(ff.bitRate, NominalRate(spec.bitRate));
    if (spec.bitStreamMode == 0 && !HighRate(spec)) {
        EXPECT_EQ(run.enc.frameBytes, 4 * run.enc.frameSize) << "mode 0 pads to the stereo PCM frame";
    }
}

void ExpectMonitorMatchesFfmpeg(const StreamRun& run, const StreamSpec& spec) {
    ASSERT_EQ(int(run.ff.pcm.size()), run.rows);
    if (HighRate(spec)) {
        for (int r = 0; r < run.rows; ++r)
            EXPECT_EQ(Peak(run.enc.monitor[r], 0, run.enc.monitor[r].size()), 0.0) << r;
        return;
    }
    const int lag = BestLag(run.enc.monitor[0], run.ff.pcm[run.chan[0]], -1024, 1024);
    EXPECT_EQ(lag, 0) << "the monitor is aligned with the decoded stream";
    for (int r = 0; r < run.rows; ++r) {
        // The LFE preview comes from the encoder's own interpolation filter, not the decoder's.
        const bool lfe = r == run.lfeRow;
        const int rowLag = lfe ? BestLag(run.enc.monitor[r], run.ff.pcm[run.chan[r]], -64, 64) : lag;
        std::cout << "[" << spec.name << "] row " << r << " monitor vs ffmpeg (lag " << rowLag << "):";
        for (const SegmentSpan& span : run.prog.spans) {
            if (span.kind == Segment::Silence)
                continue;
            const double snr =
                SnrDb(run.enc.monitor[r], run.ff.pcm[run.chan[r]], rowLag, span.begin + kGuard, span.end - kGuard);
            std::cout << " " << Name(span.kind) << " " << snr;
            EXPECT_GE(snr, lfe ? 15.0 : 60.0) << "monitor vs ffmpeg, row " << r << ", " << Name(span.kind);
        }
        std::cout << " dB\n";
    }
}

void ExpectSilenceStaysSilent(const StreamRun& run) {
    ASSERT_EQ(int(run.ff.pcm.size()), run.rows);
    const SegmentSpan& first = run.refSpans.front();
    ASSERT_EQ(first.kind, Segment::Silence);
    for (int r = 0; r < run.rows; ++r)
        EXPECT_LE(Peak(run.ff.pcm[run.chan[r]], 0, first.end - kGuard), 1.0) << "row " << r;
}

void ExpectDcadecMatchesFfmpeg(const StreamRun& run, const StreamSpec& spec) {
    ASSERT_EQ(int(run.ff.pcm.size()), run.rows);
    ASSERT_EQ(int(run.dc.pcm.size()), run.rows);
    for (int r = 0; r < run.rows; ++r) {
        if (r == run.lfeRow)
            continue;
        const std::vector<float>& a = run.ff.pcm[run.chan[r]];
        const std::vector<float>& b = run.dc.pcm[run.chan[r]];
        const size_t n = std::min(a.size(), b.size());
        // dcadec's mono output carries a constant offset (its float conversion bias), and its level
        // differs slightly: both are matched before the comparison.
        double offset = 0.0;
        for (size_t i = 0; i < n; ++i)
            offset += double(b[i]) - a[i];
        offset = n ? offset / double(n) : 0.0;
        double ab = 0.0, bb = 0.0;
        for (size_t i = 0; i < n; ++i) {
            ab += double(a[i]) * (b[i] - offset);
            bb += (b[i] - offset) * (b[i] - offset);
        }
        const double gain = bb > 0.0 ? ab / bb : 1.0;
        std::vector<float> matched(n);
        for (size_t i = 0; i < n; ++i)
            matched[i] = float((b[i] - offset) * gain);
        std::cout << "[" << spec.name << "] row " << r << " dcadec vs ffmpeg (offset " << offset << ", gain " << gain
                  << "):";
        for (const SegmentSpan& span : run.refSpans) {
            if (span.kind == Segment::Silence)
                continue;
            const double snr = SnrDb(a, matched, 0, span.begin + kGuard, span.end - kGuard);
            std::cout << " " << Name(span.kind) << " " << snr;
            // libdca strays from ffmpeg and from our monitor on a few near-full-scale frames (44.1 kHz 5.1).
            EXPECT_GE(snr, span.kind == Segment::NearFullScale ? 25.0 : 40.0)
                << "dcadec vs ffmpeg, row " << r << ", " << Name(span.kind);
        }
        std::cout << " dB\n";
    }
}

double SourceTargetDb(const StreamSpec& spec) {
    return spec.bitRate >= 1234800 ? 40.0 : 25.0;
}

void ExpectSourceQuality(const StreamRun& run, const StreamSpec& spec, Segment kind, double targetDb) {
    ASSERT_EQ(int(run.ff.pcm.size()), run.rows);
    for (int r = 0; r < run.rows; ++r) {
        if (r == run.lfeRow)
            continue;
        for (const SegmentSpan& span : run.refSpans) {
            if (span.kind != kind)
                continue;
            const double snr =
                SnrDb(run.ref[r], run.ff.pcm[run.chan[r]], run.sourceLag, span.begin + kGuard, span.end - kGuard);
            std::cout << "[" << spec.name << "] row " << r << " " << Name(kind) << ": source vs ffmpeg " << snr
                      << " dB\n";
            EXPECT_GE(snr, targetDb) << "source vs ffmpeg, row " << r << ", " << Name(kind);
        }
    }
}

}  // namespace e2e
