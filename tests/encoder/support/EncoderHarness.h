// Test harness of the subband encoder: one CEncoder driven frame by frame through the bridge, on
// subband arrays that the test fills itself; with test signals, a comparison of a packed frame with
// the encoder's decisions, and a black-box run of ffmpeg on the packed frames.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CCmpCh.h"
#include "CEncoder.h"
#include "CLFEch.h"
#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "DTSSubBandEnc.h"
#include "Decoders.h"
#include "DtsFrameParser.h"
#include "StreamConfig.h"
#include "StreamMatch.h"
#include "TestEnv.h"

namespace halloc {

struct StreamSetup {
    int fs;
    int bitRate;
    int amode;
    int lfe;  // 0 or 2
    int xch = 0;
    int monitor = 0;
    int bitStreamMode = 1;
};

inline constexpr int kSbFloats = 132;  // 4 history slots and up to 128 samples per subband

class EncoderHarness {
public:
    // Creates the encoder (the record's input fields as the front end leaves them); Setup() then
    // allocates the subband arrays and runs the channel set-up.
    explicit EncoderHarness(const StreamSetup& s) {
        enctest::FillMode2Record(cfg, &msg, s.fs, s.bitRate, s.amode, s.lfe);
        cfg.nMonitor = s.monitor;
        cfg.cByteOrder = 'm';
        cfg.nBitStreamMode = s.bitStreamMode;
        cfg.nXCh = s.xch;
        cfg.nInputCh = enctest::InputChannels(s.amode, s.lfe, s.xch);
        cfg.nFIRDelay = s.fs > 48000 ? 128 : 0;
        enc = DTSSubBandEncCreate(&cfg);
    }
    ~EncoderHarness() { DTSSubBandEncDelete(enc); }
    EncoderHarness(const EncoderHarness&) = delete;
    EncoderHarness& operator=(const EncoderHarness&) = delete;

    void Setup() {
        const int nCoded = cfg.nPrmCh + cfg.nXCh;
        sbIn.assign(static_cast<size_t>(nCoded) * 32 * kSbFloats, 0.0f);
        sbRec.assign(sbIn.size(), 0.0f);
        for (int ch = 0; ch < nCoded; ++ch)
            for (int sb = 0; sb < 32; ++sb) {
                cfg.pSbIn[ch][sb] = &sbIn[(32 * ch + sb) * kSbFloats];
                cfg.pSbRec[ch][sb] = &sbRec[(32 * ch + sb) * kSbFloats];
            }
        cfg.nFrameWords = (cfg.nFrameBytes + cfg.nOutWordBits / 8 - 1) / (cfg.nOutWordBits / 8);
        frame.assign(cfg.nFrameWords, 0x5555);  // not zero, so that the zero tail shows
        cfg.pFrameOut = frame.data();
        const int rows = cfg.nPrmCh + 1 + cfg.nXCh;
        lfeRow.assign(cfg.nInFrameSize, 0.0f);
        mon.assign(static_cast<size_t>(rows) * cfg.nInFrameSize, 0.0f);
        for (int r = 0; r < rows; ++r) {
            cfg.pChIn[r] = lfeRow.data();
            cfg.pChDec[r] = lfeRow.data();
            cfg.pChMon[r] = &mon[static_cast<size_t>(r) * cfg.nInFrameSize];
        }
        DTSSubBandEncSetup(enc);
    }

    int Coded() const { return cfg.nPrmCh + cfg.nXCh; }
    int SbSamples() const { return cfg.nFrameSize / 32; }
    float* In(int ch, int sb) { return cfg.pSbIn[ch][sb] + 4; }
    bool Form14() const { return enc->nWordBits == 14; }

    void EncodeFrame() {
        DTSSubBandEncFrame(enc, ++frameNo);
        cfg.nExtraCh = std::max(cfg.nXCh, cfg.nES);  // as the front end does after every frame
        for (int i = 0; i < cfg.nFrameBytes; ++i) {
            const uint32_t w = static_cast<uint32_t>(frame[i / 2]);
            stream.push_back(static_cast<uint8_t>(i % 2 == 0 ? w >> 8 : w));
        }
    }

    dtsparse::Frame Parse() const { return dtsparse::ParseFrame(frame.data(), frame.size(), Form14(), 16); }
    std::string Messages() const { return msg.str(); }

    DTSEncConfig cfg{};
    std::ostringstream msg;
    CEncoder* enc = nullptr;
    std::vector<int32_t> frame;
    std::vector<float> lfeRow;
    std::vector<float> mon;
    std::vector<uint8_t> stream;  // every frame so far: nFrameBytes bytes of 16-bit big-endian words
    int frameNo = 0;

private:
    std::vector<float> sbIn;
    std::vector<float> sbRec;
};

// ---------------------------------------------------------------- test signals

enum class Signal { Sines, Noise, Transients, Silence };

inline const char* Name(Signal s) {
    switch (s) {
    case Signal::Sines: return "sines";
    case Signal::Noise: return "noise";
    case Signal::Transients: return "transients";
    default: return "silence";
    }
}

// One frame of subband samples on the scale of 24-bit PCM (and an LFE row) for every coded channel.
inline void FillFrame(EncoderHarness& h, Signal sig, std::mt19937& rng) {
    const int n = h.SbSamples();
    const int t0 = (h.frameNo) * n;
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (int ch = 0; ch < h.Coded(); ++ch) {
        for (int sb = 0; sb < 32; ++sb) {
            float* x = h.In(ch, sb);
            for (int i = 0; i < n; ++i) {
                const int t = t0 + i;
                float v = 0.0f;
                switch (sig) {
                case Signal::Sines:
                    v = (sb == 1 + ch || sb == 7 + 2 * ch || sb == 15) ? 2.0e6f * std::sin(0.37f * t + ch + 0.1f * sb)
                                                                       : 30.0f * gauss(rng);
                    break;
                case Signal::Noise: v = 4.0e5f * std::pow(0.85f, static_cast<float>(sb)) * gauss(rng); break;
                case Signal::Transients:
                    v = ((h.frameNo % 3 == 1) && i >= n / 2 ? 3.0e6f : 50.0f) * gauss(rng) *
                        std::pow(0.9f, static_cast<float>(sb));
                    break;
                case Signal::Silence: break;
                }
                x[i] = v;
            }
        }
    }
    for (size_t i = 0; i < h.lfeRow.size(); ++i)
        h.lfeRow[i] = sig == Signal::Silence ? 0.0f : 3.0e6f * std::sin(0.004f * (t0 * 32 + i));
}

// ---------------------------------------------------------------- packed frame against the encoder

inline void ExpectFrameMatches(const EncoderHarness& h, const dtsparse::Frame& f) {
    const CEncoder& e = *h.enc;
    const DTSEncConfig& cfg = h.cfg;
    EXPECT_EQ(f.hdr.fsize + 1, e.nFSIZE);
    EXPECT_EQ(f.hdr.amode, cfg.AMODE);
    EXPECT_EQ(f.hdr.lff, cfg.nLFE);
    EXPECT_TRUE(f.upperBitsSignExtended);
    EXPECT_TRUE(f.paddingZero);
    enctest::ExpectStreamMatches(e, f.core, 0);
    if (cfg.nLFE > 0) {
        const int nLfe = 2 * cfg.nLFE * cfg.nSubSubFrames;
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            const dtsparse::Subframe& sf = f.core.subframes[s];
            ASSERT_EQ(static_cast<int>(sf.lfeSamples.size()), nLfe);
            for (int k = 0; k < nLfe; ++k)
                EXPECT_EQ(sf.lfeSamples[k], static_cast<int>(std::floor(e.pLFECh->pLfeBuf[s * nLfe + k] + 0.5f)));
            EXPECT_EQ(sf.lfeScale, e.pLFECh->pLfeScaleBuf[s]);
        }
    }
    EXPECT_EQ(f.hasXch, cfg.nXCh > 0);
    if (f.hasXch)
        enctest::ExpectStreamMatches(e, f.xch, 5);
}

// ---------------------------------------------------------------- the independent decoder

using enctest::ScratchDir;

struct DecodeResult {
    int status = -1;
    std::string errors;   // what ffmpeg reported at level "error"
    size_t pcmBytes = 0;  // decoded 16-bit PCM
};

// Decodes a raw DTS stream with ffmpeg to 16-bit PCM.
inline DecodeResult DecodeWithFfmpeg(const std::vector<uint8_t>& stream) {
    ScratchDir dir;
    DecodeResult r;
    const std::string in = dir.File("stream.dts");
    const std::string out = dir.File("out.pcm");
    const std::string log = dir.File("log.txt");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    r.status = enctest::RunTool("ffmpeg -nostdin -v error -f dts -i " + in + " -f s16le -y " + out, "/dev/null", log);
    r.errors = enctest::ReadText(log);
    std::error_code ec;
    r.pcmBytes = static_cast<size_t>(std::filesystem::file_size(out, ec));
    if (ec)
        r.pcmBytes = 0;
    return r;
}

struct DcadecResult {
    int status = -1;
    int frames = 0;  // frames it reports decoded
    int skips = 0;   // frames it skipped as broken
};

// Decodes a raw DTS stream with libdca's dcadec (its output is discarded).
inline DcadecResult DecodeWithDcadec(const std::vector<uint8_t>& stream) {
    ScratchDir dir;
    DcadecResult r;
    const std::string in = dir.File("stream.dts");
    const std::string log = dir.File("log.txt");
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    // Through a pipe: dcadec rewrites the header of a seekable output.
    r.status = enctest::RunTool("dcadec -r -o wav " + in + " | cat", "/dev/null", log);
    std::istringstream lines(enctest::WithoutProgressReports(enctest::ReadText(log)));
    std::string line;
    while (std::getline(lines, line)) {
        r.skips += line == "skip";
        const size_t at = line.find(" frames decoded");
        if (at != std::string::npos)
            r.frames = std::atoi(line.substr(0, at).c_str());
    }
    return r;
}

}  // namespace halloc
