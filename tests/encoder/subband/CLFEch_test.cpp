// Tests of the LFE channel: filter response, scale index, 8-bit range, delay and preview.
#include "CLFEch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

#include "DTSEncLib.h"

namespace {

struct LfeFixture {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    std::vector<float> mon;

    explicit LfeFixture(int fs = 48000, int monitor = 0, int firDelay = 0)
    {
        cfg.pMsgStream = &msg;
        cfg.nSampFreq = fs;
        cfg.nFrameSize = (fs == 44100 || fs == 88200) ? 1024 : 512;
        cfg.nSubFrames = 1;
        cfg.nSubFrameSize = cfg.nFrameSize;
        cfg.nLFE = 2;
        cfg.nMonitor = monitor;
        cfg.nFIRDelay = firDelay;
        cfg.nPrmCh = 5;
        mon.assign(cfg.nFrameSize, 0.0f);
        cfg.pChMon[5] = mon.data();
    }
};

// Runs `frames` frames of input produced by `gen(n)` (n: running sample index); calls `each`
// after every frame.
template <class Gen, class Each>
void RunFrames(CLFEch& lfe, const DTSEncConfig& cfg, int frames, Gen gen, Each each)
{
    std::vector<float> in(cfg.nFrameSize);
    long n = 0;
    for (int f = 0; f < frames; ++f) {
        for (float& v : in)
            v = static_cast<float>(gen(n++));
        lfe.pLfeIn = in.data();
        lfe.ShiftDelay();
        lfe.EncodeFrame();
        each(f);
    }
}

// The decimated filter output of sample k of this frame, undoing the 8-bit scaling.
double Unscaled(const CLFEch& lfe, int k)
{
    const double sv = std::trunc(std::pow(10.0, (1.1 * lfe.pLfeScale[0] + 2.0) * 0.05) + 0.5);
    return lfe.pLfeOut[k] * sv * 0.035;
}

// Gain in dB of the decimation path at `freq`: a cosine and a sine input give, in steady
// state, outputs whose squares add up to the squared output amplitude at every sample.
double DecimatedGainDb(double freq, double amp)
{
    LfeFixture fc, fs;
    CLFEch c(&fc.cfg), s(&fs.cfg);
    const double w = 2.0 * std::numbers::pi * freq / 48000.0;
    std::vector<double> vc, vs;
    RunFrames(c, fc.cfg, 200, [&](long n) { return amp * std::cos(w * n); },
        [&](int f) { if (f >= 150) for (int k = 0; k < 8; ++k) vc.push_back(Unscaled(c, k)); });
    RunFrames(s, fs.cfg, 200, [&](long n) { return amp * std::sin(w * n); },
        [&](int f) { if (f >= 150) for (int k = 0; k < 8; ++k) vs.push_back(Unscaled(s, k)); });
    double sum = 0.0;
    for (size_t i = 0; i < vc.size(); ++i)
        sum += std::sqrt(vc[i] * vc[i] + vs[i] * vs[i]);
    return 20.0 * std::log10(sum / vc.size() / amp);
}

}  // namespace

TEST(CLFEchTest, DecimationFilterMeetsItsResponsePoints)
{
    EXPECT_NEAR(DecimatedGainDb(0.0, 1.0e6), 0.0, 0.02);
    EXPECT_NEAR(DecimatedGainDb(100.0, 1.0e6), -0.63, 0.05);
    EXPECT_NEAR(DecimatedGainDb(150.0, 1.0e6), -14.5, 0.1);
    EXPECT_NEAR(DecimatedGainDb(375.0, 8388607.0), -90.0, 0.5);
}

TEST(CLFEchTest, FrameGeometryFollowsTheSamplingRate)
{
    struct Case { int fs, firDelay, perSub, delay; };
    for (const Case c : {Case{48000, 0, 8, 0}, Case{44100, 0, 16, 0}, Case{96000, 128, 8, 0},
                         Case{88200, 128, 16, 0}, Case{96000, 1024, 8, 8}}) {
        LfeFixture fx(c.fs, 0, c.firDelay);
        CLFEch lfe(&fx.cfg);
        EXPECT_EQ(lfe.nDecim, 64) << c.fs;
        EXPECT_EQ(lfe.nLfePerSub, c.perSub) << c.fs;
        EXPECT_EQ(lfe.nLfeDelay, c.delay) << c.fs << " " << c.firDelay;
        EXPECT_EQ(lfe.pLfeOut, lfe.pLfeBuf.get() + c.delay);
        EXPECT_EQ(lfe.pLfeScale, lfe.pLfeScaleBuf.get() + c.delay / c.perSub);
        EXPECT_EQ(lfe.fMonState, nullptr);
    }
}

TEST(CLFEchTest, ScaleIndexAndSampleRange)
{
    struct Case { double level; int32_t index; float sample; };
    // Silence; a full-scale 24-bit DC level; levels far beyond full scale stop at the last
    // table entry and the samples at the ends of the 8-bit range.
    for (const Case c : {Case{0.0, 0, 0.0f}, Case{1.0e9, 124, 127.0f}, Case{-1.0e9, 124, -128.0f}}) {
        LfeFixture fx;
        CLFEch lfe(&fx.cfg);
        RunFrames(lfe, fx.cfg, 60, [&](long) { return c.level; }, [](int) {});
        EXPECT_EQ(lfe.pLfeScale[0], c.index) << c.level;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(lfe.pLfeOut[k], c.sample) << c.level;
    }
}

TEST(CLFEchTest, FullScaleSineGetsIndexNear121)
{
    // 93.75 Hz puts exactly one period into the 8 LFE samples of a frame, so every subframe
    // has the sine's RMS (less the filter's 0.45 dB).
    LfeFixture fx;
    CLFEch lfe(&fx.cfg);
    const double w = 2.0 * std::numbers::pi * 93.75 / 48000.0;
    RunFrames(lfe, fx.cfg, 100, [&](long n) { return 8388607.0 * std::sin(w * n); },
        [&](int f) {
            if (f >= 50) {
                EXPECT_EQ(lfe.pLfeScale[0], 121) << "frame " << f;
            }
        });
}

TEST(CLFEchTest, NonFiniteInputNeverLeavesTheRange)
{
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        LfeFixture fx;
        CLFEch lfe(&fx.cfg);
        RunFrames(lfe, fx.cfg, 2, [&](long n) { return n == 3 ? bad : 100.0; }, [](int) {});
        EXPECT_GE(lfe.pLfeScale[0], 0);
        EXPECT_LE(lfe.pLfeScale[0], 124);
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(lfe.pLfeOut[k], -128.0f);
            EXPECT_LE(lfe.pLfeOut[k], 127.0f);
        }
    }
}

TEST(CLFEchTest, ShiftDelaySendsTheSamplesOfTheFrameBefore)
{
    LfeFixture fx(96000, 0, 1024);
    CLFEch lfe(&fx.cfg);
    std::vector<float> last(8);
    int32_t lastIdx = -1;
    RunFrames(lfe, fx.cfg, 3, [](long n) { return 1.0e5 * std::sin(n * 0.001); },
        [&](int f) {
            if (f > 0) {
                for (int k = 0; k < 8; ++k)
                    EXPECT_EQ(lfe.pLfeBuf[k], last[k]) << "frame " << f;
                EXPECT_EQ(lfe.pLfeScaleBuf[0], lastIdx);
            }
            for (int k = 0; k < 8; ++k)
                last[k] = lfe.pLfeOut[k];
            lastIdx = lfe.pLfeScale[0];
        });
}

TEST(CLFEchTest, PreviewRestoresThePassbandLevel)
{
    LfeFixture fx(48000, 1);
    CLFEch lfe(&fx.cfg);
    EXPECT_DOUBLE_EQ(lfe.fMonGainLfe, 64.0 * lfe.fDecGain);
    ASSERT_NE(lfe.fMonState, nullptr);
    const double w = 2.0 * std::numbers::pi * 40.0 / 48000.0;
    double sumIn = 0.0, sumOut = 0.0;
    RunFrames(lfe, fx.cfg, 200, [&](long n) { return 1.0e6 * std::sin(w * n); },
        [&](int f) {
            lfe.Reconstruct();
            if (f < 100)
                return;
            for (int i = 0; i < 512; ++i) {
                sumOut += double(fx.mon[i]) * fx.mon[i];
                const double x = 1.0e6 * std::sin(w * (f * 512 + i));
                sumIn += x * x;
            }
        });
    EXPECT_NEAR(10.0 * std::log10(sumOut / sumIn), 0.0, 0.5);
}

TEST(CLFEchTest, ConstructorFailureReleasesAndRethrows)
{
    LfeFixture fx;
    fx.cfg.nSubFrames = -5;
    EXPECT_THROW(CLFEch lfe(&fx.cfg), std::bad_alloc);
    EXPECT_EQ(fx.msg.str(), "\t\tDTSSubBandEnc: CLFEch constructor failed !\n");
}
