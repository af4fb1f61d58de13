// Tests of the 32-band QMF bank: band placement, reconstruction through analysis and synthesis, errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CAnalSynthQMFCore.h"

namespace {

// One channel's state and 32 subband arrays of 132 floats, as the time-domain processor keeps them.
struct Channel {
    // Zero histories stand for silence before the first sample. The bank object does not hold this
    // state; the caller passes it in, so one Channel must stay with one signal from call to call.
    std::vector<float> anaHist = std::vector<float>(512, 0.0f);
    std::vector<float> synHist = std::vector<float>(512, 0.0f);
    std::vector<float> overlap = std::vector<float>(64, 0.0f);
    std::vector<float> store = std::vector<float>(32 * 132, 0.0f);
    float* bands[32];
    // The pointers lead into this object's own store, so a copied Channel would still write to the
    // original's bands.
    Channel() {
        for (int b = 0; b < 32; ++b)
            bands[b] = store.data() + 132 * b;
    }
};

struct QMFTest : ::testing::Test {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    void SetUp() override {
        cfg.pMsgStream = &msg;
        cfg.nProcSIMDSupport = 1;
    }
};

// The phase starts at 0 and runs on through the whole vector, so tests can cut it into consecutive
// frames without a jump at the seams.
std::vector<float> Sine(double freq, double rate, int n, double amp) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(amp * std::sin(2.0 * std::numbers::pi * freq * i / rate));
    return v;
}

TEST_F(QMFTest, SilenceStaysSilent) {
    CAnalSynthQMFCore qmf(&cfg);
    Channel ch;
    // The output starts at 1.0, so the zeros found later must have been written by Synthesis.
    std::vector<float> in(512, 0.0f), out(512, 1.0f);
    qmf.Analysis(16, in.data(), ch.anaHist.data(), ch.bands);
    // A call with 16 iterations puts its new samples at indexes 4 to 19 of each band; the tests
    // read no others.
    for (int b = 0; b < 32; ++b)
        for (int i = 4; i < 20; ++i)
            ASSERT_EQ(ch.bands[b][i], 0.0f);
    qmf.Synthesis(16, ch.bands, out.data(), ch.synHist.data(), ch.overlap.data());
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

// A sine in the middle of band b shows in band b alone, with the input's RMS value.
TEST_F(QMFTest, SineAtBandCentreLandsInItsBandWithInputRms) {
    for (int band : {0, 1, 7, 16, 30, 31}) {
        CAnalSynthQMFCore qmf(&cfg);
        Channel ch;
        const double amp = 1.0e6;
        // Each band is 24000 / 32 = 750 Hz wide, so the centre of band 7 is 7.5 * 750 = 5625 Hz.
        const std::vector<float> in = Sine((band + 0.5) * 750.0, 48000.0, 512 * 8, amp);
        std::vector<double> energy(32, 0.0);
        for (int frame = 0; frame < 8; ++frame) {
            qmf.Analysis(16, in.data() + 512 * frame, ch.anaHist.data(), ch.bands);
            if (frame < 2)
                continue;  // filter warm-up
            for (int b = 0; b < 32; ++b)
                for (int i = 4; i < 20; ++i)
                    energy[b] += double(ch.bands[b][i]) * ch.bands[b][i];
        }
        // Six of the eight frames are summed, with 16 samples each, so the mean is over 96 values.
        const double rms = std::sqrt(energy[band] / (6 * 16));
        // A sine of amplitude 1e6 has an RMS of about 707107; the tolerance is 10000.
        EXPECT_NEAR(rms, amp / std::sqrt(2.0), amp * 0.01) << "band " << band;
        for (int b = 0; b < 32; ++b)
            if (b != band) {
                // An energy ratio of 1e-6 is 60 dB below the band that holds the sine.
                EXPECT_LT(energy[b], energy[band] * 1e-6) << "band " << band << " leaks into " << b;
            }
    }
}

TEST_F(QMFTest, OneKilohertzAt48kHzIsInSubbandOne) {
    CAnalSynthQMFCore qmf(&cfg);
    Channel ch;
    // Band 1 spans 750 to 1500 Hz. The tone sits only 250 Hz above its lower edge, so the limit
    // below is 30 dB instead of the 60 dB asked at a band centre.
    const std::vector<float> in = Sine(1000.0, 48000.0, 4096, 1.0e5);
    std::vector<double> energy(32, 0.0);
    for (int frame = 0; frame < 8; ++frame) {
        qmf.Analysis(16, in.data() + 512 * frame, ch.anaHist.data(), ch.bands);
        if (frame < 2)
            continue;
        for (int b = 0; b < 32; ++b)
            for (int i = 4; i < 20; ++i)
                energy[b] += double(ch.bands[b][i]) * ch.bands[b][i];
    }
    for (int b = 0; b < 32; ++b)
        if (b != 1) {
            EXPECT_LT(energy[b], energy[1] * 1e-3) << b;  // 1 kHz lies in the transition to band 0
        }
}

// Analysis then synthesis of the unchanged subbands gives the input back, 480 samples later.
TEST_F(QMFTest, AnalysisSynthesisReconstructsWith480SampleDelay) {
    struct Case {
        int perfect;
        int nIter;
    };
    for (const Case c : {Case{0, 16}, Case{0, 32}, Case{1, 16}}) {
        // Set before the bank is constructed, and each case gets a new bank and a new Channel, so
        // no history passes from one case to the next.
        cfg.nQMFPerfect = c.perfect;
        CAnalSynthQMFCore qmf(&cfg);
        Channel ch;
        std::mt19937 rng(11);
        std::normal_distribution<float> noise(0.0f, 1.0e6f);
        // Each iteration takes 32 input samples, one per band: 16 iterations make a frame of 512,
        // 32 make one of 1024.
        const int frameLen = 32 * c.nIter;
        const int frames = 12;
        std::vector<float> in(frameLen * frames), out(frameLen * frames);
        for (float& v : in)
            v = noise(rng);
        for (int f = 0; f < frames; ++f) {
            qmf.Analysis(c.nIter, in.data() + frameLen * f, ch.anaHist.data(), ch.bands);
            qmf.Synthesis(c.nIter, ch.bands, out.data() + frameLen * f, ch.synHist.data(), ch.overlap.data());
        }
        double sig = 0.0, err = 0.0;
        // Output i belongs to input i - 480, so the first 480 outputs have no input to compare
        // with and are skipped.
        for (size_t i = 480; i < in.size(); ++i) {
            sig += double(in[i - 480]) * in[i - 480];
            err += (double(out[i]) - in[i - 480]) * (double(out[i]) - in[i - 480]);
        }
        // At 70 dB the error energy is one ten-millionth of the signal's; at 90 dB it is one
        // thousand-millionth.
        const double snr = 10.0 * std::log10(sig / err);
        EXPECT_GT(snr, c.perfect ? 90.0 : 70.0) << "perfect " << c.perfect << " nIter " << c.nIter;
    }
}

TEST_F(QMFTest, InvalidSIMDFlagFailsWithMessages) {
    cfg.nProcSIMDSupport = 2;
    try {
        CAnalSynthQMFCore qmf(&cfg);
        // Reached only if the constructor did not throw; FAIL then leaves the test at once.
        FAIL() << "constructed";
    } catch (char* tag) {
        EXPECT_STREQ(tag, "EncoderConfigError");
    }
    EXPECT_EQ(msg.str(),
              "\t\tCAnalSynthQMFCore::CAnalSynthQMFCore: Invalid nProcSIMDSupport flag! \n"
              "\t\tDTSEncTimeProcess: CAnalSynthQMFCore Constuctor failed !\n");
    // The check is no plain range test: 2 is refused while 100 is accepted.
    cfg.nProcSIMDSupport = 100;
    EXPECT_NO_THROW(CAnalSynthQMFCore{&cfg});
}

}  // namespace
