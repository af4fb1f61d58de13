// Tests of the channel set-up: channel objects, wiring, joint coding and surround pair, the
// minimum-allocation table by rate, the minimum bit-rate check, the configuration guards, and
// release after a failed or missing set-up.
#include "EncoderHarness.h"

namespace halloc {
namespace {

// One row pairs a stream set-up with the state expected after it. jointStart and joinx are only
// compared for the channel equal to jointCh, so rows with -1 there expect no joint coding at all.
struct SetupCase {
    const char* name;
    StreamSetup setup;
    int channels;       // CPrmCh objects
    const char* table;  // minimum-allocation table: "low", "mid", "high"
    int surround[2];    // nSurrIdx, or -7 where untouched
    int jointCh;        // joint channel, or -1
    // Expected active count and VQ start of the joint channel, both the same subband.
    int jointStart;
    // Source channel index plus one, so 4 points at pPrmCh[3]; 0 means the channel is not joint
    // coded.
    int joinx;
};

// Divided by the channel count, 754500 bit/s gives 150900 for five channels and 125750 for six,
// both on the mid table, while 1509750 over six gives 251625 and lands on the high one. Only the
// slower XCh row expects joint coding.
const SetupCase kSetups[] = {
    {"DVD_754500_5_1", {48000, 754500, 9, 2}, 5, "mid", {3, 4}, -1, 0, 0},
    {"CD_stereo", {44100, 1234800, 2, 0}, 2, "high", {-7, -7}, -1, 0, 0},
    {"DVD_754500_mono", {48000, 754500, 0, 0}, 1, "high", {-7, -7}, -1, 0, 0},
    {"DVD_1509750_2_2", {48000, 1509750, 8, 0}, 4, "high", {2, 3}, -1, 0, 0},
    {"DVD_754500_5_1_XCh", {48000, 754500, 9, 2, 1}, 6, "mid", {3, 4}, 5, 12, 4},
    {"DVD_1509750_5_1_XCh", {48000, 1509750, 9, 2, 1}, 6, "high", {3, 4}, -1, 0, 0},
};

class SetupTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupTest, ChannelsWiringJointCodingAndMinimumTable) {
    const SetupCase& sc = GetParam();
    EncoderHarness h(sc.setup);
    // The marker goes in before the set-up, so a layout without a surround pair shows that its
    // indexes were left alone.
    h.cfg.nSurrIdx[0] = h.cfg.nSurrIdx[1] = -7;
    h.Setup();
    const CEncoder& e = *h.enc;
    EXPECT_FALSE(e.bNoChannels);
    EXPECT_EQ(e.nXChStartCh, 0);
    // All eight slots are checked, so a stray object beyond the expected channels fails as well as
    // a missing one.
    for (int ch = 0; ch < 8; ++ch)
        EXPECT_EQ(e.pPrmCh[ch] != nullptr, ch < sc.channels) << ch;
    EXPECT_NE(e.pLFECh, nullptr);
    ASSERT_NE(e.pCmpCh, nullptr);
    EXPECT_EQ(e.pCmpCh->nWordBits, e.nWordBits);
    const int32_t* tables[] = {e.PrmChsIO.pMinAbitsLow, e.PrmChsIO.pMinAbitsMid, e.PrmChsIO.pMinAbitsHigh};
    const std::string names[] = {"low", "mid", "high"};
    // The table is identified by its address, not by its contents.
    for (int i = 0; i < 3; ++i)
        if (names[i] == sc.table) {
            EXPECT_EQ(e.PrmChsIO.pMinAbits, tables[i]);
        }
    EXPECT_EQ(h.cfg.nSurrIdx[0], sc.surround[0]);
    EXPECT_EQ(h.cfg.nSurrIdx[1], sc.surround[1]);
    for (int ch = 0; ch < sc.channels; ++ch) {
        const CPrmCh& c = *e.pPrmCh[ch];
        // A joint channel stops at the joint start, with no VQ subbands of its own; the others
        // take the encoder-wide limits.
        const bool joint = ch == sc.jointCh;
        EXPECT_EQ(c.nJOINX, joint ? sc.joinx : 0) << ch;
        EXPECT_EQ(c.nSUBS, joint ? sc.jointStart : e.nSubbands) << ch;
        EXPECT_EQ(c.nVQSUB, joint ? sc.jointStart : e.VQSB) << ch;
        EXPECT_EQ(e.nChSUBS[ch], c.nSUBS);
        EXPECT_EQ(e.nChVQSUB[ch], c.nVQSUB);
        for (int sb = 0; sb < 32; ++sb) {
            const CSB& b = *c.pSB[sb];
            ASSERT_EQ(b.pInBase, h.cfg.pSbIn[ch][sb]);
            // pInBase keeps the start of the input row while pIn skips its first four samples;
            // pRec has no such offset.
            ASSERT_EQ(b.pIn, h.cfg.pSbIn[ch][sb] + 4);
            ASSERT_EQ(b.pRec, h.cfg.pSbRec[ch][sb]);
        }
    }
    EXPECT_EQ(h.Messages(), "");
}

// The name becomes part of the test name, so it must be unique in the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plans, SetupTest, ::testing::ValuesIn(kSetups),
                         [](const auto& param) { return std::string(param.param.name); });

// The source of the joint extension channel (the left surround) has 26 active subbands.
TEST(SetupJointTest, JointExtensionChannelCodesFromSubband12OfTheLeftSurround) {
    EncoderHarness h({48000, 754500, 9, 2, 1});
    h.Setup();
    // With the start at 12 and 26 subbands in the source, subbands 12 to 25 are left to joint
    // coding.
    EXPECT_EQ(h.enc->nJointStartExt, 12);
    EXPECT_EQ(h.enc->pPrmCh[3]->nSUBS, 26);
    EXPECT_EQ(h.enc->pPrmCh[5]->nJOINX, 4);
}

// A budget that cannot hold the side information and most of the minimum allocation is refused;
// the set-up leaves no channel objects behind and the encoder still deletes cleanly.
TEST(SetupFailureTest, RateTooLowForTheMinimumAllocationIsRefused) {
    EncoderHarness h({48000, 754500, 9, 2});
    // The budget is replaced before Setup, because the rate check runs inside it.
    h.enc->nCoreBits = 2500;
    try {
        h.Setup();
        FAIL() << "set-up passed";
    } catch (char* tag) {
        EXPECT_STREQ(tag, "EncoderConfigError");
    }
    // The last line also ends the messages of the joint-coding guards; the text before it comes
    // from the check that refused.
    EXPECT_EQ(h.Messages(),
              "\nCEncoder::CEncoder():\n\tBit rate too low to satisfy minimum bit allocation.\n"
              "\tConsider turn on joint intensity coding\n\t\t and/or \n\tReduce the number of active subbands.\n"
              "\t\tDTSSubBandEnc: CEncoder::SetupAudioChSubb() failed !\n");
    // The flag is also set on an encoder that was never set up, so it tells that no channels
    // exist, not why.
    EXPECT_TRUE(h.enc->bNoChannels);
    for (CPrmCh* ch : h.enc->pPrmCh)
        EXPECT_EQ(ch, nullptr);
    EXPECT_EQ(h.enc->pLFECh, nullptr);
    EXPECT_EQ(h.enc->pCmpCh, nullptr);
    // The channel count stays at 5 although the objects are gone, so it cannot serve as a test for
    // their presence.
    EXPECT_EQ(h.cfg.nPrmCh, 5);
}

// The rate check counts the frame as it is coded: a budget just above the limit passes.
TEST(SetupFailureTest, RateJustAboveTheLimitPasses) {
    EncoderHarness probe({48000, 754500, 9, 2});
    probe.Setup();
    CEncoder& e = *probe.enc;
    const int32_t minBits = e.MinimumAllocation();
    // Only 80 percent of the minimum allocation has to fit, rounded up to whole bits: a minimum of
    // 1001 bits would count as 801. The limit itself passes and one bit less is refused.
    const int32_t limit = e.FrameBits() + static_cast<int32_t>(std::ceil(0.8 * minBits)) + e.AbitsBits();

    EncoderHarness at({48000, 754500, 9, 2});
    at.enc->nCoreBits = limit;
    EXPECT_NO_THROW(at.Setup());
    EncoderHarness below({48000, 754500, 9, 2});
    below.enc->nCoreBits = limit - 1;
    EXPECT_THROW(below.Setup(), char*);
}

TEST(SetupFailureTest, EncoderWithoutSetupDeletesCleanly) {
    EncoderHarness h({48000, 1509750, 9, 2});
    // The real check is the destructor of the harness at the end of the scope, which runs without
    // any channel objects.
    EXPECT_TRUE(h.enc->bNoChannels);
}

struct GuardCase {
    const char* name;
    StreamSetup setup;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*configure)(CEncoder&);
    // Holds only the guard's own text; the test appends the closing line shared by failed set-ups.
    const char* message;
};

const GuardCase kGuards[] = {
    {"AMODE3_with_SUMF",
     {48000, 1509750, 3, 0},
     [](CEncoder& e) { e.SUMF = 1; },
     "CEncoder::CEncode():\n\tWhen AMODE=3, the left and right channels are already \n\tsum/difference encoded, so can not "
     "turn the front \n\tsum/difference mode on.\n"},
    {"front_joint_with_SUMF",
     {48000, 1509750, 2, 0},
     [](CEncoder& e) {
         e.SUMF = 1;
         e.nJointStartFront = 20;
     },
     "CEncoder::CEncode():\nERROR in configuration of FRONT channels:\n\n\t sum/diff and joint intensity coding do not mix.\n"},
    {"surround_joint_with_SUMS",
     {48000, 1509750, 8, 0},
     [](CEncoder& e) {
         e.SUMS = 1;
         e.nJointStartSurround = 20;
     },
     "CEncoder::CEncode():\nERROR in configuration of SURROUNDING channels:\n\n\tsum/diff and joint intensity coding do not "
     "mix.\n"},
    {"joint_source_too_narrow",
     {48000, 754500, 9, 2, 1},
     [](CEncoder& e) { e.nJointStartExt = 30; },
     "CEncoder::CEncoder() --- Joint intensity coding set up error:\n\tNumber of active subbands in sourch channel #3 = 26 "
     "is smaller than that (30) in the joint channel #5"},
};

class JointGuardTest : public ::testing::TestWithParam<GuardCase> {};

// Configurations that no plan produces are refused by the joint-coding set-up.
TEST_P(JointGuardTest, RefusedWithItsMessage) {
    const GuardCase& gc = GetParam();
    EncoderHarness h(gc.setup);
    gc.configure(*h.enc);
    EXPECT_THROW(h.Setup(), char*);
    EXPECT_EQ(h.Messages(), std::string(gc.message) + "\t\tDTSSubBandEnc: CEncoder::SetupAudioChSubb() failed !\n");
    EXPECT_TRUE(h.enc->bNoChannels);
}

INSTANTIATE_TEST_SUITE_P(Guards, JointGuardTest, ::testing::ValuesIn(kGuards),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halloc
