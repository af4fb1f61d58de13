// Tests of the time-domain processor: block layout, rate halving, history, monitor, rear pair, failures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "CDTSEncTimeDProc.h"
#include "StreamConfig.h"

// The counter runs on through the whole process, so tests compare it with a value read beforehand
// and never with a fixed number.
extern int32_t g_nFrameNo;

namespace {

// The order here is rate, amode, lfe, bitRate, whereas FillMode2Record takes the bit rate directly
// after the rate. Keep this in mind when adding setups.
struct StreamSetup {
    int32_t rate;
    int32_t amode;
    int32_t lfe;
    int32_t bitRate;
};

// A record filled the way the effect fills it (channel count to match the layout).
struct Record {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    explicit Record(const StreamSetup& s, int32_t monitor = 1, int32_t dialNorm = 31) {
        enctest::FillMode2Record(cfg, &msg, s.rate, s.bitRate, s.amode, s.lfe);
        // These settings follow FillMode2Record, so they win over whatever it put in the same
        // fields. Tests change further fields before they construct the processor.
        cfg.nProcSIMDSupport = 1;
        cfg.nDialNorm = dialNorm;
        cfg.nMonitor = monitor;
    }
    // The LFE adds one row whatever its value: 5 main channels with nLFE 2 give 6 rows. Extra
    // channels are not counted, so a test that uses one sets its row count by hand.
    int32_t Rows() const { return cfg.nPrmCh + (cfg.nLFE > 0 ? 1 : 0); }
};

const StreamSetup kDvd51{48000, 9, 2, 1509750};
const StreamSetup kDvd96Stereo{96000, 2, 0, 1509750};

// Writes one block into the processor's input rows, so it must run before each DTSEncodeBlock.
// Each row gets its own pitch, 10 percent of freq above the row before: at 500 Hz, row 5 carries
// 750 Hz. Mixed-up rows would therefore show.
void FillTone(CDTSEncTimeDProc& p, const DTSEncConfig& c, int rows, double freq, int block) {
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < c.nBlockSamples; ++i) {
            // Counting time from the start of the stream keeps the sine free of jumps between
            // blocks: sample 0 of block 1 at 48 kHz is at 4096 / 48000 s.
            const double t = double(block * c.nBlockSamples + i) / c.nSampFreq;
            p.GetInBuf()[r * c.nInStride + i] =
                static_cast<float>(1.0e6 * std::sin(2.0 * std::numbers::pi * freq * (1.0 + 0.1 * r) * t));
        }
}

TEST(CDTSEncTimeDProc, BlockLayoutPerSamplingRate) {
    struct Case {
        StreamSetup setup;
        int32_t framesPerBlock, blockSamples, inStride, firDelay;
    };
    // Above 48 kHz the stride is 8448 = 8192 + 256, which leaves room for the 255 history samples
    // in front of each row. Up to 48 kHz, without a phase shift, the rows lie back to back.
    const Case cases[] = {
        {{48000, 9, 2, 1509750}, 8, 4096, 4096, 0},
        {{44100, 2, 0, 1234800}, 4, 4096, 4096, 0},
        {{96000, 2, 0, 1509750}, 8, 8192, 8448, 128},
        {{88200, 2, 0, 1234800}, 4, 8192, 8448, 128},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.setup.rate);
        Record rec(k.setup);
        CDTSEncTimeDProc p(&rec.cfg);
        const DTSEncConfig& c = rec.cfg;
        EXPECT_EQ(c.nFramesPerBlock, k.framesPerBlock);
        EXPECT_EQ(c.nBlockSamples, k.blockSamples);
        EXPECT_EQ(c.nInStride, k.inStride);
        EXPECT_EQ(c.nFIRDelay, k.firDelay);
        const int32_t wordBytes = c.nOutWordBits / 8;
        // Rounds up to whole words: with 2-byte words, 2013 bytes would take 1007 words.
        EXPECT_EQ(c.nFrameWords, (c.nFrameBytes + wordBytes - 1) / wordBytes);
        EXPECT_NE(p.GetInBuf(), nullptr);
        EXPECT_NE(p.GetMonBuf(), nullptr);
        EXPECT_NE(p.GetBitStream(), nullptr);
        // At high rates GetInBuf points behind the first row's 255 history samples, 1020 bytes
        // into the buffer, so the step back is needed to reach the start, which is aligned to 128
        // bytes.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p.GetInBuf() - (k.firDelay ? 255 : 0)) % 128, 0u);
        const int32_t coded = c.nPrmCh + c.nExtraCh;
        for (int32_t ch = 0; ch < coded; ++ch)
            for (int32_t b = 0; b < 32; ++b) {
                // All bands lie in one piece, 132 floats each, channel after channel: band 0 of
                // channel 1 starts 32 * 132 = 4224 floats after band 0 of channel 0.
                EXPECT_EQ(c.pSbIn[ch][b], c.pSbIn[0][0] + (32 * ch + b) * 132);
                EXPECT_EQ(c.pSbRec[ch][b], c.pSbRec[0][0] + (32 * ch + b) * 132);
            }
        if (k.firDelay) {
            // High rates use 64 bands per channel. With two coded channels the last band starts at
            // (64 + 63) * 132 = 16764 floats; only this last pointer is checked.
            EXPECT_EQ(c.pSb96In[coded - 1][63], c.pSb96In[0][0] + (64 * (coded - 1) + 63) * 132);
        }
    }
}

TEST(CDTSEncTimeDProc, NoMonitorBufferWithoutMonitor) {
    Record rec(kDvd51, 0);
    CDTSEncTimeDProc p(&rec.cfg);
    // A missing buffer must also be harmless in the encode call, so the test goes on to encode a
    // block.
    EXPECT_EQ(p.GetMonBuf(), nullptr);
    FillTone(p, rec.cfg, rec.Rows(), 440.0, 0);
    p.DTSEncodeBlock(&rec.cfg);
    EXPECT_EQ(rec.msg.str(), "");
}

TEST(CDTSEncTimeDProc, FramePointersAndRunningFrameNumber) {
    Record rec(kDvd51);
    CDTSEncTimeDProc p(&rec.cfg);
    const DTSEncConfig& c = rec.cfg;
    const int32_t before = g_nFrameNo;
    for (int b = 0; b < 2; ++b) {
        FillTone(p, c, rec.Rows(), 500.0, b);
        p.DTSEncodeBlock(&rec.cfg);
    }
    EXPECT_EQ(g_nFrameNo, before + 2 * c.nFramesPerBlock);
    // After a block the record's pointers still stand at its last frame: with 8 frames of 512
    // samples that is frame 7, starting at sample 3584 of the row.
    const int32_t last = c.nFramesPerBlock - 1;
    EXPECT_EQ(c.pFrameOut, p.GetBitStream() + last * c.nFrameWords);
    for (int32_t r = 0; r < rec.Rows(); ++r) {
        EXPECT_EQ(c.pChIn[r], p.GetInBuf() + r * c.nInStride + last * c.nInFrameSize);
        // Monitor rows are nBlockSamples apart, not nInStride, as they carry no history.
        EXPECT_EQ(c.pChMon[r], p.GetMonBuf() + r * c.nBlockSamples + last * c.nInFrameSize);
    }
    EXPECT_EQ(c.nExtraCh, 0);
}

// Above 48 kHz the rows keep the last 255 input samples in front of the next block.
TEST(CDTSEncTimeDProc, HighRateRowsCarryHistoryAndMonitorStaysSilent) {
    Record rec(kDvd96Stereo);
    CDTSEncTimeDProc p(&rec.cfg);
    const DTSEncConfig& c = rec.cfg;
    std::vector<float> lastBlock;
    for (int b = 0; b < 2; ++b) {
        FillTone(p, c, 2, 700.0, b);
        // Must be copied before the encode call, which overwrites the history in front of each
        // row. The copy starts 255 floats into the buffer, hence the 255 fewer at the end.
        lastBlock.assign(p.GetInBuf(), p.GetInBuf() + 2 * c.nInStride - 255);
        p.DTSEncodeBlock(&rec.cfg);
    }
    for (int r = 0; r < 2; ++r) {
        const float* row = p.GetInBuf() - 255 + r * c.nInStride;
        // The history must equal samples 7937 to 8191 of the block just encoded. The loop ends
        // after the second block, so lastBlock holds that one.
        for (int i = 0; i < 255; ++i)
            ASSERT_EQ(row[i], lastBlock[r * c.nInStride + c.nBlockSamples - 255 + i]) << r << " " << i;
        for (int i = 0; i < c.nBlockSamples; ++i)
            ASSERT_EQ(p.GetMonBuf()[r * c.nBlockSamples + i], 0.0f);
        EXPECT_EQ(c.pChDec[r] - c.pChDec[0], r * 4096) << "4096 rate-halved samples per row";
    }
}

// With the phase shift (ES) the rows hold 2048 delayed samples in front of the block, and frames are
// read that far behind the newest input.
TEST(CDTSEncTimeDProc, PhaseShiftDelaysTheFramesByHalfABlock) {
    Record rec(kDvd51);
    rec.cfg.nES = 1;
    rec.cfg.nPhaseShift = 1;
    // Five main channels, the LFE and one extra channel make seven input rows.
    rec.cfg.nInputCh = 7;
    CDTSEncTimeDProc p(&rec.cfg);
    const DTSEncConfig& c = rec.cfg;
    ASSERT_EQ(c.nExtraCh, 1);
    EXPECT_EQ(c.nInStride, 4096 + 2048);
    const int rows = 7;
    // Whole numbers of this size are exact in a float, so the moved samples can be compared for
    // equality.
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < c.nBlockSamples; ++i)
            p.GetInBuf()[r * c.nInStride + i] = float(1000 * r + i);
    p.DTSEncodeBlock(&rec.cfg);
    for (int r = 0; r < rows; ++r) {
        // The last frame starts 7 * 512 = 3584 samples after the row's start, which is sample 1536
        // of the new block. It ends at sample 2047, with 2048 newer samples still waiting.
        EXPECT_EQ(c.pChIn[r], p.GetInBuf() - 2048 + r * c.nInStride + 7 * 512) << r;
        // The encode call has by now moved the second half of the block to the front, so row[0]
        // holds the block's sample 2048.
        const float* row = p.GetInBuf() - 2048 + r * c.nInStride;
        for (int i = 0; i < 2048; i += 101)
            ASSERT_EQ(row[i], float(1000 * r + 2048 + i)) << r << " " << i;
    }
}

// The 256-tap low-pass keeps a pass-band sine (delayed by 127.5 input samples) and removes one above 0.25.
TEST(CDTSEncTimeDProc, Decimate96kPassesLowAndRejectsHighFrequencies) {
    Record rec(kDvd96Stereo);
    CDTSEncTimeDProc p(&rec.cfg);
    const int n = 1024;
    // Frequencies are in cycles per input sample. Halving the rate puts the new upper limit at
    // 0.25, so 0.05 and 0.2 must pass, while 0.26 and 0.4 would fold back.
    for (double f : {0.05, 0.2, 0.26, 0.4}) {
        // Output k reads inputs 2k to 2k + 255. For the last one, k = 1023, that ends at 2301, the
        // final index of 2 * 1024 + 254 samples.
        std::vector<float> in(2 * n + 254), out(n);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * i));
        p.Decimate96k(in.data(), out.data(), n);
        double err = 0.0, peak = 0.0;
        for (int k = 0; k < n; ++k) {
            // The middle of 256 taps lies between taps 127 and 128, so output k matches the sine
            // at input position 2k + 127.5.
            const double expect = std::sin(2.0 * std::numbers::pi * f * (2 * k + 127.5));
            err = std::max(err, std::fabs(out[k] - expect));
            peak = std::max(peak, std::fabs(double(out[k])));
        }
        if (f < 0.25) {
            EXPECT_LT(err, 1e-3) << f;
        } else {
            EXPECT_LT(peak, 3.2e-6) << f;  // -110 dB
        }
    }
}

TEST(CDTSEncTimeDProc, MonitorGainFollowsCallersDialogueNormalisation) {
    std::vector<float> mon[2];
    const int32_t dialNorms[2] = {31, 21};
    for (int k = 0; k < 2; ++k) {
        Record rec(kDvd51, 1, dialNorms[k]);
        CDTSEncTimeDProc p(&rec.cfg);
        for (int b = 0; b < 2; ++b) {
            FillTone(p, rec.cfg, rec.Rows(), 300.0, b);
            p.DTSEncodeBlock(&rec.cfg);
        }
        // Each block overwrites the monitor buffer, so this is the second block's output. Each
        // setting has its own record and processor and gets the same tones.
        mon[k].assign(p.GetMonBuf(), p.GetMonBuf() + rec.Rows() * rec.cfg.nBlockSamples);
    }
    // Going from 31 to 21 lowers the monitor by 10 dB, a factor of 10^(-10/20), about 0.316.
    const float gain = static_cast<float>(std::pow(10.0, -0.5));
    double energy = 0.0;
    for (size_t i = 0; i < mon[0].size(); ++i) {
        ASSERT_FLOAT_EQ(mon[1][i], mon[0][i] * gain) << i;
        energy += double(mon[0][i]) * mon[0][i];
    }
    // Two silent buffers would pass the comparison above, so there must be some signal.
    EXPECT_GT(energy, 0.0);
}

TEST(CDTSEncTimeDProc, RearPairAttenuatedOnlyFromAmode8) {
    for (int32_t amode : {7, 9}) {
        Record rec({48000, amode, 0, 1509750});
        rec.cfg.nRearAtten = 1;
        CDTSEncTimeDProc p(&rec.cfg);
        const DTSEncConfig& c = rec.cfg;
        FillTone(p, c, rec.Rows(), 400.0, 0);
        // The attenuation is done in place in the input rows, so the original samples have to be
        // saved first.
        const std::vector<float> before(p.GetInBuf(), p.GetInBuf() + rec.Rows() * c.nInStride);
        p.DTSEncodeBlock(&rec.cfg);
        const float factor = amode >= 8 ? 0.70710677f : 1.0f;
        for (int32_t r = 0; r < rec.Rows(); ++r) {
            // The surround indexes are looked at only from amode 8 on; for amode 7 every row must
            // come back unchanged although nRearAtten is set.
            const bool surround = amode >= 8 && (r == c.nSurrIdx[0] || r == c.nSurrIdx[1]);
            const float* row = p.GetInBuf() + r * c.nInStride;
            for (int i = 0; i < c.nBlockSamples; i += 97)
                ASSERT_EQ(row[i], before[r * c.nInStride + i] * (surround ? factor : 1.0f)) << amode << " " << r;
        }
    }
}

TEST(CDTSEncTimeDProc, InvalidSIMDFlagFailsConstructionWithMessages) {
    struct Case {
        StreamSetup setup;
        const char* messages;
    };
    const Case cases[] = {
        {kDvd96Stereo,
         "\t\tCDTSEncTimeDProc::CDTSEncTimeDProc: Invalid nProcSIMDSupport flag! \n"
         "\t\tDTSEncTimeProcess: CDTSEncTimeDProc Constuctor failed !\n"},
    };
    for (const Case& k : cases) {
        Record rec(k.setup);
        // Set after the Record constructor, which would otherwise put the flag back to 1.
        rec.cfg.nProcSIMDSupport = 3;
        try {
            CDTSEncTimeDProc p(&rec.cfg);
            ADD_FAILURE() << "constructed";
        } catch (char* tag) {
            EXPECT_STREQ(tag, "EncoderConfigError");
        }
        EXPECT_EQ(rec.msg.str(), k.messages);
    }
}

// A configuration the subband encoder refuses ends in the processor's own failure line, with nothing leaked.
TEST(CDTSEncTimeDProc, EncoderRefusalEndsWithProcessorFailureLine) {
    Record rec({48000, 9, 1, 1509750});  // LFE interpolation by 128 is refused
    EXPECT_THROW(CDTSEncTimeDProc{&rec.cfg}, char*);
    const std::string m = rec.msg.str();
    const std::string last = "\t\tDTSEncTimeProcess: CDTSEncTimeDProc Constuctor failed !\n";
    // Stops the test if the text is too short, since the unsigned subtraction in the next line
    // would wrap around.
    ASSERT_GE(m.size(), last.size());
    EXPECT_EQ(m.substr(m.size() - last.size()), last);
    // The leak check rests on message text: no memory complaint may appear among the messages.
    EXPECT_EQ(m.find("Not all memory"), std::string::npos);
}

TEST(CDTSEncTimeDProc, SIMDFlagChangedAfterSetUpFailsTheBlock) {
    Record rec(kDvd51);
    CDTSEncTimeDProc p(&rec.cfg);
    // The flag is read from the record again for each block, so a change after construction is
    // noticed. The tag then differs from the constructor's EncoderConfigError.
    rec.cfg.nProcSIMDSupport = 7;
    try {
        p.DTSEncodeBlock(&rec.cfg);
        ADD_FAILURE() << "encoded";
    } catch (char* tag) {
        EXPECT_STREQ(tag, "RunTimeError");
    }
    EXPECT_EQ(rec.msg.str(), "\t\tCDTSEncTimeDProc::DTSEncodeBlock: Invalid nProcSIMDSupport flag! \n");
}

}  // namespace
