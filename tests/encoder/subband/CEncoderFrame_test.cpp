// Tests of the frame driver: frames of the CD and DVD-video plans on real signals (read back, and
// decoded by ffmpeg and dcadec; and PCM through the library's entry points), sync-alias re-packs
// of the core and XCh streams, the bit check, the extension budget above 48 kHz, the monitor
// passes and frames that fail half-way.
#include <functional>
#include <memory>
#include <tuple>

#include "EncoderHarness.h"

namespace halloc {
namespace {

struct PlanCase {
    const char* name;
    StreamSetup setup;
};

const PlanCase kPlans[] = {
    {"CD_stereo", {44100, 1234800, 2, 0}},
    {"CD_5_1", {44100, 1234800, 9, 2}},
    {"DVD_754500_5_1", {48000, 754500, 9, 2}},
    {"DVD_754500_stereo", {48000, 754500, 2, 0}},
    {"DVD_1509750_5_1", {48000, 1509750, 9, 2}},
    {"DVD_1509750_3_1", {48000, 1509750, 7, 0}},
    {"DVD_1509750_5_1_XCh", {48000, 1509750, 9, 2, 1}},
    {"DVD_754500_5_1_joint_XCh", {48000, 754500, 9, 2, 1}},
    {"CD_88200_stereo", {88200, 1234800, 2, 0}},
    {"DVD_96000_754500_stereo", {96000, 754500, 2, 0}},
    {"DVD_96000_1509750_5_1", {96000, 1509750, 9, 2}},
};

const Signal kSignals[] = {Signal::Sines, Signal::Noise, Signal::Transients, Signal::Silence};

int OutputChannels(const EncoderHarness& h) {
    return h.cfg.nPrmCh + (h.cfg.nLFE > 0 ? 1 : 0) + h.cfg.nXCh;
}

// What ffmpeg reported, less its note on the frequency-extension region that stays empty.
std::string Errors(const DecodeResult& r) {
    return enctest::WithoutX96Notes(r.errors);
}

class PlanSignalTest : public ::testing::TestWithParam<std::tuple<PlanCase, Signal>> {};

// Every frame parses back with the encoder's decisions, stays inside FSIZE, and the bit check
// never fires; ffmpeg and dcadec decode every frame without an error.
TEST_P(PlanSignalTest, FramesMatchDecisionsFitTheirSlotAndDecode) {
    const auto& [plan, signal] = GetParam();
    EncoderHarness h(plan.setup);
    h.Setup();
    std::mt19937 rng(7);
    constexpr int kFrames = 6;
    for (int f = 0; f < kFrames; ++f) {
        FillFrame(h, signal, rng);
        h.EncodeFrame();
        SCOPED_TRACE("frame " + std::to_string(f));
        const dtsparse::Frame parsed = h.Parse();
        ExpectFrameMatches(h, parsed);
        EXPECT_LE(std::max(parsed.core.endBit, parsed.xch.endBit), h.enc->nFSIZE * 8);
    }
    EXPECT_EQ(h.Messages().find("Bits allocated - used"), std::string::npos) << h.Messages();
    EXPECT_EQ(h.cfg.nPrmCh, plan.setup.amode == 9 ? 5 : (plan.setup.amode == 7 ? 4 : 2));

    ENCTEST_REQUIRE_TOOL("ffmpeg");
    ENCTEST_REQUIRE_TOOL("dcadec");
    const DecodeResult r = DecodeWithFfmpeg(h.stream);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Errors(r), "");
    EXPECT_EQ(r.pcmBytes, static_cast<size_t>(kFrames) * h.cfg.nFrameSize * OutputChannels(h) * 2);
    const DcadecResult d = DecodeWithDcadec(h.stream);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.frames, kFrames);
    EXPECT_EQ(d.skips, 0);
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanSignalTest,
                         ::testing::Combine(::testing::ValuesIn(kPlans), ::testing::ValuesIn(kSignals)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + Name(std::get<1>(param.param));
                         });

// ---------------------------------------------------------------- real PCM through the library

// One block of PCM on the 24-bit scale for every channel row.
void FillPcmBlock(DTSEncConfig& cfg, Signal sig, int block, int rows, std::mt19937& rng) {
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double pi = 3.141592653589793;
    for (int r = 0; r < rows; ++r) {
        float* x = cfg.pInBuf + static_cast<size_t>(r) * cfg.nInStride;
        for (int i = 0; i < cfg.nBlockSamples; ++i) {
            const double t = (static_cast<double>(block) * cfg.nBlockSamples + i) / cfg.nSampFreq;
            double v = 0.0;
            switch (sig) {
            case Signal::Sines:
                v = 0.3 * std::sin(2 * pi * (330.0 * (r + 1) + 17.0) * t) + 0.05 * std::sin(2 * pi * 15000.0 * t);
                break;
            case Signal::Noise: v = 0.25 * noise(rng); break;
            case Signal::Transients: v = (i % 1500) < 200 ? 0.7 * noise(rng) : 0.0; break;
            case Signal::Silence: break;
            }
            x[i] = static_cast<float>(v * 8388608.0);
        }
    }
}

class LibraryPcmTest : public ::testing::TestWithParam<PlanCase> {};

// Real PCM through the library's entry points (QMF analysis and all): every frame of every signal
// fits its FSIZE and parses, and the bit check stays silent.
TEST_P(LibraryPcmTest, EveryFrameFitsAndTheBitCheckStaysSilent) {
    const StreamSetup& s = GetParam().setup;
    enctest::WorkDir dir;
    std::ostringstream msg;
    DTSEncConfig cfg{};
    enctest::FillMode2Record(cfg, &msg, s.fs, s.bitRate, s.amode, s.lfe);
    cfg.cByteOrder = 'm';
    cfg.nBitStreamMode = 1;
    const int rows = cfg.nInputCh;
    DTSEncInit(&cfg);
    const bool form14 = s.fs == 44100 || s.fs == 88200;
    std::mt19937 rng(17);
    int block = 0;
    for (Signal sig : kSignals) {
        for (int b = 0; b < 2; ++b, ++block) {
            FillPcmBlock(cfg, sig, block, rows, rng);
            DTSEncEncodeBlock(&cfg);
            for (int f = 0; f < cfg.nFramesPerBlock; ++f) {
                const dtsparse::Frame parsed = dtsparse::ParseFrame(
                    cfg.pBitStream + static_cast<size_t>(f) * cfg.nFrameWords, cfg.nFrameWords, form14, 16);
                SCOPED_TRACE(std::string(Name(sig)) + " block " + std::to_string(block) + " frame " +
                             std::to_string(f));
                EXPECT_LE(parsed.core.endBit, (parsed.hdr.fsize + 1) * 8);
                EXPECT_TRUE(parsed.paddingZero);
            }
        }
    }
    DTSEncClose(&cfg);
    EXPECT_EQ(msg.str().find("Bits allocated - used"), std::string::npos) << msg.str();
    EXPECT_EQ(msg.str().find("Buffer limit"), std::string::npos) << msg.str();
}

INSTANTIATE_TEST_SUITE_P(Plans, LibraryPcmTest,
                         ::testing::Values(PlanCase{"CD_stereo", {44100, 1234800, 2, 0}},
                                           PlanCase{"CD_5_1", {44100, 1234800, 9, 2}},
                                           PlanCase{"DVD_754500_5_1", {48000, 754500, 9, 2}},
                                           PlanCase{"DVD_754500_stereo", {48000, 754500, 2, 0}},
                                           PlanCase{"DVD_1509750_5_1", {48000, 1509750, 9, 2}},
                                           PlanCase{"DVD_96000_1509750_5_1", {96000, 1509750, 9, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------- sync aliases

// The 32 stream bits of a core sync word as the alias scan sees them in the word form.
uint32_t CoreSyncBits(bool form14) {
    return form14 ? (0x1FFFu << 18) | (0x2800u << 4) | 0x1u : 0x7FFE8001u;
}

// nFields fields of fieldBits bits, zero but for `pattern` starting `offset` bits in.
std::vector<int32_t> FieldsWithPattern(uint32_t pattern, int offset, int fieldBits, int nFields) {
    std::vector<int> bits(static_cast<size_t>(fieldBits) * nFields, 0);
    for (int i = 0; i < 32; ++i)
        bits[offset + i] = (pattern >> (31 - i)) & 1;
    std::vector<int32_t> fields(nFields, 0);
    for (int f = 0; f < nFields; ++f)
        for (int i = 0; i < fieldBits; ++i)
            fields[f] = (fields[f] << 1) | bits[f * fieldBits + i];
    return fields;
}

// Tries every offset within a word until the packed stream holds the sync word: `set` writes
// the fields into the encoder, `scan` packs and scans.
bool ForceAlias(EncoderHarness& h, int fieldBits, int nFields,
                const std::function<void(const std::vector<int32_t>&)>& set, const std::function<int()>& scan) {
    for (int offset = 0; offset < h.enc->nWordBits; ++offset) {
        set(FieldsWithPattern(CoreSyncBits(h.Form14()), offset, fieldBits, nFields));
        if (scan() != 0)
            return true;
    }
    return false;
}

int PackCoreAndScan(EncoderHarness& h) {
    h.enc->PackHeader();
    h.enc->PackSubFrames();
    return h.enc->pCmpCh->DetectAliasSync(0, h.enc->pCmpCh->nWordIdx, 0);
}

// The first subband (lowest channel, then lowest subband) that sends its scale index in subframe 0
// (ABITS above 0) and whose TMODE there is 0.
std::pair<int, int> FirstSteadySubband(const CEncoder& e, int firstCh) {
    for (int ch = firstCh; ch < e.pConfig->nPrmCh; ++ch)
        for (int sb = 0; sb < e.pPrmCh[ch]->nVQSUB; ++sb)
            if (e.pPrmCh[ch]->pSB[sb]->nTMode[0] == 0 && e.pPrmCh[ch]->pSB[sb]->nAbits[0] > 0)
                return {ch, sb};
    return {-1, -1};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Gives `loud` the widest plain sample code and searches its samples for values that put a sync
// alias into the packed core stream.
bool ForceAliasInSamples(EncoderHarness& h, CSB& loud) {
    const int abits = std::min(19, h.enc->pQBitsTable->nCount - 1);
    const int width = abits - 3;  // plain two's-complement samples
    loud.nAbits[0] = abits;
    const int n = h.cfg.nSubSubFrames * 8;
    return ForceAlias(
        h, width, n,
        [&](const std::vector<int32_t>& f) {
            for (int i = 0; i < n; ++i)
                loud.nQuant[i] = f[i] >= (1 << (width - 1)) ? f[i] - (1 << width) : f[i];
        },
        [&] { return PackCoreAndScan(h); });
}

class CoreAliasTest : public ::testing::TestWithParam<PlanCase> {
protected:
    void SetUp() override {
        h = std::make_unique<EncoderHarness>(GetParam().setup);
        h->Setup();
        std::mt19937 rng(3);
        FillFrame(*h, Signal::Noise, rng);
        h->EncodeFrame();
        h->msg.str("");
        // Room for the fields the tests set: the second channel at its least.
        CPrmCh& c = *h->enc->pPrmCh[1];
        for (int sb = 0; sb < c.nVQSUB; ++sb) {
            c.pSB[sb]->nAbits[0] = 1;
            c.pSB[sb]->QuantizeSamples(h->enc->SBsIO);
        }
    }
    std::unique_ptr<EncoderHarness> h;
};

// An alias among the audio samples goes after one re-pack: one more scale index in the first
// steady subband (TMODE 1, both scale indexes equal) shifts the audio, and the allocation is
// corrected by the width of that index (7 bits, 6 with the low-rate scale table).
TEST_P(CoreAliasTest, AliasInTheAudioIsRemovedByOneMoreScaleIndex) {
    CEncoder& e = *h->enc;
    ASSERT_TRUE(ForceAliasInSamples(*h, *e.pPrmCh[0]->pSB[0]));
    const auto [ch, sb] = FirstSteadySubband(e, 0);
    ASSERT_GE(ch, 0);
    const int32_t bitsBefore = e.pCmpCh->BitsUsed();
    const int scaleBits = h->cfg.nScaleBits;

    int repacks = 0;
    const int32_t left = e.RemoveCoreAlias(41, 100, repacks);

    EXPECT_EQ(repacks, 1);
    EXPECT_EQ(left, 100 - scaleBits);
    EXPECT_EQ(e.pCmpCh->BitsUsed() - bitsBefore, scaleBits);
    EXPECT_EQ(e.pCmpCh->DetectAliasSync(0, e.pCmpCh->nWordIdx, 0), 0);
    EXPECT_EQ(h->Messages(), "\n Alias Core Sync Word Detected in the Core stream !\n");
    const CSB& steady = *e.pPrmCh[ch]->pSB[sb];
    EXPECT_EQ(steady.nTMode[0], 1);
    EXPECT_EQ(steady.nScaleIdx[0][1], steady.nScaleIdx[0][0]);
    EXPECT_EQ(steady.fScale[0][1], steady.fScale[0][0]);
    e.pCmpCh->ZeroTail();
    const dtsparse::Frame parsed = h->Parse();
    ExpectFrameMatches(*h, parsed);
    EXPECT_EQ(parsed.core.subframes[0].ch[ch].sb[sb].tmode, 1);
}

// A subband without bits sends neither TMODE nor scale index: the extra index goes to the first
// steady subband that has bits, so the re-pack shifts the audio and the count follows the stream.
TEST_P(CoreAliasTest, AliasScaleSkipsSubbandsWithoutBits) {
    CEncoder& e = *h->enc;
    CSB& silent = *e.pPrmCh[0]->pSB[0];
    silent.nAbits[0] = 0;
    silent.nTMode[0] = 0;
    silent.QuantizeSamples(e.SBsIO);
    ASSERT_TRUE(ForceAliasInSamples(*h, *e.pPrmCh[0]->pSB[1]));
    const auto [ch, sb] = FirstSteadySubband(e, 0);
    ASSERT_GE(ch, 0);
    ASSERT_FALSE(ch == 0 && sb == 0);
    const int32_t bitsBefore = e.pCmpCh->BitsUsed();

    int repacks = 0;
    const int32_t left = e.RemoveCoreAlias(45, 100, repacks);

    EXPECT_EQ(repacks, 1);
    EXPECT_EQ(e.pCmpCh->BitsUsed() - bitsBefore, 100 - left);
    EXPECT_EQ(left, 100 - h->cfg.nScaleBits);
    EXPECT_EQ(e.pCmpCh->DetectAliasSync(0, e.pCmpCh->nWordIdx, 0), 0);
    EXPECT_EQ(silent.nTMode[0], 0);
    EXPECT_EQ(e.pPrmCh[ch]->pSB[sb]->nTMode[0], 1);
}

// An alias in front of the scale factors (here among the PVQ indexes) survives both re-packs;
// the frame goes out with one warning, and no XCh warning without extension channels.
TEST_P(CoreAliasTest, AliasBeforeTheScalesSurvivesTwoRepacksWithOneWarning) {
    CEncoder& e = *h->enc;
    CPrmCh& c = *e.pPrmCh[0];
    ASSERT_TRUE(ForceAlias(
        *h, 12, 5,
        [&](const std::vector<int32_t>& f) {
            for (int i = 0; i < 5; ++i) {
                c.pSB[i]->nPMode[0] = 1;
                c.pSB[i]->nPVQ[0] = f[i];
            }
        },
        [&] { return PackCoreAndScan(*h); }));

    int repacks = 0;
    const int32_t left = e.RemoveCoreAlias(42, 0, repacks);

    EXPECT_EQ(repacks, 2);
    EXPECT_EQ(left, -2 * h->cfg.nScaleBits);
    const std::string m = h->Messages();
    EXPECT_EQ(Count(m, "\n Alias Core Sync Word Detected in the Core stream !\n"), 2);
    EXPECT_EQ(
        Count(m,
              "\nWarning: Encoder can not remove an alias core wync word \n\t in the frame #42 of the core stream!\n"),
        1);
    EXPECT_EQ(Count(m, "Warning"), 1);
    EXPECT_EQ(m.find("XCh"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(WordForms, CoreAliasTest,
                         ::testing::Values(PlanCase{"words16", {48000, 1509750, 2, 0}},
                                           PlanCase{"form14", {44100, 1234800, 2, 0}},
                                           PlanCase{"words16_lowrate", {48000, 754500, 9, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

class XChAliasTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Setup();
        std::mt19937 rng(5);
        FillFrame(h, Signal::Noise, rng);
        h.EncodeFrame();
        h.msg.str("");
    }

    // Packs the core, then the XCh stream as the driver does, and scans the XCh stream.
    int PackBothAndScan() {
        CEncoder& e = *h.enc;
        PackCoreAndScan(h);
        const CCmpCh::Position end = e.pCmpCh->SavePosition();
        e.nXChStartCh = 5;
        h.cfg.nPrmCh = 6;
        const int32_t start = e.PackHeader();
        e.PackSubFrames();
        const int r = e.pCmpCh->DetectAliasSync(start, e.pCmpCh->nWordIdx, 2);
        e.nXChStartCh = 0;
        h.cfg.nPrmCh = 5;
        e.pCmpCh->RestorePosition(end);
        return r;
    }

    // An alias among the PVQ indexes of the extension channel.
    void ForceXChAlias() {
        CPrmCh& x = *h.enc->pPrmCh[5];
        ASSERT_TRUE(ForceAlias(
            h, 12, 5,
            [&](const std::vector<int32_t>& f) {
                for (int i = 0; i < 5; ++i) {
                    x.pSB[i]->nPMode[0] = 1;
                    x.pSB[i]->nPVQ[0] = f[i];
                }
            },
            [&] { return PackBothAndScan(); }));
        PackCoreAndScan(h);
    }

    EncoderHarness h{StreamSetup{48000, 1509750, 9, 2, 1}};
};

// Two re-packs with one more scale index each, then the extension channel's first predicted
// subband gives up prediction (its PVQ index leaves the stream); the counts follow each change.
TEST_F(XChAliasTest, AliasInTheXChStreamTakesTwoRepacksAndThenDropsAPrediction) {
    ForceXChAlias();
    CEncoder& e = *h.enc;
    const float unpredicted = e.pPrmCh[5]->pSB[0]->fScaleNoPred[0];
    int repacks = 0;
    const int32_t left = e.PackXChStream(43, 0, repacks);

    EXPECT_EQ(repacks, 2);
    EXPECT_EQ(left, -7 - 7 + 12);
    EXPECT_EQ(Count(h.Messages(), "\n Alias Core Sync Word Detected in the XCh stream!\n"), 2);
    const CSB& first = *e.pPrmCh[5]->pSB[0];
    EXPECT_EQ(first.nPMode[0], 0);
    EXPECT_EQ(first.nScaleIdx[0][0], e.SBsIO.pScaleTable->FindFirstNotBelow(unpredicted));
    // The next frame predicts from the reconstruction that went out.
    const int n = h.SbSamples();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(first.fHist[k], first.pRec[4 + n - 4 + k]);
    EXPECT_EQ(e.nXChStartCh, 0);
    EXPECT_EQ(h.cfg.nPrmCh, 5);
    e.pCmpCh->ZeroTail();
    ExpectFrameMatches(h, h.Parse());
}

// After two re-packs of the core the XCh stream is scanned once and not re-packed.
TEST_F(XChAliasTest, NoRepackIsLeftForTheXChStreamAfterTwoCoreRepacks) {
    ForceXChAlias();
    int repacks = 2;
    const int32_t left = h.enc->PackXChStream(44, 0, repacks);
    EXPECT_EQ(left, 0);
    const std::string m = h.Messages();
    EXPECT_EQ(m.find("Detected"), std::string::npos);
    EXPECT_EQ(m,
              "\nWarning: Encoder can not remove an alias core wync word \n\t in the frame #44 of the XCh stream!\n");
}

// ---------------------------------------------------------------- bit check, budget, failures

TEST(FrameDriverTest, BitCheckReportsTheDifferenceOnly) {
    EncoderHarness h({48000, 754500, 9, 2});
    h.Setup();
    std::mt19937 rng(1);
    FillFrame(h, Signal::Sines, rng);
    h.EncodeFrame();
    CEncoder& e = *h.enc;
    const int32_t used = e.pCmpCh->BitsUsed() - e.pCmpCh->nPadBits;
    h.msg.str("");
    e.CheckBits(e.nCoreBits - used);
    EXPECT_EQ(h.Messages(), "");
    e.CheckBits(e.nCoreBits - used - 5);
    EXPECT_EQ(h.Messages(), "\nCEncoder::EncodeCore():\tBits allocated - used = 5.\n");
}

// At 48 kHz the core gets the whole budget less 14 bits, and the slot ends in zeros.
TEST(FrameDriverTest, CoreBudgetAt48kHzAndZeroTail) {
    EncoderHarness h({48000, 1509750, 2, 0, 0, 0, 0});
    h.Setup();
    std::mt19937 rng(2);
    FillFrame(h, Signal::Noise, rng);
    h.EncodeFrame();
    EXPECT_EQ(h.enc->nCoreBits, h.enc->nTotalBits - 14);
    EXPECT_EQ(h.cfg.nFrameWords, 1024);  // padded to the PCM frame
    const int last = h.enc->pCmpCh->nLastWord;
    for (int i = last + 1; i < h.cfg.nFrameWords; ++i)
        ASSERT_EQ(h.frame[i], 0) << "word " << i;
    EXPECT_TRUE(h.Parse().paddingZero);
}

// Above 48 kHz the extension budget sinks by 1 % a frame (truncated) to its lower bound, the core
// budget rises by as much, and the extension region stays zero.
TEST(FrameDriverTest, ExtensionBudgetSinksToItsBoundAbove48kHz) {
    EncoderHarness h({96000, 754500, 2, 0});
    h.Setup();
    CEncoder& e = *h.enc;
    std::mt19937 rng(4);
    int expected = e.nExtBudget;
    const int floorBudget = static_cast<int>(e.fExtBudgetMin);
    for (int f = 0; f < 30; ++f) {
        FillFrame(h, Signal::Noise, rng);
        h.EncodeFrame();
        expected = std::max(static_cast<int>(std::min<double>(0.99 * expected, e.fExtBudgetMax)), floorBudget);
        ASSERT_EQ(e.nExtBudget, expected) << "frame " << f;
        ASSERT_EQ(e.nCoreBits, e.nTotalBits - e.nX96ReserveBits - e.nExtBudget - 14);
        const dtsparse::Frame parsed = h.Parse();
        EXPECT_EQ(parsed.hdr.extAudio, 1);
        EXPECT_TRUE(parsed.paddingZero);
        EXPECT_EQ(e.nFSIZE96, e.nFSIZE - (parsed.core.endBit + e.pCmpCh->nCorePadBits) / 8);
    }
    EXPECT_EQ(e.nExtBudget, floorBudget);
    EXPECT_EQ(h.Messages().find("Bits allocated - used"), std::string::npos) << h.Messages();
}

// A frame that throws leaves the channel count as it found it; the next frame is whole.
TEST(FrameDriverTest, FailedFrameRestoresTheChannelCount) {
    EncoderHarness h({48000, 1509750, 9, 2, 1});
    h.Setup();
    std::mt19937 rng(6);
    FillFrame(h, Signal::Noise, rng);
    h.cfg.nProcSIMDSupport = 7;
    EXPECT_THROW(h.EncodeFrame(), char*);
    EXPECT_EQ(h.cfg.nPrmCh, 5);
    EXPECT_EQ(h.enc->nXChStartCh, 0);
    h.cfg.nProcSIMDSupport = 0;
    h.EncodeFrame();
    ExpectFrameMatches(h, h.Parse());
}

// A frame that outgrows its slot stops with the packer's fault; nothing reads beyond the slot.
TEST(FrameDriverTest, FrameThatOutgrowsItsSlotFailsWithoutReadingBeyondIt) {
    EncoderHarness h({48000, 1509750, 2, 0});
    h.Setup();
    h.enc->nTotalBits += 3000;
    std::mt19937 rng(9);
    FillFrame(h, Signal::Noise, rng);
    try {
        h.EncodeFrame();
        FAIL() << "the frame fitted";
    } catch (char* tag) {
        EXPECT_STREQ(tag, "RunTimeError");
    }
    EXPECT_NE(h.Messages().find("\nCCmpCh::BitsUsed(): Buffer limit exceeded !\n"), std::string::npos);
    EXPECT_EQ(h.cfg.nPrmCh, 2);
}

// The monitor passes run only with the monitor on: joint reconstruction of the extension
// channel, and the LFE preview.
TEST(FrameDriverTest, MonitorPassesRunOnlyWithTheMonitorOn) {
    for (int monitor : {0, 1}) {
        EncoderHarness h({48000, 754500, 9, 2, 1, monitor});
        h.Setup();
        std::mt19937 rng(8);
        for (int f = 0; f < 3; ++f) {
            FillFrame(h, Signal::Sines, rng);
            h.EncodeFrame();
        }
        const CEncoder& e = *h.enc;
        const CPrmCh& x = *e.pPrmCh[5];
        const CPrmCh& src = *e.pPrmCh[3];
        ASSERT_EQ(x.nJOINX, 4);
        const int sb = x.nSUBS;
        const float gain = e.pJointScaleTable->FloatAt(x.pSB[sb]->nJoinScale[0] + 64);
        const float expect = std::clamp(gain * src.pSB[sb]->pRec[4 + 3], -8388608.0f, 8388607.0f);
        float lfe = 0.0f;
        for (int i = 0; i < h.cfg.nInFrameSize; ++i)
            lfe += std::fabs(h.mon[static_cast<size_t>(h.cfg.nPrmCh) * h.cfg.nInFrameSize + i]);
        if (monitor) {
            EXPECT_EQ(x.pSB[sb]->pRec[4 + 3], expect);
            EXPECT_NE(lfe, 0.0f);
        } else {
            EXPECT_EQ(x.pSB[sb]->pRec[4 + 3], 0.0f);
            EXPECT_EQ(lfe, 0.0f);
        }
    }
}

}  // namespace
}  // namespace halloc
