// Blocks of PCM outside the 24-bit scale (huge, infinite, not a number): frames still go out whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "DTSEncLib.h"
#include "DtsFrameParser.h"
#include "StreamConfig.h"
#include "TestEnv.h"

namespace {

struct Layout {
    const char* name;
    int32_t rate, amode, lfe, bitRate;
};

// The caller owes samples on the 24-bit scale; values far beyond it must still not break a frame
// (no undefined conversion, no index out of range), and the stream goes on afterwards.
TEST(DTSEncEncodeBlockInput, ValuesBeyondTheScaleStillGiveWholeFrames) {
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kValues[] = {3.0e38f, -3.0e38f, kInf, -kInf, kNaN};
    const Layout layouts[] = {{"48 kHz 5.1", 48000, 9, 2, 1509750},
                              {"48 kHz 5.1 half rate (joint coding)", 48000, 9, 2, 754500},
                              {"44.1 kHz 5.1", 44100, 9, 2, 1234800},
                              {"96 kHz stereo", 96000, 2, 0, 754500}};
    enctest::WorkDir dir;
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::ostringstream msg;
        DTSEncConfig cfg{};
        enctest::FillMode2Record(cfg, &msg, l.rate, l.bitRate, l.amode, l.lfe);
        cfg.nMonitor = 1;
        cfg.nBitStreamMode = 1;
        DTSEncInit(&cfg);
        const bool form14 = l.rate == 44100 || l.rate == 88200;
        // Each value filling a block, then scattered through a sine, then a clean sine again.
        for (int pass = 0; pass < 3; ++pass) {
            for (float v : kValues) {
                for (int r = 0; r < cfg.nInputCh; ++r)
                    for (int i = 0; i < cfg.nBlockSamples; ++i) {
                        const float sine = 4.0e6f * std::sin(0.05f * float(i + r));
                        float& x = cfg.pInBuf[r * cfg.nInStride + i];
                        x = pass == 0 ? v : pass == 1 ? (i % 97 == 0 ? v : sine) : sine;
                    }
                try {
                    DTSEncEncodeBlock(&cfg);
                } catch (char* tag) {
                    ADD_FAILURE() << "tag " << tag << " for " << v << " in pass " << pass << ": " << msg.str();
                }
                for (int f = 0; f < cfg.nFramesPerBlock; ++f) {
                    try {
                        const dtsparse::Frame parsed =
                            dtsparse::ParseFrame(cfg.pBitStream + f * cfg.nFrameWords, cfg.nFrameWords, form14, 16);
                        EXPECT_LE(parsed.core.endBit, (parsed.hdr.fsize + 1) * 8);
                        EXPECT_TRUE(parsed.paddingZero);
                    } catch (const dtsparse::DtsParseError& e) {
                        ADD_FAILURE() << e.what() << " for " << v << " in pass " << pass << ", frame " << f;
                    }
                }
            }
        }
        // After clean blocks the filter histories hold no trace of the bad values.
        for (int r = 0; r < cfg.nInputCh; ++r)
            for (int i = 0; i < cfg.nBlockSamples; ++i)
                ASSERT_TRUE(std::isfinite(cfg.pMonBuf[r * cfg.nBlockSamples + i])) << "row " << r << ", sample " << i;
        DTSEncClose(&cfg);
        EXPECT_EQ(msg.str().find("Bits allocated - used"), std::string::npos) << msg.str();
    }
}

}  // namespace
