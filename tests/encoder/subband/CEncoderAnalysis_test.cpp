// Tests of the frame analysis passes: sum/difference pairs and their inverse, joint intensity
// and its reconstruction, the transient and prediction limits, and high-frequency VQ.
#include "EncoderHarness.h"

namespace halloc {
namespace {

// Fills subband sb of channel ch with a ramp that tells channel and subband apart.
void FillRamp(EncoderHarness& h, int ch, int sb) {
    // Values are small whole numbers: channel 2, subband 5, sample 3 gives 3053. Halves of their
    // sums and differences are exact in float, so the tests can compare with strict equality
    // instead of a tolerance.
    float* x = h.In(ch, sb);
    for (int i = 0; i < h.SbSamples(); ++i)
        x[i] = 1000.0f * (ch + 1) + 10.0f * sb + i;
}

struct PairCase {
    int amode;
    int sumf, sums;
    // The order inside a pair matters: the first channel receives the half sum and the second the
    // half difference.
    std::vector<std::pair<int, int>> pairs;  // pairs that change
};

class SumDiffTest : public ::testing::TestWithParam<PairCase> {};

// Runs SumDiff on ramps, checks the result against a saved copy, then feeds the coded values to
// UndoSumDiff as if they were a perfect reconstruction. The inverse is therefore judged without
// quantization error.
TEST_P(SumDiffTest, PairsByLayoutAndTheInverseOnTheReconstruction) {
    const PairCase& pc = GetParam();
    EncoderHarness h({48000, 1509750, pc.amode, 0});
    h.Setup();
    CEncoder& e = *h.enc;
    // The flags are overwritten after Setup, so each case decides for itself whether the front and
    // surround pairs are formed. The last case clears both and expects every channel to stay as it
    // was.
    e.SUMF = pc.sumf;
    e.SUMS = pc.sums;
    const int n = h.SbSamples();
    std::vector<std::vector<float>> before(h.Coded());
    for (int ch = 0; ch < h.Coded(); ++ch)
        for (int sb = 0; sb < 32; ++sb) {
            FillRamp(h, ch, sb);
            before[ch].insert(before[ch].end(), h.In(ch, sb), h.In(ch, sb) + n);
        }
    e.SumDiff();
    auto changed = [&](int ch) {
        for (const auto& p : pc.pairs)
            if (p.first == ch || p.second == ch)
                return true;
        return false;
    };
    for (int ch = 0; ch < h.Coded(); ++ch)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < n; ++i) {
                // Channels outside the listed pairs must come through bit for bit, which catches a
                // pass that pairs the wrong channels for a layout.
                if (!changed(ch)) {
                    ASSERT_EQ(h.In(ch, sb)[i], before[ch][sb * n + i]) << ch;
                }
            }
    for (const auto& [a, b] : pc.pairs)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < n; ++i) {
                const float x = before[a][sb * n + i];
                const float y = before[b][sb * n + i];
                // The sum is formed in double and narrowed once. For channels 1 and 2 at subband
                // 0, sample 0, the inputs 2000 and 3000 become 2500 and -500.
                ASSERT_EQ(h.In(a, sb)[i], static_cast<float>((static_cast<double>(x) + y) * 0.5));
                ASSERT_EQ(h.In(b, sb)[i], static_cast<float>((static_cast<double>(x) - y) * 0.5));
            }
    // The inverse on a reconstruction equal to the coded input gives the channels back.
    for (int ch = 0; ch < h.Coded(); ++ch)
        for (int sb = 0; sb < 32; ++sb)
            std::copy(h.In(ch, sb), h.In(ch, sb) + n, e.pPrmCh[ch]->pSB[sb]->pRec + 4);
    // The inverse works on pRec, where the frame's samples start at index 4, and not on the input
    // buffers. Adding and subtracting the example's 2500 and -500 returns 2000 and 3000.
    e.UndoSumDiff();
    for (int ch = 0; ch < h.Coded(); ++ch)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(e.pPrmCh[ch]->pSB[sb]->pRec[4 + i], before[ch][sb * n + i]) << ch << "/" << sb;
}

INSTANTIATE_TEST_SUITE_P(Layouts, SumDiffTest,
                         ::testing::Values(PairCase{9, 1, 1, {{1, 2}, {3, 4}}}, PairCase{8, 1, 1, {{0, 1}, {2, 3}}},
                                           PairCase{7, 1, 1, {{1, 2}}}, PairCase{2, 1, 0, {{0, 1}}},
                                           PairCase{9, 0, 0, {}}));

// The extension channel of 754500 bit/s is a joint channel of the left surround from subband 12.
class JointTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Setup();
        // nJOINX counts channels from one, so 4 names channel 3 as the source. The tests below
        // index channel 3 directly and would check the wrong channel if this changed.
        ASSERT_EQ(h.enc->pPrmCh[5]->nJOINX, 4);
        // The count is raised to 6 so that the passes called directly by the tests reach the
        // extension channel at index 5. TearDown sets it back to 5.
        h.cfg.nPrmCh = 6;
        h.cfg.nExtraCh = 1;
    }
    void TearDown() override { h.cfg.nPrmCh = 5; }
    CSB& Sb(int ch, int sb) { return *h.enc->pPrmCh[ch]->pSB[sb]; }
    EncoderHarness h{StreamSetup{48000, 754500, 9, 2, 1}};
};

TEST_F(JointTest, SourceCarriesTheSumAtItsOwnLevelAndTheJointChannelItsRelativeLevel) {
    std::mt19937 rng(21);
    std::normal_distribution<float> g(0.0f, 1.0f);
    const int n = h.SbSamples();
    for (int sb = 0; sb < 32; ++sb)
        for (int i = 0; i < n; ++i) {
            h.In(3, sb)[i] = 1000.0f * g(rng);
            // Subband 13 is about 10000 times the source, or 80 dB. At two index steps per dB that
            // asks for about 160, far above the limit of 61 checked below.
            h.In(5, sb)[i] = (sb == 13 ? 1.0e7f : 100.0f) * g(rng);  // subband 13 far louder
        }
    h.In(3, 20)[0] = 0.0f;
    // Both inputs are copied here because JointIntensity overwrites the source channel with the
    // scaled sum.
    std::vector<float> src(h.In(3, 14), h.In(3, 14) + n);
    std::vector<float> joint(h.In(5, 14), h.In(5, 14) + n);
    for (int ch = 0; ch < 6; ++ch)
        h.enc->pPrmCh[ch]->ComputeLevels(h.enc->nSubbands, h.enc->PrmChsIO);
    // The levels must be taken after ComputeLevels and before the joint pass, since the expected
    // gain and index both derive from the levels of the separate channels.
    const float g3 = Sb(3, 14).fScale[0][0];
    const float g5 = Sb(5, 14).fScale[0][0];
    h.enc->JointIntensity();

    double energy = 0.0;
    for (int i = 0; i < n; ++i) {
        // The sum is rounded to float before it is squared in double, so the expected energy rests
        // on the same single-precision samples that are scaled below.
        const double sum = static_cast<double>(static_cast<float>(src[i] + joint[i]));
        energy += sum * sum;
    }
    // Dividing the source's old level by the RMS of the sum gives a factor that returns the summed
    // signal to the level the source had on its own.
    const float f = static_cast<float>(g3 / std::sqrt(energy / n));
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(h.In(3, 14)[i], static_cast<float>(src[i] + joint[i]) * f);
    // The index is the level ratio in half-dB steps, rounded to nearest. A joint channel at a
    // tenth of the source's level is 20 dB down and gives -40.
    EXPECT_EQ(Sb(5, 14).nJoinScale[0], static_cast<int>(std::floor(40.0 * std::log10(g5 / g3) + 0.5)));
    EXPECT_EQ(Sb(5, 13).nJoinScale[0], 61);  // held at the upper limit
    for (int sb = 26; sb < 32; ++sb)         // beyond the source's active subbands: untouched
        EXPECT_EQ(Sb(5, sb).nJoinScale[0], 0);
}

TEST_F(JointTest, SilentJointSubbandGetsFactorZeroAndTheLowestIndex) {
    const int n = h.SbSamples();
    for (int sb = 0; sb < 32; ++sb)
        for (int i = 0; i < n; ++i) {
            // With both channels silent the sum has no energy, so a plain division by its RMS
            // would yield NaN. The zero check on the output would fail on that.
            h.In(3, sb)[i] = 0.0f;
            h.In(5, sb)[i] = 0.0f;
        }
    for (int ch = 0; ch < 6; ++ch)
        h.enc->pPrmCh[ch]->ComputeLevels(h.enc->nSubbands, h.enc->PrmChsIO);
    h.enc->JointIntensity();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(h.In(3, 15)[i], 0.0f);
    // The lowest index is -64, which lands on entry 0 of the joint scale table once the offset of
    // 64 is added.
    EXPECT_EQ(Sb(5, 15).nJoinScale[0], -64);
}

TEST_F(JointTest, ReconstructionScalesTheSourceAndClamps) {
    const int n = h.SbSamples();
    for (int i = 0; i < n; ++i) {
        Sb(3, 16).pRec[4 + i] = 1000.0f * i;
        Sb(3, 17).pRec[4 + i] = 8.0e6f;
    }
    Sb(5, 16).nJoinScale[0] = -20;  // -10 dB
    Sb(5, 17).nJoinScale[0] = 60;   // +30 dB
    h.enc->Reconstruct();
    // Table position is index plus 64, so -20 reads entry 44. Ten dB down is 10^(-0.5), about
    // 0.316228.
    const float gain = h.enc->pJointScaleTable->FloatAt(44);
    EXPECT_NEAR(gain, 0.316228f, 1e-5f);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(Sb(5, 16).pRec[4 + i], gain * (1000.0f * i));
        // A gain of 30 dB lifts 8.0e6 to roughly 2.5e8, so the result must stop at 2^23 - 1, the
        // top of the 24-bit range.
        EXPECT_EQ(Sb(5, 17).pRec[4 + i], 8388607.0f);
    }
}

// Subbands whose second subsubframe jumps far above the first show a transient.
void FillTransients(EncoderHarness& h) {
    // The first 8 samples form one subsubframe and swing between -10 and 10; the rest swing
    // between -1e5 and 1e5. The 80 dB step makes every subband a candidate, so only the limit
    // decides which are kept.
    const int n = h.SbSamples();
    for (int ch = 0; ch < h.Coded(); ++ch)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < n; ++i)
                h.In(ch, sb)[i] = (i < 8 ? 10.0f : 1.0e5f) * ((i % 3) - 1.0f);
}

// The limit counts across channels, subband by subband from the lowest.
TEST(TransientTest, LimitServesTheLowestSubbandsOfAllChannelsFirst) {
    EncoderHarness h({48000, 1509750, 9, 2});
    h.Setup();
    FillTransients(h);
    CEncoder& e = *h.enc;
    for (int ch = 0; ch < 5; ++ch) {
        e.pPrmCh[ch]->ComputeLevels(e.nSubbands, e.PrmChsIO);
        e.pPrmCh[ch]->pSB[25]->nTMode[0] = 1;  // at or above VQSB (28): left alone
    }
    e.TransientAnalysis(20);
    int count = 0;
    for (int ch = 0; ch < 5; ++ch)
        for (int sb = 0; sb < e.VQSB; ++sb) {
            const int tmode = e.pPrmCh[ch]->pSB[sb]->nTMode[0];
            // Twenty transients shared by five channels leave four subbands each. A pass that
            // finished one channel before the next would spend the limit on channel 0 and fail
            // here.
            EXPECT_EQ(tmode != 0, sb < 4) << ch << "/" << sb;
            count += tmode != 0;
        }
    EXPECT_EQ(count, 20);
}

// Per channel at most maxCount subbands are predicted; never one with a transient or without power.
TEST(PredictionTest, LimitPerChannelAndNoPredictionOfTransientsOrSilence) {
    EncoderHarness h({48000, 1509750, 2, 0});
    h.Setup();
    CEncoder& e = *h.enc;
    const int n = h.SbSamples();
    for (int ch = 0; ch < 2; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < n; ++i)
                h.In(ch, sb)[i] = ch == 0 ? 0.0f : 1.0e6f * std::sin(0.3f * i + sb);
    for (int ch = 0; ch < 2; ++ch)
        e.pPrmCh[ch]->ComputeLevels(e.nSubbands, e.PrmChsIO);
    // Modes are set by hand instead of running TransientAnalysis, so exactly one subband of the
    // sounding channel is barred from prediction.
    for (int sb = 0; sb < 32; ++sb)
        e.pPrmCh[1]->pSB[sb]->nTMode[0] = sb == 1 ? 1 : 0;
    e.Prediction(3);
    for (int sb = 0; sb < 32; ++sb) {
        EXPECT_EQ(e.pPrmCh[0]->pSB[sb]->nPMode[0], 0) << "silent subband " << sb;
        // The barred subband 1 does not use up a place: with a limit of 3, prediction falls on
        // subbands 0, 2 and 3.
        EXPECT_EQ(e.pPrmCh[1]->pSB[sb]->nPMode[0], (sb == 0 || sb == 2 || sb == 3) ? 1 : 0) << "subband " << sb;
    }
}

TEST(HighFreqVQTest, OnlySubbandsFromVQStartToTheActiveCountAreVectorCoded) {
    EncoderHarness h({48000, 754500, 9, 2});
    h.Setup();
    CEncoder& e = *h.enc;
    std::mt19937 rng(2);
    FillFrame(h, Signal::Noise, rng);
    for (int ch = 0; ch < 5; ++ch) {
        e.pPrmCh[ch]->ComputeLevels(e.nSubbands, e.PrmChsIO);
        // Levels and scale indexes are prepared first, in the order shown, before the vector
        // search runs on the frame.
        e.pPrmCh[ch]->QuantizeScales(e.SBsIO, e.PrmChsIO);
    }
    e.EncodeHighFreqVQ();
    const CPrmCh& c = *e.pPrmCh[2];
    ASSERT_EQ(c.nVQSUB, 20);
    ASSERT_EQ(c.nSUBS, 26);
    // Here 255 stands for a subband without a vector. With nVQSUB 20 and nSUBS 26, subbands 20 to
    // 25 must carry one, while those below and above keep the marker.
    for (int sb = 0; sb < 32; ++sb)
        EXPECT_EQ(c.pSB[sb]->nHFVQ[0] != 255, sb >= 20 && sb < 26) << sb;
}

}  // namespace
}  // namespace halloc
