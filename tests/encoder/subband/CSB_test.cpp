// Tests of the subband coder: powers, transients, prediction, scale factors, VQ, sample
// quantisation and reconstruction, noise and history.
#include "CSB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>
#include <vector>

#include "CScalarTable.h"
#include "CVQTable.h"
#include "DTSEncLib.h"
#include "coarse_vq.h"
#include "scalar_tables.h"
#include "vq_tables.h"

namespace {

// One subband with its shared context, on arrays laid out as the channel set-up wires them.
struct SubbandFixture {
    // Members are destroyed in reverse order, so sb goes first, while the arrays, tables,
    // configuration and stream it was wired to still exist. Keep sb last when adding members.
    std::ostringstream msg;
    DTSEncConfig cfg{};
    SBs_IO io;
    std::unique_ptr<CScalarTable> scale, step;
    // Four history samples followed by room for 128; the tests use at most 32 of them.
    std::vector<float> in = std::vector<float>(132, 0.0f);
    std::vector<float> rec = std::vector<float>(132, 0.0f);
    std::unique_ptr<CSB> sb;

    explicit SubbandFixture(int nSsf = 4)
    {
        // The configuration is filled before the tables and the CSB are built, since they take its
        // address and the shared context depends on the sub-subframe count. The two inverses must
        // agree with the counts they belong to.
        cfg.pMsgStream = &msg;
        cfg.nSubFrames = 1;
        cfg.nSubSubFrames = nSsf;
        cfg.nSubSubFrameSize = 8;
        cfg.fInvSubSubFrameSize = 0.125f;
        cfg.fInvSubSubFrames = 1.0f / static_cast<float>(nSsf);
        scale = std::make_unique<CScalarTable>(IntTableRecord{kScale7Count, 0.0f, kScale7Values}, &cfg);
        // The second field is an exponent: entries are divided by 2^22 here, while the scale
        // table's 0 leaves its values as they are.
        step = std::make_unique<CScalarTable>(FloatTableRecord{kLossyStepCount, 22.0f, kLossyStepValues}, &cfg);
        io.pScaleTable = scale.get();
        io.pStepTable = step.get();
        io.nSbSamples = 8 * nSsf;
        sb = std::make_unique<CSB>(&cfg);
        // The offsets differ: pInBase and pRec point at the history, pIn at sample 0. A
        // reconstructed sample n is therefore at pRec[n + 4], which is what r() allows for.
        sb->pInBase = in.data();
        sb->pIn = in.data() + 4;
        sb->pRec = rec.data();
        // Init_SBs_IO runs last, when io already holds both scalar tables and the sample count.
        sb->Init_SBs_IO(io);
    }
    // The destructor body runs before any member is destroyed, so sb can still release what
    // Init_SBs_IO put into io.
    ~SubbandFixture() { sb->Release_SBs_IO(io); }

    int N() const { return 8 * cfg.nSubSubFrames; }
    float* x() { return in.data() + 4; }
    float* r() { return rec.data() + 4; }
    // Fills x[0..N-1] and the history (the samples before the frame) from f(n), n from -4.
    template <class F>
    void Fill(F f)
    {
        for (int n = -4; n < N(); ++n)
            x()[n] = static_cast<float>(f(n));
        // The coder's own history gets the same four values as the input window, so quantisation
        // starts from the history that the prediction analysis saw.
        std::memcpy(sb->fHist, in.data(), sizeof sb->fHist);
    }
    float Step(int abits) const { return step->FloatAt(abits); }
};

// Reference two-stage search: nearest coarse row, then nearest row of its segment only.
int TwoStage(const float* x, int n, const float* rows, int dim, const std::vector<float>& coarse)
{
    // Only the first n components count, although rows stay dim apart, which lets a short frame be
    // matched against long rows. Sums are in double to keep rounding from deciding between close
    // rows.
    auto dist = [&](const float* a, const float* b) {
        double d = 0.0;
        for (int i = 0; i < n; ++i)
            d += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        return d;
    };
    const int nCoarse = static_cast<int>(coarse.size()) / dim;
    // Rows per coarse entry: 4096 / 64 = 64 for the predictor codebook and 1024 / 32 = 32 for the
    // high-frequency one.
    const int group = (dim == 4 ? 4096 : 1024) / nCoarse;
    int best = 0;
    // The strict comparison keeps the lowest index on a tie.
    for (int c = 1; c < nCoarse; ++c)
        if (dist(x, &coarse[c * dim]) < dist(x, &coarse[best * dim]))
            best = c;
    // Coarse entry 3 of the predictor codebook, for example, limits the search to rows 192 to 255;
    // a nearer row elsewhere is not looked at.
    int row = best * group;
    for (int i = best * group + 1; i < (best + 1) * group; ++i)
        if (dist(x, rows + i * dim) < dist(x, rows + row * dim))
            row = i;
    return row;
}

std::vector<float> LpcCoarse()
{
    // 64 rows of four taps, stored as integers in units of 1/8192 and starting at the table's
    // fifth element.
    std::vector<float> c(256);
    for (int i = 0; i < 256; ++i)
        c[i] = kLpcVqbCoarse[4 + i] / 8192.0f;
    return c;
}

std::vector<float> HifCoarse()
{
    std::vector<float> c(1024);
    for (int i = 0; i < 1024; ++i) {
        // Each table element carries two components, the low byte first. Going through uint8_t to
        // int8_t keeps just one byte and restores its sign: 0xFF becomes -1, hence -1/16.
        const uint32_t w = static_cast<uint32_t>(kHifIb16Coarse[4 + i / 2]);
        c[i] = static_cast<int8_t>(static_cast<uint8_t>(i % 2 ? w >> 8 : w)) / 16.0f;
    }
    return c;
}

// Order-4 predictor of a window by the autocorrelation method, in double precision.
std::vector<float> ReferenceLpc(const float* w, int len)
{
    // R[k] sums over the whole window, history included, with no samples assumed beyond its ends.
    double R[5] = {};
    for (int k = 0; k <= 4; ++k)
        for (int i = 0; i + k < len; ++i)
            R[k] += double(w[i + k]) * w[i];
    double a[5] = {}, E = R[0];
    // Levinson-Durbin recursion: step m turns the order m - 1 predictor into the order m one and
    // shrinks the error E by 1 - k * k. The window must not be silent, since E = 0 would make the
    // first division invalid.
    for (int m = 1; m <= 4; ++m) {
        double acc = R[m];
        for (int j = 1; j < m; ++j)
            acc -= a[j] * R[m - j];
        const double k = acc / E;
        double prev[5];
        // The update needs the old taps. At m = 3, a[2] uses the previous a[1], which the loop has
        // already overwritten by then.
        std::memcpy(prev, a, sizeof a);
        for (int j = 1; j < m; ++j)
            a[j] = prev[j] - k * prev[m - j];
        a[m] = k;
        E *= 1.0 - k * k;
    }
    // a[0] is unused, so element j - 1 of the result is the tap for the sample j places back.
    return {float(a[1]), float(a[2]), float(a[3]), float(a[4])};
}

}  // namespace

TEST(CSBTest, ConstructionSetsTheDocumentedStart)
{
    SubbandFixture fx;
    const CSB& sb = *fx.sb;
    EXPECT_EQ(sb.nAbits[0], 1);
    EXPECT_EQ(sb.nHFVQ[0], 255);
    // An OR of integers is zero just when each of them is zero, so one check covers all five
    // fields.
    EXPECT_EQ(sb.nPMode[0] | sb.nPVQ[0] | sb.nTMode[0] | sb.nScaleIdx[0][0] | sb.nJoinScale[0], 0);
    EXPECT_EQ(sb.fPower[0] + sb.fScale[0][0] + sb.fScale[0][1] + sb.fHist[3], 0.0f);
}

TEST(CSBTest, ConstructorFailureReleasesAndRethrows)
{
    std::ostringstream msg;
    DTSEncConfig cfg{};
    cfg.pMsgStream = &msg;
    // A negative count makes the allocation fail without using up memory. EXPECT_THROW also
    // accepts classes derived from std::bad_alloc, such as std::bad_array_new_length.
    cfg.nSubFrames = -1;
    EXPECT_THROW(CSB sb(&cfg), std::bad_alloc);
    // The text is compared character for character, tabs and spelling included, so rewording the
    // message fails here.
    EXPECT_EQ(msg.str(), "\t\tDTSSubBandEnc: CSB Constuctor failed !\n");
}

TEST(CSBTest, SharedContextValues)
{
    struct Case { int nSsf; float thr; };
    // The expected threshold is 8 to the power 1 / nSsf: 8 for one sub-subframe, the square root
    // 2.828 for two and the fourth root 1.682 for four.
    for (const Case c : {Case{1, 8.0f}, Case{2, 2.8284271f}, Case{4, 1.6817929f}}) {
        SubbandFixture fx(c.nSsf);
        for (float t : fx.io.fPredThr)
            EXPECT_FLOAT_EQ(t, c.thr) << c.nSsf;
    }
    SubbandFixture fx;
    // Entry k belongs to ABITS k + 1, so ABITS 5 has the largest index 6.
    const int maxIndex[10] = {1, 2, 3, 4, 6, 7, 11, 16, 32, 64};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(fx.io.nMaxIndex[k], maxIndex[k]);
    // Entry 0 holds 0 rather than an infinite reciprocal.
    EXPECT_EQ(fx.io.fRecip[0], 0.0f);
    EXPECT_EQ(fx.io.fRecip[7], 1.0f / 7.0f);
    EXPECT_EQ(fx.io.nNoiseSeed, 5874587u);
    // The factor is 2^-31, which brings a 31-bit random number into 0 to 1.
    EXPECT_EQ(fx.io.fNoiseScale, 1.0f / 2147483648.0f);
    EXPECT_EQ(fx.io.bScaleError, 0);
    ASSERT_NE(fx.io.pLpcVq, nullptr);
    ASSERT_NE(fx.io.pHfVq, nullptr);
    EXPECT_EQ(fx.io.pLpcVq->nVectors, 4096);
    EXPECT_EQ(fx.io.pHfVq->nVectors, 1024);
    EXPECT_EQ(fx.io.pLpcVq->nCoarse, 64);
    EXPECT_EQ(fx.io.pHfVq->nCoarse, 32);
    // The packed pair 0xFF01 of HIF_IB16's coarse row 0 is (1, -1) in units of 1/16.
    EXPECT_EQ(fx.io.pHfVq->pCoarse[12], 1.0f / 16);
    EXPECT_EQ(fx.io.pHfVq->pCoarse[13], -1.0f / 16);
}

TEST(CSBTest, ReleaseAcceptsRecordsNeverBuiltAndRepeatedCalls)
{
    SubbandFixture fx;
    SBs_IO never;
    fx.sb->Release_SBs_IO(never);
    fx.sb->Release_SBs_IO(fx.io);
    EXPECT_EQ(fx.io.pLpcVq, nullptr);
    // The fixture's destructor releases the same record once more after this, so a release has to
    // leave it in a state that can be released again.
    fx.sb->Release_SBs_IO(fx.io);
}

TEST(CSBTest, SineGetsItsRmsAsScaleFactor)
{
    SubbandFixture fx;
    const double amp = 12345.0;
    // The period is 8 samples, exactly one sub-subframe, so each block of 8 has the mean square
    // amp * amp / 2 whatever the phase.
    fx.Fill([&](int n) { return amp * std::sin(2.0 * std::numbers::pi * n / 8.0 + 0.3); });
    fx.sb->ComputePowers();
    EXPECT_NEAR(fx.sb->fScale[0][0], amp / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(fx.sb->fPower[0], amp * amp / 2.0, 10.0);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(fx.sb->fSsfPower[j], amp * amp / 2.0, 10.0);
    fx.sb->QuantizeScale(fx.io);
    const int i = fx.sb->nScaleIdx[0][0];
    // The chosen entry is the first one not below the RMS: entry i reaches it and entry i - 1 does
    // not.
    EXPECT_GE(fx.scale->IntAt(i), amp / std::sqrt(2.0));
    EXPECT_LT(fx.scale->IntAt(i - 1), amp / std::sqrt(2.0));
    // QuantizeScale replaces the measured scale factor with the table's value, so anything that
    // needs the measured one must read it earlier.
    EXPECT_EQ(fx.sb->fScale[0][0], static_cast<float>(fx.scale->IntAt(i)));
}

TEST(CSBTest, SilentSubbandQuantisesToIndexZeroAndNoiseOfRmsOne)
{
    SubbandFixture fx;
    fx.sb->ComputePowers();
    EXPECT_EQ(fx.sb->fPower[0], 0.0f);
    EXPECT_EQ(fx.sb->fScale[0][0], 0.0f);
    fx.sb->QuantizeScale(fx.io);
    EXPECT_EQ(fx.sb->nScaleIdx[0][0], 0);
    // Index 0 stands for a scale factor of 1, so even a silent subband never leaves a zero scale
    // behind.
    EXPECT_EQ(fx.sb->fScale[0][0], 1.0f);
    fx.sb->nAbits[0] = 0;
    fx.sb->QuantizeSamples(fx.io);
    // Uniform noise of RMS 1 spans a width of sqrt(12), so no sample can exceed half of that,
    // sqrt(3).
    for (int n = 0; n < fx.N(); ++n)
        EXPECT_LE(std::fabs(fx.r()[n]), std::sqrt(3.0f));
}

TEST(CSBTest, PowerStepSetsTmodeAndSplitsTheScaleFactors)
{
    struct Case { int nSsf; int stepAt; int tmode; };
    for (const Case c : {Case{4, 2, 2}, Case{4, 1, 1}, Case{4, 3, 3}, Case{2, 1, 1}}) {
        SubbandFixture fx(c.nSsf);
        fx.sb->fTransThr = 6.0f;
        // Alternating signs at constant size make the power of each block the square of that size.
        // The rise is 1600-fold, far over the threshold of 6, and nTMode then counts the
        // sub-subframes before it.
        fx.Fill([&](int n) { return (n >= 8 * c.stepAt ? 4000.0 : 100.0) * (n % 2 ? 1 : -1); });
        fx.sb->ComputePowers();
        fx.sb->DetectTransient(0, fx.io);
        EXPECT_EQ(fx.sb->nTMode[0], c.tmode) << c.nSsf << " " << c.stepAt;
        EXPECT_FLOAT_EQ(fx.sb->fScale[0][0], 100.0f);
        EXPECT_FLOAT_EQ(fx.sb->fScale[0][1], 4000.0f);
        // After a transient is found, fPower is that of the loud part, not the mean over the
        // frame.
        EXPECT_FLOAT_EQ(fx.sb->fPower[0], 4000.0f * 4000.0f);
        fx.sb->QuantizeScale(fx.io);
        EXPECT_EQ(fx.sb->fScale[0][1], float(fx.scale->IntAt(fx.sb->nScaleIdx[0][1])));
        EXPECT_GT(fx.sb->nScaleIdx[0][1], fx.sb->nScaleIdx[0][0]);
        // Each part is quantised with its own scale factor.
        fx.sb->nAbits[0] = 10;
        fx.sb->QuantizeSamples(fx.io);
        for (int n = 0; n < fx.N(); ++n) {
            // Samples before 8 * tmode use scale factor 0 and the rest use 1. Half a step is the
            // rounding limit, and the 0.1 % on top allows for float arithmetic.
            const float delta = fx.Step(10) * fx.sb->fScale[0][n >= 8 * c.tmode ? 1 : 0];
            EXPECT_LE(std::fabs(fx.r()[n] - fx.x()[n]), 0.5f * delta * 1.001f) << n;
        }
    }
}

TEST(CSBTest, RiseEqualToTheThresholdIsNoTransient)
{
    SubbandFixture fx;
    fx.sb->fTransThr = 4.0f;
    fx.Fill([&](int n) { return n >= 8 ? 2.0 : 1.0; });  // power 1, then exactly 4 x the mean
    fx.sb->ComputePowers();
    // The mean square is (8 * 1 + 24 * 4) / 32 = 3.25, and DetectTransient must leave it alone
    // when it finds nothing.
    const float before = fx.sb->fPower[0];
    fx.sb->DetectTransient(0, fx.io);
    EXPECT_EQ(fx.sb->nTMode[0], 0);
    EXPECT_EQ(fx.sb->fPower[0], before);
    EXPECT_EQ(fx.sb->fScale[0][1], 0.0f);
}

TEST(CSBTest, PredictableSubbandChoosesPredictionAndStaysWithinTheStep)
{
    for (int nSsf : {2, 4}) {
        SubbandFixture fx(nSsf);
        // A sine obeys x[n] = 2 cos(w) x[n-1] - x[n-2], so an order-4 predictor can follow it
        // closely and the residual is small.
        fx.Fill([](int n) { return 300000.0 * std::sin(0.21 * n + 0.4); });
        fx.sb->ComputePowers();
        // Both values are read before ADPCMsubfrm, which replaces them with the residual's scale
        // and power when prediction wins. The former scale survives in fScaleNoPred.
        const float plainScale = fx.sb->fScale[0][0];
        const float plainPower = fx.sb->fPower[0];
        fx.sb->ADPCMsubfrm(0, fx.io);
        ASSERT_EQ(fx.sb->nPMode[0], 1) << nSsf;
        EXPECT_EQ(fx.sb->fScaleNoPred[0], plainScale);
        // Prediction has to gain more than the threshold: with four sub-subframes the residual
        // power must be under 1 / 1.68, about 0.59, of the plain power.
        EXPECT_LT(fx.sb->fPower[0] * fx.io.fPredThr[2], plainPower);
        EXPECT_FLOAT_EQ(fx.sb->fScale[0][0], std::sqrt(fx.sb->fPower[0]));
        // The row comes from the coarse table and one segment of LPC_VQB.
        const std::vector<float> a = ReferenceLpc(fx.x() - 4, fx.N() + 4);
        EXPECT_EQ(fx.sb->nPVQ[0], TwoStage(a.data(), 4, kLpcVqbVectors, 4, LpcCoarse()));

        // The scale is quantised after the prediction decision because it is now the RMS of the
        // residual, not of the signal.
        fx.sb->QuantizeScale(fx.io);
        // The passes are independent: SaveHistory is not called between them, so each one starts
        // from the same fHist.
        for (int abits : {4, 8, 12, 16}) {
            fx.sb->nAbits[0] = abits;
            fx.sb->QuantizeSamples(fx.io);
            const float delta = fx.Step(abits) * fx.sb->fScale[0][0];
            for (int n = 0; n < fx.N(); ++n) {
                const int q = fx.sb->nQuant[n];
                // Up to ABITS 7 the limit comes from the table; above that it is 2^(ABITS - 4) -
                // 1, for example 15 at ABITS 8 and 4095 at 16.
                const int qmax = abits <= 7 ? fx.io.nMaxIndex[abits - 1] : (1 << (abits - 4)) - 1;
                // An index at the end of the range may have been clipped, and then the error has
                // no half-step limit. The extra 0.1 covers float rounding, as floats near 300000
                // are 1/32 apart.
                if (q > -qmax && q < qmax) {
                    EXPECT_LE(std::fabs(fx.r()[n] - fx.x()[n]), 0.5f * delta + 0.1f)
                        << "ABITS " << abits << " sample " << n;
                }
            }
        }
    }
}

TEST(CSBTest, SilentWindowGivesNoPredictionAndRowZero)
{
    // A silent window predicts perfectly with any row, but a residual of 0 cannot beat a power
    // of 0: the comparison is strict.
    SubbandFixture fx;
    fx.sb->ComputePowers();
    fx.sb->ADPCMsubfrm(0, fx.io);
    EXPECT_EQ(fx.sb->nPMode[0], 0);
    // Non-finite coefficients (zero Levinson error) match no row: row 0 decides.
    EXPECT_EQ(fx.sb->nPVQ[0], 0);
}

TEST(CSBTest, InvalidSimdFlagIsARunTimeError)
{
    SubbandFixture fx;
    fx.cfg.nProcSIMDSupport = 2;
    fx.Fill([](int n) { return 1000.0 * std::sin(0.3 * n); });
    fx.sb->ComputePowers();
    try {
        fx.sb->ADPCMsubfrm(0, fx.io);
        FAIL() << "no exception";
    } catch (char* tag) {
        EXPECT_STREQ(tag, "RunTimeError");
    }
    EXPECT_EQ(fx.msg.str(), "\t\tCSB::ADPCMsubfrm: Invalid nProcSIMDSupport flag! \n");
    // The same object is used again after the exception, so the failed call must leave it fit for
    // another run.
    for (int ok : {0, 1, 100}) {
        fx.cfg.nProcSIMDSupport = ok;
        EXPECT_NO_THROW(fx.sb->ADPCMsubfrm(0, fx.io));
    }
}

TEST(CSBTest, ScaleAboveTheTableKeepsTheLargestAndReports)
{
    // Each value gets a new fixture, so the error flag starts at 0 every time. The table search
    // alone reports a miss as index 0, the smallest scale, so QuantizeScale has to pick the last
    // index itself.
    for (float big : {9.0e6f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        SubbandFixture fx;
        fx.sb->fScale[0][0] = big;
        fx.sb->QuantizeScale(fx.io);
        EXPECT_EQ(fx.sb->nScaleIdx[0][0], 124);
        EXPECT_EQ(fx.sb->fScale[0][0], 8317638.0f);
        EXPECT_EQ(fx.io.bScaleError, 1);
    }
    SubbandFixture fx;
    // Equal to the largest entry still counts as found, so the flag stays clear.
    fx.sb->fScale[0][0] = 8317638.0f;
    fx.sb->QuantizeScale(fx.io);
    EXPECT_EQ(fx.sb->nScaleIdx[0][0], 124);
    EXPECT_EQ(fx.io.bScaleError, 0);
}

TEST(CSBTest, IndexRangesOfEachAbits)
{
    struct Case { int abits, qmin, qmax; };
    // Up to ABITS 7 the range is symmetric. From 8 on it is -2^(ABITS - 4) to 2^(ABITS - 4) - 1,
    // with one more value on the negative side: ABITS 12 gives -256 to 255.
    for (const Case c : {Case{1, -1, 1}, Case{5, -6, 6}, Case{6, -7, 7}, Case{7, -11, 11},
                         Case{8, -16, 15}, Case{12, -256, 255}}) {
        SubbandFixture fx;
        fx.Fill([](int n) { return n % 2 ? 1.0e6 : -1.0e6; });
        // A scale factor of 1 against samples of a million pushes every index to its end of the
        // range.
        fx.sb->fScale[0][0] = 1.0f;
        fx.sb->nAbits[0] = c.abits;
        fx.sb->QuantizeSamples(fx.io);
        for (int n = 0; n < fx.N(); ++n)
            EXPECT_EQ(fx.sb->nQuant[n], n % 2 ? c.qmax : c.qmin) << "ABITS " << c.abits;
    }
}

TEST(CSBTest, ReconstructionIsClampedAndPredictionUsesTheClampedValue)
{
    SubbandFixture fx;
    fx.Fill([](int n) { return n < 0 ? 0.0 : (n % 2 ? 3.0e7 : -3.0e7); });
    fx.sb->fScale[0][0] = 8317638.0f;
    fx.sb->nAbits[0] = 26;
    fx.sb->QuantizeSamples(fx.io);
    for (int n = 0; n < fx.N(); ++n)
        EXPECT_EQ(fx.r()[n], n % 2 ? 8388607.0f : -8388608.0f);

    // Predicted: with c_1 of the chosen row, a clamped r[n-1] feeds the next prediction.
    fx.sb->nPMode[0] = 1;
    fx.sb->nPVQ[0] = 0;
    fx.sb->QuantizeSamples(fx.io);
    float c[4];
    fx.io.pLpcVq->Lookup(0, c, 4);
    // Starting at 4 keeps all four taps on samples of this frame rather than on the history.
    for (int n = 4; n < fx.N(); ++n) {
        EXPECT_GE(fx.r()[n], -8388608.0f);
        EXPECT_LE(fx.r()[n], 8388607.0f);
        float p = 0.0f;
        for (int j = 1; j <= 4; ++j)
            p += c[j - 1] * fx.r()[n - j];
        // The prediction is clamped and rounded to a whole number before it is added, and 0.5 as a
        // double keeps the sum exact. The check below wants equality, so the order of operations
        // here has to match the coder's.
        p = std::floor(std::clamp(p, -8388608.0f, 8388607.0f) + 0.5);
        const float delta = fx.Step(26) * fx.sb->fScale[0][0];
        EXPECT_EQ(fx.r()[n], std::clamp(fx.sb->nQuant[n] * delta + p, -8388608.0f, 8388607.0f));
    }
}

TEST(CSBTest, NonFiniteSamplesGiveIndexesInRange)
{
    SubbandFixture fx;
    fx.Fill([](int n) { return n == 3 ? std::nan("") : (n == 5 ? HUGE_VAL : 10.0); });
    fx.sb->ComputePowers();
    fx.sb->ADPCMsubfrm(0, fx.io);
    fx.sb->QuantizeScale(fx.io);
    // Both modes are forced, whatever ADPCMsubfrm decided, because with prediction a bad sample
    // could also spread through the reconstructed history.
    for (int pmode : {0, 1}) {
        fx.sb->nPMode[0] = pmode;
        fx.sb->nAbits[0] = 9;
        fx.sb->QuantizeSamples(fx.io);
        for (int n = 0; n < fx.N(); ++n) {
            // ABITS 9 allows 2^5 = 32 levels on each side of zero, so -32 to 31.
            EXPECT_GE(fx.sb->nQuant[n], -32);
            EXPECT_LE(fx.sb->nQuant[n], 31);
            EXPECT_TRUE(std::isfinite(fx.r()[n]));
        }
    }
}

TEST(CSBTest, AbitsZeroFillsNoiseAtTheScaleFactorAlsoUnderATransient)
{
    SubbandFixture fx;
    fx.sb->fScale[0][0] = 1000.0f;
    fx.sb->fScale[0][1] = 5.0f;
    // The second scale factor is set to 5 so that its use would show: noise takes the first one
    // for the whole frame, even with nTMode set.
    fx.sb->nTMode[0] = 2;
    fx.sb->nAbits[0] = 0;
    // The exact generator, from the encoder's seed.
    uint32_t seed = 5874587u;
    fx.sb->QuantizeSamples(fx.io);
    for (int n = 0; n < fx.N(); ++n) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The seed is
        // advanced before its low 31 bits are used.
        seed = seed * 1103515245u + 12345u;
        const float u = static_cast<float>(seed & 0x7FFFFFFFu) * (1.0f / 2147483648.0f);
        // u - 0.5 is uniform over a width of 1 and has RMS 1 / sqrt(12), so the factor 3.4641013
        // brings the RMS to the scale. The grouping matters for an exact match.
        EXPECT_EQ(fx.r()[n], (u - 0.5f) * (1000.0f * 3.4641013f)) << n;
    }
    // The advanced seed goes back into the shared context, so the next noise fill continues the
    // sequence instead of repeating it.
    EXPECT_EQ(fx.io.nNoiseSeed, seed);
}

TEST(CSBTest, FillNoiseHasTheRmsOfTheScale)
{
    SubbandFixture fx;
    std::vector<float> noise(200000);
    FillNoise(static_cast<int>(noise.size()), 250.0f, noise.data(), fx.io);
    double sum = 0.0;
    for (float v : noise)
        sum += double(v) * v;
    // The seed is fixed, so the result is repeatable; 200000 samples bring the measured RMS well
    // within the tolerance of 0.4 %.
    EXPECT_NEAR(std::sqrt(sum / noise.size()), 250.0, 1.0);
}

TEST(CSBTest, HighFrequencyVqUsesTheTwoStageSearchAndTheFirstNComponents)
{
    // A codebook row whose nearest coarse row leads to another segment: the exhaustive match
    // would be the row itself, the two-stage search settles in the other segment.
    const std::vector<float> coarse = HifCoarse();
    int probe = -1;
    // Dividing a row number by 32 gives its segment, so the loop stops at the first row that the
    // coarse stage sends elsewhere.
    for (int row = 0; row < 1024 && probe < 0; ++row)
        if (TwoStage(kHifIb16Vectors + row * 32, 32, kHifIb16Vectors, 32, coarse) / 32 != row / 32)
            probe = row;
    ASSERT_GE(probe, 0);

    for (int nSsf : {2, 4}) {
        SubbandFixture fx(nSsf);
        // A power of two keeps the scaling exact, so the expected row can be found on the unscaled
        // vector.
        const float g = 64.0f;
        fx.sb->fScale[0][0] = g;
        // All 32 components are filled even when the frame has only 16, so a search that read past
        // N would see them.
        for (int i = 0; i < 32; ++i)
            fx.x()[i] = g * kHifIb16Vectors[probe * 32 + i];
        std::fill(fx.rec.begin(), fx.rec.end(), -7.0f);
        fx.sb->EncodeHighFreqVQ(fx.io);
        const int n = fx.N();
        const int expect = TwoStage(kHifIb16Vectors + probe * 32, n, kHifIb16Vectors, 32, coarse);
        EXPECT_EQ(fx.sb->nHFVQ[0], expect) << nSsf;
        // The probe was picked on 32 components. On 16 the search may well return it, so the
        // difference is required only at full length.
        if (n == 32) {
            EXPECT_NE(expect, probe);
        }
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(fx.r()[i], g * kHifIb16Vectors[expect * 32 + i]);
        // Beyond the frame the fill value must survive: only N samples may be written.
        for (int i = n; i < 32; ++i)
            EXPECT_EQ(fx.r()[i], -7.0f);
    }
}

TEST(CSBTest, HistoryCarriesTheLastFourReconstructedSamples)
{
    SubbandFixture fx;
    fx.Fill([](int n) { return 100.0 * n; });
    fx.sb->fScale[0][0] = 8317638.0f;
    fx.sb->nAbits[0] = 26;
    fx.sb->QuantizeSamples(fx.io);
    fx.sb->SaveHistory(fx.io);
    // With N = 32 these are reconstructed samples 28 to 31, oldest first, the order in which the
    // next frame finds them ahead of its sample 0.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(fx.sb->fHist[k], fx.r()[fx.N() - 4 + k]);
    // The next frame's reconstruction starts from it.
    fx.sb->QuantizeSamples(fx.io);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(fx.rec[k], fx.sb->fHist[k]);
    fx.sb->ClearHistory(fx.io);
    for (float h : fx.sb->fHist)
        EXPECT_EQ(h, 0.0f);
}
