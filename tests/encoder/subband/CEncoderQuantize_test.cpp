// Tests of the bit allocation: minimum allocation, water-filling order and limits, the fine
// tuning (raise, lower, move to VQ), and bit counts that agree with the packed frame also with
// the Huffman-coded side information and samples.
#include "EncoderHarness.h"

namespace halloc {
namespace {

// Runs the analysis passes of one frame of `signal`, leaving the encoder ready for the allocation.
void Analyse(EncoderHarness& h, Signal signal) {
    std::mt19937 rng(11);
    FillFrame(h, signal, rng);
    CEncoder& e = *h.enc;
    e.pLFECh->pLfeIn = h.lfeRow.data();
    e.nCoreBits = e.nTotalBits - 14;
    h.cfg.nExtraCh = h.cfg.nXCh;
    e.AnalyseFrame();
}

// Packs what the allocation left, as the driver does, and reads it back.
dtsparse::Frame PackAndParse(EncoderHarness& h) {
    CEncoder& e = *h.enc;
    e.pCmpCh->nBufWords = h.cfg.nFrameWords;
    e.pCmpCh->pWords = h.frame.data();
    e.PackHeader();
    e.PackSubFrames();
    e.pCmpCh->ZeroTail();
    return h.Parse();
}

// 5.1 at 754500 bit/s, set up and analysed.
class AllocationTest : public ::testing::Test {
protected:
    void Analyse(Signal signal = Signal::Noise) {
        h.Setup();
        halloc::Analyse(h, signal);
    }
    dtsparse::Frame PackAndParse() { return halloc::PackAndParse(h); }
    int32_t PackedBits() const { return h.enc->pCmpCh->BitsUsed(); }
    CSB& Sb(int ch, int sb) { return *h.enc->pPrmCh[ch]->pSB[sb]; }

    void SetAllPowers(float p) {
        for (int ch = 0; ch < h.cfg.nPrmCh; ++ch)
            for (int sb = 0; sb < 32; ++sb)
                Sb(ch, sb).fPower[0] = p;
    }

    EncoderHarness h{StreamSetup{48000, 754500, 9, 2}};
};

TEST_F(AllocationTest, MinimumAllocationFollowsTheRateTableAndCostsItsSteps) {
    Analyse();
    CEncoder& e = *h.enc;
    ASSERT_EQ(e.PrmChsIO.pMinAbits, e.PrmChsIO.pMinAbitsMid);  // 150 kbit/s per channel
    const int32_t bits = e.MinimumAllocation();
    int32_t expected = 0;
    for (int ch = 0; ch < 5; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nVQSUB; ++sb) {
            const int m = e.PrmChsIO.pMinAbitsMid[sb];
            ASSERT_EQ(Sb(ch, sb).nAbits[0], m);
            EXPECT_EQ(e.nMinAbitsRec[ch][sb][0], m);
            for (int a = 0; a < m; ++a)
                expected += e.nAbitsCost[a];
        }
    EXPECT_EQ(bits, expected);
    EXPECT_EQ(e.nAbitsCost[0], 14 * h.cfg.nSubSubFrames);  // two 7-bit block codes per subsubframe
}

TEST_F(AllocationTest, BudgetOfZeroOrLessLeavesTheMinimum) {
    Analyse();
    CEncoder& e = *h.enc;
    for (int32_t budget : {0, -5, -10000}) {
        e.MinimumAllocation();
        EXPECT_EQ(e.WaterFillSbFrm(budget), budget);
        for (int sb = 0; sb < e.pPrmCh[0]->nVQSUB; ++sb)
            EXPECT_EQ(Sb(0, sb).nAbits[0], e.PrmChsIO.pMinAbitsMid[sb]);
    }
}

TEST_F(AllocationTest, BudgetBelowTheFloorFailsTheFrame) {
    Analyse();
    EXPECT_THROW(
        {
            try {
                h.enc->WaterFillSbFrm(-10001);
            } catch (char* tag) {
                EXPECT_STREQ(tag, "RunTimeError");
                throw;
            }
        },
        char*);
    EXPECT_EQ(h.Messages(),
              "\n\nCEncoder::WaterFillSbFrm():\n\tBit rate too low to satisfy minimum bit allocation.\n"
              "\tConsider turn on joint intensity coding\n\t\t and/or \n\tReduce the number of active subbands.\n"
              "\tThis occured when encoding core audio (up to 48 kHz).\n");
}

// Of equal powers the lower channel, then the lower subband, gets the step; a step that the
// budget cannot pay ends the subframe.
TEST_F(AllocationTest, EqualPowersServeTheLowerChannelThenTheLowerSubbandFirst) {
    Analyse();
    CEncoder& e = *h.enc;
    e.MinimumAllocation();
    SetAllPowers(0.0f);
    Sb(1, 2).fPower[0] = 1e6f;
    Sb(0, 5).fPower[0] = 1e6f;
    Sb(0, 9).fPower[0] = 1e6f;
    const int a05 = Sb(0, 5).nAbits[0];
    const int a09 = Sb(0, 9).nAbits[0];
    const int a12 = Sb(1, 2).nAbits[0];
    ASSERT_EQ(a05, a09);
    const int32_t budget = e.nAbitsCost[a05] + e.nAbitsCost[a05] - 1;  // one step and a bit
    EXPECT_EQ(e.WaterFillSbFrm(budget), e.nAbitsCost[a05] - 1);
    EXPECT_EQ(Sb(0, 5).nAbits[0], a05 + 1);
    EXPECT_EQ(Sb(0, 9).nAbits[0], a09);
    EXPECT_EQ(Sb(1, 2).nAbits[0], a12);
}

// A saturated subband leaves the race; the loop ends on the saturation hits, never above maxA.
TEST_F(AllocationTest, SaturatedSubbandsLeaveTheRace) {
    Analyse();
    CEncoder& e = *h.enc;
    e.MinimumAllocation();
    SetAllPowers(0.0f);
    Sb(2, 0).fPower[0] = 1e14f;
    const int32_t left = e.WaterFillSbFrm(1000000);
    EXPECT_GT(left, 0);
    const int maxA = e.pQBitsTable->nCount - 1;
    EXPECT_EQ(maxA, 15);  // 4-bit ABITS at this low rate per channel
    EXPECT_EQ(Sb(2, 0).nAbits[0], maxA);
    for (int ch = 0; ch < 5; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nVQSUB; ++sb)
            ASSERT_LE(Sb(ch, sb).nAbits[0], maxA);
}

// Water-filling and fine tuning leave 0..30 bits, and that is what the packed frame shows.
TEST(QuantizeTest, LeavesAtMostThirtyBitsAndCountsMatchThePacking) {
    for (const StreamSetup& setup : {StreamSetup{48000, 754500, 9, 2}, StreamSetup{44100, 1234800, 2, 0}}) {
        for (Signal s : {Signal::Sines, Signal::Noise, Signal::Transients, Signal::Silence}) {
            EncoderHarness h(setup);
            h.Setup();
            Analyse(h, s);
            CEncoder& e = *h.enc;
            const int32_t left = e.Quantize();
            SCOPED_TRACE(std::string(Name(s)) + " at " + std::to_string(setup.fs));
            EXPECT_GE(left, 0);
            EXPECT_LE(left, 30);
            EXPECT_EQ(left, e.BitsLeft(e.nAvailBits));
            PackAndParse(h);
            EXPECT_EQ(e.pCmpCh->BitsUsed(), e.nCoreBits - left);
        }
    }
}

// With a budget that even the minimum cannot meet, lowering ends at the minimum and the highest
// coded subbands move to vector quantisation (without prediction) until the frame fits.
TEST_F(AllocationTest, TightBudgetMovesSubbandsToVectorQuantisation) {
    h.Setup();
    CEncoder& e = *h.enc;
    // Steady tones in every subband, so that prediction pays in the subbands that move.
    for (int ch = 0; ch < 5; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            for (int i = 0; i < h.SbSamples(); ++i)
                h.In(ch, sb)[i] = 1.0e6f * std::sin(0.4f * i + 0.3f * sb + ch);
    e.pLFECh->pLfeIn = h.lfeRow.data();
    h.cfg.nExtraCh = 0;
    e.AnalyseFrame();
    const int vqBefore = e.pPrmCh[0]->nVQSUB;
    int predicted[5][32];
    for (int ch = 0; ch < 5; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            predicted[ch][sb] = e.pPrmCh[ch]->pSB[sb]->nPMode[0];
    e.MinimumAllocation();
    e.nCoreBits = e.FrameBits() + e.MinimumAllocation() + e.AbitsBits() - 300;

    const int32_t left = e.Quantize();

    EXPECT_GE(left, 0);
    EXPECT_LE(left, 30);
    EXPECT_LT(e.pPrmCh[0]->nVQSUB, vqBefore);
    int movedPredicted = 0;
    for (int ch = 0; ch < 5; ++ch) {
        const CPrmCh& c = *e.pPrmCh[ch];
        for (int sb = c.nVQSUB; sb < vqBefore; ++sb) {
            movedPredicted += predicted[ch][sb];
            EXPECT_EQ(c.pSB[sb]->nPMode[0], 0) << ch << "/" << sb;  // a decoder would predict it
            EXPECT_NE(c.pSB[sb]->nHFVQ[0], 255) << ch << "/" << sb;
        }
    }
    EXPECT_GT(movedPredicted, 0);
    const dtsparse::Frame parsed = PackAndParse();
    ExpectFrameMatches(h, parsed);
    EXPECT_EQ(PackedBits(), e.nCoreBits - left);
}

// Even when no budget fits, the first subband stays out of vector quantisation: the header codes
// the VQ start minus one, so a start of 0 would reach a decoder as 32 (no VQ at all).
TEST_F(AllocationTest, StarvedFrameKeepsTheFirstSubbandOutOfVectorQuantisation) {
    Analyse(Signal::Noise);
    CEncoder& e = *h.enc;
    e.nCoreBits = e.FrameBits() / 2;

    e.Quantize();

    const dtsparse::Frame parsed = PackAndParse();
    for (int ch = 0; ch < 5; ++ch) {
        EXPECT_EQ(e.pPrmCh[ch]->nVQSUB, 1) << ch;
        EXPECT_EQ(parsed.core.ch[ch].VqStart(), 1) << ch;
    }
}

int TotalAbits(const CEncoder& e) {
    int total = 0;
    for (int ch = 0; ch < e.pConfig->nPrmCh; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nVQSUB; ++sb)
            total += e.pPrmCh[ch]->pSB[sb]->nAbits[0];
    return total;
}

// Bits found after the water-filling are spent by raising, bits missing are won back by lowering
// (never below the minimum); either way the frame ends 0..30 bits below its budget.
TEST_F(AllocationTest, FineTuningRaisesAndLowersIntoTheWindow) {
    Analyse(Signal::Sines);
    CEncoder& e = *h.enc;
    e.Quantize();
    for (int32_t change : {400, -800}) {
        const int before = TotalAbits(e);
        e.nAvailBits += change;
        const int32_t tuned = e.FineTune(e.BitsLeft(e.nAvailBits));
        SCOPED_TRACE(change);
        EXPECT_GE(tuned, 0);
        EXPECT_LE(tuned, 30);
        EXPECT_EQ(tuned, e.BitsLeft(e.nAvailBits));
        EXPECT_EQ(TotalAbits(e) > before, change > 0);
        for (int ch = 0; ch < 5; ++ch)
            for (int sb = 0; sb < e.pPrmCh[ch]->nVQSUB; ++sb)
                ASSERT_GE(Sb(ch, sb).nAbits[0], e.nMinAbitsRec[ch][sb][0]);
    }
}

struct HuffCase {
    const char* name;
    StreamSetup setup;
    int huffAbits;  // Huffman-coded sample ABITS
};

class HuffmanCountTest : public ::testing::TestWithParam<HuffCase> {};

// With Huffman-coded ABITS, TMODE, scale factors and samples switched on, the counts choose the
// cheapest books, agree bit for bit with the packing, and both decoders decode the frames.
TEST_P(HuffmanCountTest, CountsAgreeWithThePackingAndTheFramesDecode) {
    const HuffCase& hc = GetParam();
    EncoderHarness h(hc.setup);
    h.enc->bHuffAbits = 1;
    h.enc->bHuffTMode = 1;
    h.enc->bHuffScales = 1;
    h.enc->SBsIO.nHuffAbits = hc.huffAbits;
    h.Setup();
    std::mt19937 rng(13);
    bool huffmanSeen = false;
    for (int f = 0; f < 6; ++f) {
        FillFrame(h, f % 2 ? Signal::Noise : Signal::Sines, rng);
        h.EncodeFrame();
        const dtsparse::Frame parsed = h.Parse();
        ExpectFrameMatches(h, parsed);
        for (const auto& c : parsed.core.ch)
            huffmanSeen = huffmanSeen || c.bhuff < 5 || c.thuff < 3 || c.shuff < 5;
    }
    EXPECT_TRUE(huffmanSeen);
    EXPECT_EQ(h.Messages().find("Bits allocated - used"), std::string::npos) << h.Messages();
    ENCTEST_REQUIRE_TOOL("ffmpeg");
    ENCTEST_REQUIRE_TOOL("dcadec");
    const DecodeResult r = DecodeWithFfmpeg(h.stream);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    const DcadecResult d = DecodeWithDcadec(h.stream);
    EXPECT_EQ(d.frames, 6);
    EXPECT_EQ(d.skips, 0);
}

INSTANTIATE_TEST_SUITE_P(Plans, HuffmanCountTest,
                         ::testing::Values(HuffCase{"lowrate_5_1_side", {48000, 754500, 9, 2}, 0},
                                           HuffCase{"lowrate_5_1_samples", {48000, 754500, 9, 2}, 5},
                                           HuffCase{"CD_stereo_samples", {44100, 1234800, 2, 0}, 10}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halloc
