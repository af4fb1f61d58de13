// CEncoder construction: configuration checks, corrections, frame plan and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "CEncoder.h"
#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "StreamConfig.h"

namespace {

// Builds CEncoder objects from DTSEncConfig records and checks the encoder's fields, the values
// the constructor writes back into the record, and the text it sends to the message stream. Config
// owns both the record and the stream, Construct turns a thrown tag into a string, and
// MustConstruct expects that string to be empty. Accepted configurations come first, partly driven
// by a table of expected results; refused ones follow, each made by mutating a valid 5.1 record.
// Since construction overwrites its own inputs, such as the bit rate and dialog normalisation,
// every construction gets a fresh Config.
const std::string kCtorFailed = "\t\tDTSSubBandEnc: CEncoder Constuctor failed !\n";

// A record as a caller leaves it: never cleared, only the input fields written.
struct Config {
    // The record is given this stream's address, so the stream has to stay at one place in memory
    // for as long as the record is used.
    std::ostringstream msg;
    std::unique_ptr<DTSEncConfig> cfg = std::make_unique<DTSEncConfig>();

    Config(int fs, int rate, int amode, int lfe, int inputs) {
        // Fills every byte with 0x5a, so a field that is read before anyone has written it holds a
        // conspicuous value instead of a zero that could pass for a default. The cast to void*
        // keeps compilers from warning about memset on a class type.
        std::memset(static_cast<void*>(cfg.get()), 0x5a, sizeof(DTSEncConfig));
        enctest::FillMode2Record(*cfg, &msg, fs, rate, amode, lfe);
        // Set after the fill helper, so the number of input channels can disagree with the layout;
        // the channel-count tests depend on that.
        cfg->nInputCh = inputs;
    }
    // Gives access to the record, so c->field is a record field while c.msg is the captured text.
    DTSEncConfig* operator->() { return cfg.get(); }
};

Config Stereo(int fs, int rate) {
    // Returning a temporary builds the Config directly in the caller's variable. A move would give
    // the stream a new address and leave the record pointing at the old one.
    return Config(fs, rate, 2, 0, 2);
}
Config FiveOne(int fs, int rate) {
    // AMODE 9 has five primary channels; with the LFE channel that makes the six inputs.
    return Config(fs, rate, 9, 2, 6);
}

// Constructs the encoder; answers the thrown tag ("" when it succeeded).
std::string Construct(Config& c, std::unique_ptr<CEncoder>& enc) {
    try {
        // The assignment happens only after the constructor returns, so enc keeps its earlier
        // value, null in these tests, when construction throws.
        enc = std::make_unique<CEncoder>(c.cfg.get());
    } catch (char* tag) {
        // Only a thrown char* is caught here, and it is copied into a string. An exception of
        // another type passes through and fails the test.
        return tag;
    }
    return "";
}

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failure it
// therefore still returns, with a null pointer, and the captured messages are printed with the
// failure.
std::unique_ptr<CEncoder> MustConstruct(Config& c) {
    std::unique_ptr<CEncoder> enc;
    const std::string tag = Construct(c, enc);
    EXPECT_EQ(tag, "") << c.msg.str();
    return enc;
}

// ---- the results table of mode 2 ----

struct PlanRow {
    // Input side of a row: what the caller asks for, before the constructor corrects the rate.
    int fs, rate, amode, lfe, inputs;
    // Expected results. At 48 kHz a corrected rate of 754500 gives 754500 * 512 / 48000 = 8048
    // total bits, and 8048 / 8 = 1006 for fsize. On CD, 28672 bits in 14-bit words need 2048 words
    // of two bytes, hence 4096 frame bytes.
    int wordBits, frameSize, inFrameSize, totalBits, coreBits, fsize, bitRate, coreBitRate, frameBytes;
};

class Mode2Plan : public testing::TestWithParam<PlanRow> {};

TEST_P(Mode2Plan, MatchesTheResultsTable) {
    const PlanRow& r = GetParam();
    Config c(r.fs, r.rate, r.amode, r.lfe, r.inputs);
    c->nFrameSize = 4096;  // the caller's frame size is ignored
    auto enc = MustConstruct(c);
    // Stops here on a failed construction, since the checks below dereference enc.
    ASSERT_TRUE(enc);
    EXPECT_EQ(enc->nWordBits, r.wordBits);
    EXPECT_EQ(c->nFrameSize, r.frameSize);
    // Input samples per frame double at 88200 and 96000 Hz while the frame size stays put: 512
    // becomes 1024 at 96 kHz, and 1024 becomes 2048 at 88.2 kHz.
    EXPECT_EQ(c->nInFrameSize, r.inFrameSize);
    EXPECT_EQ(enc->nTotalBits, r.totalBits);
    EXPECT_EQ(enc->nCoreBits, r.coreBits);
    // Not always nTotalBits / 8. At the higher DVD rate the bits follow from 1506750 b/s (16072),
    // but 2013 bytes are 16104 bits, which matches the nominal 1509750 b/s.
    EXPECT_EQ(enc->nFSIZE, r.fsize);
    EXPECT_EQ(c->nBitRate, r.bitRate);
    // The core rate is the core's share of the bits over one frame: 6840 * 48000 / 512 = 641250.
    // Without a high-rate extension it equals the full bit rate.
    EXPECT_EQ(enc->nCoreBitRate, r.coreBitRate);
    EXPECT_EQ(c->nFrameBytes, r.frameBytes);
    EXPECT_EQ(c->nOutWordBits, 16);
    EXPECT_EQ(c->nQMFPerfect, 0);
    EXPECT_TRUE(enc->bNoChannels);
    EXPECT_FALSE(enc->bCtorFailed);
}

// The rows cover both CD rates, both DVD rates at 48 and 96 kHz, and the two sides of the 1000000
// b/s switch. At 96 kHz the core share also depends on the layout: at the higher rate 5.1 keeps
// 13656 of 16072 bits, stereo 13176.
INSTANTIATE_TEST_SUITE_P(
    Rows, Mode2Plan,
    testing::Values(PlanRow{44100, 754500, 2, 0, 2, 14, 1024, 1024, 28672, 28672, 3584, 1234800, 1234800, 4096},
                    PlanRow{88200, 1234800, 2, 0, 2, 14, 1024, 2048, 28672, 23793, 3584, 1234800, 1024679, 4096},
                    PlanRow{48000, 1000000, 2, 0, 2, 16, 512, 512, 8048, 8048, 1006, 754500, 754500, 2048},
                    PlanRow{48000, 1000001, 2, 0, 2, 16, 512, 512, 16072, 16072, 2013, 1506750, 1506750, 2048},
                    PlanRow{96000, 754500, 2, 0, 2, 16, 512, 1024, 8048, 6840, 1006, 754500, 641250, 2048},
                    PlanRow{96000, 1509750, 9, 2, 6, 16, 512, 1024, 16072, 13656, 2013, 1506750, 1280250, 2048},
                    PlanRow{96000, 1509750, 2, 0, 2, 16, 512, 1024, 16072, 13176, 2013, 1506750, 1235250, 2048},
                    PlanRow{48000, 754500, 9, 2, 6, 16, 512, 512, 8048, 8048, 1006, 754500, 754500, 2048}));

TEST(CEncoderPlan, BitStreamModeOneDeliversFSIZEBytes) {
    Config c = FiveOne(48000, 1509750);
    // With mode 1 the frame is delivered without padding, so its byte count is nFSIZE, 2013,
    // instead of the 2048 seen in the results table.
    c->nBitStreamMode = 1;
    auto enc = MustConstruct(c);
    EXPECT_EQ(c->nFrameBytes, 2013);
    EXPECT_EQ(c->nBitStreamMode, 1);
}

TEST(CEncoderPlan, CDForcesPaddingAndItsRate) {
    Config c = Stereo(44100, 754500);
    // Asks for unpadded frames, which a CD stream does not allow; the constructor is expected to
    // put the mode back to 0 and pad 3584 bytes to 4096.
    c->nBitStreamMode = 1;
    auto enc = MustConstruct(c);
    EXPECT_EQ(c.msg.str(),
              "CEncoder::CEncoder():\n\tChanging bit rate to 1234800 b/s as the only valid "
              "bit-rate for DTS on CDs\n");
    EXPECT_EQ(c->nBitStreamMode, 0);
    EXPECT_EQ(c->nFrameBytes, 4096);
    EXPECT_EQ(enc->nSFREQ, 8);
    EXPECT_EQ(enc->nRATE, 22);
}

TEST(CEncoderPlan, DefaultRateFollowsTheLayout) {
    // A rate of 0 asks for the default. It is filled in silently, unlike a wrong explicit rate,
    // which is replaced with a message.
    Config full = FiveOne(48000, 0);
    auto enc = MustConstruct(full);
    EXPECT_EQ(full.msg.str(), "");
    EXPECT_EQ(full->nBitRate, 1506750);
    EXPECT_EQ(enc->nFSIZE, 2013);
    EXPECT_EQ(enc->nPModeSubbands, 15);
    EXPECT_EQ(enc->VQSB, 28);
    EXPECT_EQ(enc->nRATE, 24);
    // The count is summed over the channels: 20 subbands in each of the five primary channels.
    EXPECT_EQ(enc->nTModeSubbands, 20 * 5);

    Config half = Stereo(48000, 0);
    auto encHalf = MustConstruct(half);
    EXPECT_EQ(half->nBitRate, 754500);
    EXPECT_EQ(encHalf->nRATE, 15);

    // The layout does not matter on CD: 5.1 gets the same 1234800 b/s that stereo gets.
    Config cd = FiveOne(44100, 0);
    auto encCd = MustConstruct(cd);
    EXPECT_EQ(cd.msg.str(), "");
    EXPECT_EQ(cd->nBitRate, 1234800);
    EXPECT_EQ(encCd->nSubbands, 29);
    EXPECT_EQ(encCd->nPModeSubbands, 25);
}

TEST(CEncoderPlan, DVDRateWarningsNameTheChosenRate) {
    const std::string tail = " b/s as the closest \n\tto one of two valid bit-rates for DTS on DVDv\n";
    // 1000000 is the last rate that goes down to 754500; one bit per second more goes up.
    Config low = Stereo(48000, 1000000);
    // The encoder is destroyed at the end of this statement. The record and its messages live in
    // the Config, so they can still be read.
    MustConstruct(low);
    EXPECT_EQ(low.msg.str(), "CEncoder::CEncoder():\n\tChanging bit rate to 754500" + tail);
    Config high = Stereo(48000, 1000001);
    MustConstruct(high);
    // The text names the nominal 1509750 b/s, while the record ends up holding 1506750, as the
    // results table shows.
    EXPECT_EQ(high.msg.str(), "CEncoder::CEncoder():\n\tChanging bit rate to 1509750" + tail);
    Config exact = Stereo(48000, 754500);
    MustConstruct(exact);
    EXPECT_EQ(exact.msg.str(), "");
}

TEST(CEncoderPlan, HalfRateLayoutsByAMODE) {
    struct Row {
        // The tmode value is per channel and is multiplied by the number of primary channels in
        // the check below.
        int amode, lfe, inputs, vqsb, subbands, tmode, pmode;
    };
    for (const Row& r : {Row{9, 2, 6, 20, 26, 1, 20}, Row{8, 0, 4, 25, 28, 10, 20}, Row{7, 0, 4, 25, 28, 10, 20},
                         Row{6, 0, 3, 32, 32, 15, 25}, Row{5, 0, 3, 32, 32, 15, 25}, Row{0, 0, 1, 32, 32, 20, 28}}) {
        Config c(48000, 754500, r.amode, r.lfe, r.inputs);
        auto enc = MustConstruct(c);
        // Read after construction, because the constructor derives the number of primary channels
        // from AMODE.
        const int prm = c->nPrmCh;
        EXPECT_EQ(enc->VQSB, r.vqsb) << r.amode;
        EXPECT_EQ(enc->nSubbands, r.subbands) << r.amode;
        // The transient-mode count cannot exceed the subbands below VQSB, hence the minimum. For
        // AMODE 9 this gives min(1, 20) * 5 = 5.
        EXPECT_EQ(enc->nTModeSubbands, std::min(r.tmode, r.vqsb) * prm) << r.amode;
        EXPECT_EQ(enc->nPModeSubbands, r.pmode) << r.amode;
        EXPECT_EQ(enc->nJointStartExt, 12) << r.amode;
        EXPECT_EQ(enc->nJointStartFront, 32) << r.amode;
    }
}

TEST(CEncoderPlan, LowRatePerChannelNarrowsScalesAndAllocation) {
    Config five = FiveOne(48000, 754500);  // 150 kbit/s per primary channel
    auto enc = MustConstruct(five);
    EXPECT_EQ(enc->bLowRate, 1);
    EXPECT_EQ(five->nScaleBits, 6);
    EXPECT_EQ(five->nAbitsBits, 4);
    // Table sizes must fit the code widths: 63 entries fit 6 bits and 16 fit 4 bits. The wider
    // setting below uses 125 entries in 7 bits and 25 in 5 bits.
    EXPECT_EQ(enc->SBsIO.pScaleTable->nCount, 63);
    EXPECT_EQ(enc->pQBitsTable->nCount, 16);

    Config two = Stereo(48000, 754500);  // 377 kbit/s per primary channel
    auto enc2 = MustConstruct(two);
    EXPECT_EQ(enc2->bLowRate, 0);
    EXPECT_EQ(two->nScaleBits, 7);
    EXPECT_EQ(two->nAbitsBits, 5);
    EXPECT_EQ(enc2->SBsIO.pScaleTable->nCount, 125);
    EXPECT_EQ(enc2->pQBitsTable->nCount, 25);
    // The 96 kHz scale table keeps the narrow 6-bit form even when the core uses 7 bits.
    EXPECT_EQ(two->nScaleBits96, 6);
    EXPECT_EQ(enc2->SBsIO.pScaleTable96->nCount, 63);
}

TEST(CEncoderPlan, SubframeLayoutAndStepCosts) {
    Config dvd = Stereo(48000, 754500);
    auto enc = MustConstruct(dvd);
    // 512 samples over 32 subbands leave 16 per subband, split as 1 subframe * 2 sub-subframes * 8
    // samples. The later factors are the reciprocals of these counts.
    EXPECT_EQ(enc->SBsIO.nSbSamples, 16);
    EXPECT_EQ(dvd->nSubFrames, 1);
    EXPECT_EQ(dvd->nSubSubFrames, 2);
    EXPECT_EQ(dvd->nSubFrameSize, 512);
    EXPECT_EQ(dvd->nSubSubFrameSize, 8);
    EXPECT_FLOAT_EQ(dvd->fInvSubSubFrames, 0.5f);
    EXPECT_FLOAT_EQ(dvd->fInvSubSubFrameSize, 0.125f);
    EXPECT_EQ(enc->nHalfSubSubFrames, 1);
    // The cost of an allocation step covers the whole subframe, so it grows with the
    // sub-subframes: 28 bits for two here, 56 for four on CD below.
    EXPECT_EQ(enc->nAbitsCost[0], 28);
    EXPECT_EQ(enc->nAbitsCost[25], 16);
    EXPECT_EQ(enc->nFramePeriods, 252);
    EXPECT_EQ(enc->nBlocksPerSubSubFrame, 2);
    EXPECT_FLOAT_EQ(enc->fAllocFactor, 1.0f);
    EXPECT_FLOAT_EQ(enc->fChannelThreshold, 1.5f);
    const int selBooks[10] = {1, 3, 3, 3, 3, 7, 7, 7, 7, 7};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(dvd->nSelBooks[k], selBooks[k]);

    Config cd = Stereo(44100, 1234800);
    auto encCd = MustConstruct(cd);
    // A CD frame has 1024 samples, or 32 per subband, which takes four sub-subframes of 8 instead
    // of two.
    EXPECT_EQ(cd->nSubSubFrames, 4);
    EXPECT_EQ(encCd->nAbitsCost[0], 56);
    EXPECT_EQ(encCd->nFramePeriods, 1024);
}

TEST(CEncoderPlan, HighRatesSignalTheExtension) {
    Config c = Stereo(96000, 1509750);
    auto enc = MustConstruct(c);
    EXPECT_EQ(enc->EXT_AUDIO, 1);
    EXPECT_EQ(enc->EXT_AUDIO_ID, 2);
    // The core header carries the code of the halved rate: 96 kHz is signalled as 48 kHz (13), and
    // 88.2 kHz below as 44.1 kHz (8).
    EXPECT_EQ(enc->nSFREQ, 13);
    EXPECT_EQ(enc->nX96ReserveBits, 32);
    // 2896 is what the core leaves of the frame, 16072 - 13176 in the results table; the reserve
    // of 32 is then taken off, leaving 2864.
    EXPECT_EQ(enc->nExtBits, 2896 - 32);
    EXPECT_EQ(enc->nExtBudget, 2896 - 32);  // set by the set-up, then lowered by the reserve
    // 2892.96 equals 0.18 * 16072, a fraction of the total bits that has not been rounded; it is
    // lowered by the same reserve.
    EXPECT_FLOAT_EQ(enc->fExtBudgetMin, 2892.96f - 32);
    // Bits rounded up to whole bytes: (2864 + 7) / 8 = 358.
    EXPECT_EQ(enc->nFSIZE96, (2896 - 32 + 7) / 8);
    EXPECT_EQ(c->nAbitsBits96, 4);
    EXPECT_EQ(c->nAbitsLimit96, 8);
    EXPECT_EQ(enc->nX96Low, 20250);
    EXPECT_EQ(enc->nX96High, 48000);

    Config cd = Stereo(88200, 1234800);
    auto encCd = MustConstruct(cd);
    EXPECT_EQ(encCd->nX96Low, 18000);
    EXPECT_EQ(encCd->nX96ReserveBits, 224);
    EXPECT_EQ(cd->nAbitsBits96, 4);
    EXPECT_EQ(encCd->nSFREQ, 8);

    Config half = Stereo(96000, 754500);
    MustConstruct(half);
    // At the lower DVD rate the extension's allocation codes shrink from 4 bits to 3.
    EXPECT_EQ(half->nAbitsBits96, 3);

    Config low = Stereo(48000, 754500);
    auto encLow = MustConstruct(low);
    // At 48 kHz there is no extension, so the flag, the identifier, the size and the budget must
    // all be zero.
    EXPECT_EQ(encLow->EXT_AUDIO, 0);
    EXPECT_EQ(encLow->EXT_AUDIO_ID, 0);
    EXPECT_EQ(encLow->nFSIZE96, 0);
    EXPECT_EQ(encLow->nExtBudget, 0);
}

TEST(CEncoderPlan, ExtensionChannelsReserveBitsAndSignalXCh) {
    // Seven inputs: five primary channels, the LFE channel and one extended channel.
    Config c(48000, 1509750, 9, 2, 7);
    c->nXCh = 1;
    auto enc = MustConstruct(c);
    EXPECT_EQ(c->nExtraCh, 1);
    EXPECT_EQ(enc->nXChReserveBits, 32);
    // The reserve comes out of the core's share only; the total for the frame stays at 16072.
    EXPECT_EQ(enc->nCoreBits, 16072 - 32);
    EXPECT_EQ(enc->nTotalBits, 16072);
    EXPECT_EQ(enc->EXT_AUDIO, 1);
    // An identifier of 0 also appears when there is no extension, so it means something only
    // together with EXT_AUDIO.
    EXPECT_EQ(enc->EXT_AUDIO_ID, 0);
}

TEST(CEncoderPlan, DialNormBecomesVERNUMAndDIALNORM) {
    struct Row {
        int in, vernum, code;
    };
    // The input range is split in two. Values 16 to 31 give VERNUM 7 and code 31 - value; 0 to 15
    // give VERNUM 6 and code 15 - value. The rows are the ends of both halves.
    for (const Row& r : {Row{31, 7, 0}, Row{16, 7, 15}, Row{15, 6, 0}, Row{0, 6, 15}}) {
        Config c = Stereo(48000, 754500);
        c->nDialNorm = r.in;
        auto enc = MustConstruct(c);
        EXPECT_EQ(enc->VERNUM, r.vernum) << r.in;
        EXPECT_EQ(c->nDialNorm, r.code) << r.in;
    }
}

TEST(CEncoderPlan, PCMResolutionBecomesTheHeaderCode) {
    struct Row {
        int bits, es, code;
    };
    for (const Row& r : {Row{16, 0, 0}, Row{20, 0, 2}, Row{24, 0, 6}, Row{16, 1, 1}, Row{20, 1, 3}, Row{24, 1, 5}}) {
        // ES needs one more input channel. With only six, the matrix ES path would be taken
        // instead.
        Config c(48000, 1509750, 9, 2, 6 + r.es);
        c->nPCMR = r.bits;
        c->nES = r.es;
        auto enc = MustConstruct(c);
        EXPECT_EQ(c->nPCMR, r.code) << r.bits << "/" << r.es;
        // The record's nPCMR is replaced by the code, so the encoder keeps the real word length
        // separately.
        EXPECT_EQ(enc->nPCMBits, r.bits);
    }
}

TEST(CEncoderPlan, ESAndPhaseShiftCorrections) {
    Config es(48000, 1509750, 9, 2, 7);
    // Any positive ES value counts as a flag and becomes 1, adding one extra channel, not three.
    es->nES = 3;
    es->nPhaseShift = -1;
    auto enc = MustConstruct(es);
    EXPECT_EQ(es->nES, 1);
    EXPECT_EQ(es->nExtraCh, 1);
    EXPECT_EQ(es->nPhaseShift, 1);
    // The seventh input carries the ES channel, so nothing is assumed to be mixed in beforehand.
    EXPECT_EQ(enc->bMatrixES, 0);

    Config plain = FiveOne(48000, 1509750);
    // Without ES the phase shift has no use and is reset to 0, whatever the caller asked for.
    plain->nPhaseShift = 5;
    MustConstruct(plain);
    EXPECT_EQ(plain->nPhaseShift, 0);
    EXPECT_EQ(plain->nExtraCh, 0);
}

TEST(CEncoderPlan, RearAttenuationNeedsASurroundPair) {
    Config four(48000, 1509750, 7, 0, 4);
    four->nRearAtten = 1;
    MustConstruct(four);
    // AMODE 7 and 8 both take four inputs here, but the attenuation survives only with AMODE 8.
    EXPECT_EQ(four->nRearAtten, 0);
    Config quad(48000, 1509750, 8, 0, 4);
    quad->nRearAtten = 1;
    MustConstruct(quad);
    EXPECT_EQ(quad->nRearAtten, 1);
}

TEST(CEncoderPlan, MatrixESWithSixInputs) {
    Config c = FiveOne(48000, 1509750);
    // ES is requested with one input too few. This is accepted as a pre-mixed surround pair rather
    // than refused.
    c->nES = 1;
    auto enc = MustConstruct(c);
    EXPECT_EQ(c.msg.str(),
              "CEncoder::CEncoder():\n"
              "\tEncoder is configured to expect the left and right total surround mix i.e.,\n"
              "\tit is assumed that the extended surround channels are already mixed into  \n"
              "\tthe left and right surround channels and provided in the corresponding \n\tinput files !\n"
              "\tThe encoded bit stream will have the ES flag set and the encoder \n"
              "\twill NOT perform any additional mixing on these channels.\n");
    EXPECT_EQ(c->nES, 0);
    EXPECT_EQ(c->nExtraCh, 0);
    EXPECT_EQ(c->nPhaseShift, 0);
    EXPECT_EQ(enc->bMatrixES, 1);
    // The header still signals ES: 5 is the code for 24 bits with ES in the resolution test,
    // although nES itself is now 0.
    EXPECT_EQ(c->nPCMR, 5);
}

TEST(CEncoderPlan, ExtraInputsOnlyWarn) {
    Config c(48000, 754500, 2, 0, 6);
    MustConstruct(c);
    EXPECT_EQ(c.msg.str(),
              "CEncoder::CEncoder():\n\tEncoder is configured to expect 2 channels; \n"
              "\tInput audio files provide 6 channels;\n"
              "\tThe extra channels will not be used --- this is a warning !\n");
    // The surplus inputs do not raise the channel count; AMODE 2 still gives two.
    EXPECT_EQ(c->nPrmCh, 2);
}

// ---- configurations that fail: every message byte for byte, then the constructor's own line ----

struct FailRow {
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*mutate)(DTSEncConfig&);
    const char* message;
};

class CEncoderRefuses : public testing::TestWithParam<FailRow> {};

TEST_P(CEncoderRefuses, WithItsMessage) {
    Config c = FiveOne(48000, 1509750);
    GetParam().mutate(*c.cfg);
    std::unique_ptr<CEncoder> enc;
    EXPECT_EQ(Construct(c, enc), "EncoderConfigError");
    // The whole text is compared, so a mutation must not trigger any other warning or correction
    // on the way to its fault.
    EXPECT_EQ(c.msg.str(), std::string(GetParam().message) + kCtorFailed);
}

const std::string kExpect = "CEncoder::CEncoder():\n\tEncoder is configured to expect ";

INSTANTIATE_TEST_SUITE_P(
    Rows, CEncoderRefuses,
    testing::Values(
        FailRow{"NoLayout", [](DTSEncConfig& c) { c.AMODE = -1; },
                "CEncoder::CEncoder()\n\tPlease Specify Channel Layout e.g., -l3/2/.1 for 5.1 case.\n"},
        FailRow{"LayoutOutOfRange", [](DTSEncConfig& c) { c.AMODE = 12; },
                "CEncoder::CEncoder()\n\tChannel layout AMODE=12 is not supported: it must be between 0-9 !\n"},
        FailRow{"NegativeES", [](DTSEncConfig& c) { c.nES = -1; },
                "CEncoder::CEncoder():\n\tThe number of extended channels and the ES flag must not be negative !\n"},
        FailRow{"NegativeXCh", [](DTSEncConfig& c) { c.nXCh = -2; },
                "CEncoder::CEncoder():\n\tThe number of extended channels and the ES flag must not be negative !\n"},
        FailRow{"OtherModeWithoutRate",
                [](DTSEncConfig& c) {
                    c.nEncMode = 1;
                    // The missing rate matters only outside mode 2, which would choose a default.
                    // It is reported before the unsupported mode.
                    c.nBitRate = 0;
                },
                "CEncoder::CEncoder()\n\tPlease Specify Desired Bit-rate i.e., 1536000 b/s\n"},
        FailRow{"OtherMode", [](DTSEncConfig& c) { c.nEncMode = 3; },
                "CEncoder::CEncoder():\n\tEncoder mode 3 is not supported: only mode 2 (DTS on CD or DVD-video) is.\n"},
        FailRow{"CD882NotStereo",
                [](DTSEncConfig& c) {
                    c.nSampFreq = 88200;
                    // The one valid CD rate, so no rate-change message comes before the fault.
                    c.nBitRate = 1234800;
                },
                "CEncoder::CEncoder():\n\tDTS CD @88.2 kHz allows 2.0 channel configuration only.\n"},
        FailRow{
            "DVD96HalfRateFiveChannels",
            [](DTSEncConfig& c) {
                c.nSampFreq = 96000;
                c.nBitRate = 754500;
                c.AMODE = 5;
                c.nLFE = 0;
                // Matches the three-channel layout, so the rate and layout are the only conflict.
                c.nInputCh = 3;
            },
            "\nCEncoder::SetupDVDvideo():\n\tThis bit rate of 754500 bps is valid only for max 2 channels @96kHz on DVD.\n"},
        FailRow{"Rate32k", [](DTSEncConfig& c) { c.nSampFreq = 32000; },
                "\nSampling frequency of 32000 Hz is not supported by either CD or DVD.\n"},
        FailRow{"DialNormAbove", [](DTSEncConfig& c) { c.nDialNorm = 32; },
                "CEncoder::CEncoder()\n\tDialog normalisation parameter must be between 0-31 !\n"},
        FailRow{"DialNormBelow", [](DTSEncConfig& c) { c.nDialNorm = -1; },
                "CEncoder::CEncoder()\n\tDialog normalisation parameter must be between 0-31 !\n"},
        FailRow{"LFE128", [](DTSEncConfig& c) { c.nLFE = 1; },
                "\nCEncoder::CEncoder:\n\tLFE flag is set to one which indicates 128 interpolation.\n"
                "\tBut this is not enabled for now.\n"},
        FailRow{
            "LFECode3", [](DTSEncConfig& c) { c.nLFE = 3; },
            "\nCEncoder::CEncoder:\n\tLFE flag 3 is not supported: it must be 0 (no LFE) or 2 (64 interpolation) !\n"},
        FailRow{
            "NegativeLFE", [](DTSEncConfig& c) { c.nLFE = -2; },
            "\nCEncoder::CEncoder:\n\tLFE flag -2 is not supported: it must be 0 (no LFE) or 2 (64 interpolation) !\n"},
        FailRow{"TooFewInputsWithLFE", [](DTSEncConfig& c) { c.nInputCh = 5; },
                "CEncoder::CEncoder():\n\tEncoder is configured to expect 6 channels (primary+LFE);\n"
                "\tInput audio files provide 5 channels;\n\tThis is a configuration error !\n"},
        FailRow{"TooFewInputs",
                [](DTSEncConfig& c) {
                    c.nLFE = 0;
                    c.nInputCh = 4;
                },
                "CEncoder::CEncoder():\n\tEncoder is configured to expect 5 channels; \n"
                "\tInput audio files provide 4 channels;\n\tThis is a configuration error !\n"},
        FailRow{"ExtensionWithoutFivePrimaries",
                [](DTSEncConfig& c) {
                    c.AMODE = 7;
                    c.nLFE = 0;
                    c.nXCh = 1;
                    // Covers the four primary channels plus the extended one, so the input count
                    // is not what fails.
                    c.nInputCh = 5;
                },
                "CEncoder::CEncoder():\n\tThere must exist 5 primary channels before  \n"
                "\tthe Extended channels can be considered.\n"},
        FailRow{"MoreThanEightChannels",
                [](DTSEncConfig& c) {
                    c.nXCh = 3;
                    // Five primary, one LFE and three extended channels need nine inputs; the
                    // count agrees and only the limit of eight is broken.
                    c.nInputCh = 9;
                },
                "CEncoder::CEncoder():\n\tEncoder is configured to expect 9 channels;\n"
                "\tAt most 8 channels (primary+LFE+extended) are supported !\n"},
        FailRow{"PCM18", [](DTSEncConfig& c) { c.nPCMR = 18; },
                "CEncoder::CEncoder():\n\nPCM resolution of 18 bits per sample not supported\n"},
        FailRow{"BitStreamMode2", [](DTSEncConfig& c) { c.nBitStreamMode = 2; },
                "\nCEncoder():\n\tInvalid bit stream mode 2\n"}),
    [](const testing::TestParamInfo<FailRow>& row) { return std::string(row.param.name); });

TEST(CEncoderRefusal, KeepsWhatEarlierStepsWrote) {
    Config c = FiveOne(48000, 1000001);
    // This fault is found after the rate, frame size and channel count have been written. Those
    // values stay in the record when the constructor throws; nothing is rolled back.
    c->nPCMR = 18;
    std::unique_ptr<CEncoder> enc;
    EXPECT_EQ(Construct(c, enc), "EncoderConfigError");
    EXPECT_EQ(c->nBitRate, 1506750);
    EXPECT_EQ(c->nFrameSize, 512);
    EXPECT_EQ(c->nPrmCh, 5);
}

TEST(CEncoderRefusal, ExtraChannelWarningPrecedesTheFault) {
    Config c(48000, 754500, 2, 0, 6);
    c->nPCMR = 18;
    std::unique_ptr<CEncoder> enc;
    EXPECT_EQ(Construct(c, enc), "EncoderConfigError");
    const std::string text = c.msg.str();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // warning opens the text.
    EXPECT_EQ(text.rfind("CEncoder::CEncoder():\n\tEncoder is configured to expect 2 channels; \n", 0), 0u);
    EXPECT_NE(text.find("PCM resolution of 18"), std::string::npos);
}

}  // namespace
