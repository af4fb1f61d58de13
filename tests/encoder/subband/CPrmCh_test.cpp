// Tests of the primary channel: header defaults, transient thresholds, band weights, the
// shared minimum-ABITS tables and the channel-wide passes over a subband range.
#include "CPrmCh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "scalar_tables.h"

namespace {

// Exercises a single CPrmCh with its 32 CSB subbands on hand-made input, without an encoder around
// it. The fixture stands in for the set-up: it fills the configuration, builds the scale and step
// tables, points the subbands at its own sample buffers and initialises the shared io records.
// Tests then write constant levels, call ComputeLevels first and the scale and sample quantisers
// after it, and read the results from the subbands. Each pass is also checked for leaving subbands
// outside its range alone.
struct ChannelFixture {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    PrmChs_IO io;
    SBs_IO sbio;
    std::unique_ptr<CScalarTable> scale, step;
    // Each of the 32 subbands owns 132 floats: 4 that precede the frame and room for 128 samples,
    // of which these tests fill 16.
    std::vector<float> in = std::vector<float>(32 * 132, 0.0f);
    std::vector<float> rec = std::vector<float>(32 * 132, 0.0f);
    // Declared last and so destroyed first, while the tables, buffers and records it refers to
    // still exist.
    std::unique_ptr<CPrmCh> ch;

    explicit ChannelFixture(int fs = 48000, float transFactor = 1.5f)
    {
        cfg.pMsgStream = &msg;
        cfg.nSampFreq = fs;
        cfg.nSubFrames = 1;
        cfg.nSubSubFrames = 2;
        cfg.nSubSubFrameSize = 8;
        cfg.fInvSubSubFrameSize = 0.125f;
        cfg.fInvSubSubFrames = 0.5f;
        cfg.nScaleBits = 7;
        cfg.nAbitsBits = 5;
        const int32_t books[10] = {1, 3, 3, 3, 3, 7, 7, 7, 7, 7};
        std::copy_n(books, 10, cfg.nSelBooks);
        scale = std::make_unique<CScalarTable>(IntTableRecord{kScale7Count, 0.0f, kScale7Values}, &cfg);
        step = std::make_unique<CScalarTable>(FloatTableRecord{kLossyStepCount, 22.0f, kLossyStepValues}, &cfg);
        sbio.pScaleTable = scale.get();
        sbio.pStepTable = step.get();
        sbio.nSbSamples = 16;
        io.nStartSb = 7;  // the constructor resets it
        ch = std::make_unique<CPrmCh>(0, 0, transFactor, &cfg, io);
        for (int b = 0; b < 32; ++b) {
            CSB& sb = *ch->pSB[b];
            sb.pInBase = &in[b * 132];
            sb.pIn = sb.pInBase + 4;
            sb.pRec = &rec[b * 132];
        }
        // The io records are shared, so one channel and one subband initialise them; the
        // destructor releases them the same way, before the channel goes.
        ch->Init_PrmChs_IO(sbio, io);
        ch->pSB[0]->Init_SBs_IO(sbio);
    }
    ~ChannelFixture()
    {
        ch->Release_PrmChs_IO(sbio, io);
        ch->pSB[0]->Release_SBs_IO(sbio);
    }
    // Subband b gets a constant level v over the frame.
    void Level(int b, float v) { std::fill_n(ch->pSB[b]->pIn, 16, v); }
};

}  // namespace

TEST(CPrmChTest, HeaderDefaultsAndAllSubbandPositions)
{
    ChannelFixture fx;
    const CPrmCh& ch = *fx.ch;
    EXPECT_EQ(fx.io.nStartSb, 0);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(ch.nSEL[k], fx.cfg.nSelBooks[k]);
        EXPECT_EQ(ch.nADJ[k], 0);
    }
    // SUBS and VQSUB both start at 32, so by default every subband is covered and none is left to
    // vector quantisation.
    EXPECT_EQ(ch.nSUBS, 32);
    EXPECT_EQ(ch.nVQSUB, 32);
    EXPECT_EQ(ch.nJOINX, 0);
    EXPECT_EQ(ch.nTHUFF, 3);
    EXPECT_EQ(ch.nSHUFF, 6);
    EXPECT_EQ(ch.nBHUFF, 6);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(ch.nJoinShuff[s], 6);
    for (const auto& sb : ch.pSB)
        ASSERT_NE(sb, nullptr);
}

TEST(CPrmChTest, TransientThresholds)
{
    ChannelFixture fx;
    EXPECT_EQ(fx.ch->pSB[0]->fTransThr, 6.0f);
    // Threshold is factor times a per-band value, 6.11 here. The product is formed in double and
    // rounded once, because the comparison is exact.
    EXPECT_EQ(fx.ch->pSB[10]->fTransThr, static_cast<float>(1.5 * 6.11));
    EXPECT_EQ(fx.ch->pSB[19]->fTransThr, 12.0f);
    for (int b = 20; b < 32; ++b)
        EXPECT_EQ(fx.ch->pSB[b]->fTransThr, 1498.5f) << b;
    ChannelFixture off(48000, 0.0f);
    // A factor of 0 does not give a threshold of 0, which would be easily exceeded, but a huge one
    // that turns detection off.
    for (int b = 0; b < 32; ++b)
        EXPECT_EQ(off.ch->pSB[b]->fTransThr, 1e30f) << b;
}

TEST(CPrmChTest, BandWeightsByRate)
{
    struct Case { int fs, full; };
    for (const Case c : {Case{44100, 21}, Case{48000, 20}, Case{88200, 21}, Case{96000, 20}}) {
        ChannelFixture fx(c.fs);
        for (int b = 0; b < c.full; ++b)
            EXPECT_EQ(fx.io.fBandWeight[b], 1.0f) << c.fs << " " << b;
        // Accumulated in long double and rounded to float only for each comparison; a running
        // float product could differ in the last digit.
        long double w = 1.0L;
        for (int b = c.full; b < 32; ++b) {
            w *= 0.68f;
            EXPECT_EQ(fx.io.fBandWeight[b], static_cast<float>(w)) << c.fs << " " << b;
        }
        EXPECT_EQ(fx.io.fBandWeight[c.full], 0.68f);
        EXPECT_NEAR(fx.io.fBandWeight[c.full + 1], 0.4624f, 1e-6f);
    }
    ChannelFixture fx;
    // At 48 kHz the roll-off starts at band 20, so band 31 has been multiplied by 0.68 twelve
    // times.
    EXPECT_NEAR(fx.io.fBandWeight[31], std::pow(0.68, 12), 1e-7);
}

TEST(CPrmChTest, MinimumAbitsTablesAndTheirRelease)
{
    ChannelFixture fx;
    struct Case { const int32_t* table; std::vector<int32_t> head; };
    for (const Case& c : {Case{fx.io.pMinAbitsHigh, {7, 6, 5, 3, 2}}, Case{fx.io.pMinAbitsMid, {6, 5, 3, 2}},
                          Case{fx.io.pMinAbitsLow, {4, 3, 2}}, Case{fx.io.pMinAbitsExt, {9, 7, 7, 5, 3, 2}}}) {
        ASSERT_NE(c.table, nullptr);
        // The listed values cover the lowest bands and all later ones need 1. In the first table
        // band 4 expects 2 and band 5 expects 1.
        for (int b = 0; b < 32; ++b)
            EXPECT_EQ(c.table[b], b < int(c.head.size()) ? c.head[b] : 1) << b;
    }
    EXPECT_FALSE(fx.io.bDestroyed);
    // Releasing a record that was never initialised must be harmless, and so must a repeated
    // release. The fixture's destructor depends on the latter, as it releases fx.io once more.
    PrmChs_IO never;
    fx.ch->Release_PrmChs_IO(fx.sbio, never);
    fx.ch->Release_PrmChs_IO(fx.sbio, fx.io);
    EXPECT_EQ(fx.io.pMinAbitsHigh, nullptr);
    fx.ch->Release_PrmChs_IO(fx.sbio, fx.io);
}

TEST(CPrmChTest, LevelsAndWeightsCoverTheirRangeOnly)
{
    ChannelFixture fx;
    fx.Level(0, 2.0f);
    fx.Level(3, 10.0f);
    fx.Level(21, 1.0f);
    // The argument is an exclusive end, so an end of 0 covers no subband and the sum is 0.
    EXPECT_EQ(fx.ch->ComputeLevels(0, fx.io), 0.0f);
    EXPECT_FLOAT_EQ(fx.ch->ComputeLevels(32, fx.io), 4.0f + 100.0f + 1.0f);
    fx.io.nStartSb = 2;
    // A marker no real power can equal. It must survive the next call, which starts at band 2 and
    // sums only band 3's 100.
    fx.ch->pSB[0]->fPower[0] = -1.0f;
    EXPECT_FLOAT_EQ(fx.ch->ComputeLevels(4, fx.io), 100.0f);
    EXPECT_EQ(fx.ch->pSB[0]->fPower[0], -1.0f);
    fx.io.nStartSb = 0;
    // Recomputes from band 0, replacing the marker before the weights are applied.
    fx.ch->ComputeLevels(32, fx.io);
    fx.ch->WeightPowers(22, fx.io);
    EXPECT_EQ(fx.ch->pSB[3]->fPower[0], 100.0f);
    // Band 21 had power 1, so its weighted power is the weight itself; band 3 lies in the flat
    // part and keeps 100.
    EXPECT_EQ(fx.ch->pSB[21]->fPower[0], fx.io.fBandWeight[21]);
}

TEST(CPrmChTest, ScaleErrorsAreReportedPerSubbandAndCleared)
{
    ChannelFixture fx;
    fx.Level(3, 1.0e7f);
    fx.Level(5, -2.0e7f);
    fx.Level(8, 1.0e9f);
    fx.ch->ComputeLevels(32, fx.io);
    // Set after the levels are computed, so band 8 has a scale but lies outside the range to be
    // quantised and reports no error.
    fx.ch->nSUBS = 8;
    fx.ch->QuantizeScales(fx.sbio, fx.io);
    EXPECT_EQ(fx.msg.str(),
              "CPrmCh::QuantizeScales():\n\tScale factor quantization error in subband 3.\n"
              "CPrmCh::QuantizeScales():\n\tScale factor quantization error in subband 5.\n");
    EXPECT_EQ(fx.sbio.bScaleError, 0);
    // A level above the table ends at its last index, 124 of 125 entries, and the error flag is
    // cleared once reported.
    EXPECT_EQ(fx.ch->pSB[3]->nScaleIdx[0][0], 124);
    EXPECT_EQ(fx.ch->pSB[4]->fScale[0][0], 1.0f);
    EXPECT_FLOAT_EQ(fx.ch->pSB[8]->fScale[0][0], 1.0e9f);  // beyond SUBS: not quantised
}

TEST(CPrmChTest, QuantizeStopsAtTheVqStart)
{
    ChannelFixture fx;
    for (int b = 0; b < 32; ++b) {
        fx.Level(b, 1000.0f);
        // A marker value, so a subband that Quantize skips can be told from one it has processed.
        fx.ch->pSB[b]->nQuant[0] = -99;
    }
    fx.ch->ComputeLevels(32, fx.io);
    fx.ch->QuantizeScales(fx.sbio, fx.io);
    fx.ch->nVQSUB = 0;
    fx.ch->Quantize(fx.sbio, fx.io);
    EXPECT_EQ(fx.ch->pSB[0]->nQuant[0], -99);
    fx.ch->nVQSUB = 12;
    fx.ch->Quantize(fx.sbio, fx.io);
    // VQSUB is an exclusive end: 12 quantises bands 0 to 11 and leaves band 12 with its marker.
    EXPECT_EQ(fx.ch->pSB[11]->nQuant[0], 1);
    EXPECT_EQ(fx.ch->pSB[12]->nQuant[0], -99);
}

TEST(CPrmChTest, ConstructorFailureReleasesAndRethrows)
{
    std::ostringstream msg;
    DTSEncConfig cfg{};
    cfg.pMsgStream = &msg;
    // The negative count makes an allocation inside the subband fail. The inner class reports
    // first, then the channel, and the exception still reaches the caller.
    cfg.nSubFrames = -1;
    PrmChs_IO io;
    EXPECT_THROW(CPrmCh ch(0, 0, 1.5f, &cfg, io), std::bad_alloc);
    EXPECT_EQ(msg.str(), "\t\tDTSSubBandEnc: CSB Constuctor failed !\n"
                         "\t\tDTSSubBandEnc: CPrmCh constructor failed !\n");
}
