// Tests of the frame layout: header words, pack-then-parse round trips of constructed subframe
// data (fixed-width, Huffman, joint intensity, LFE, XCh), checked by ffmpeg and dcadec too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CCmpCh.h"
#include "CEncoder.h"
#include "CLFEch.h"
#include "CPrmCh.h"
#include "CSB.h"
#include "DTSEncLib.h"
#include "DtsFrameParser.h"

namespace {

constexpr int kPrimaries[10] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5};
constexpr int kBlockHalfRange[7] = {1, 2, 3, 4, 6, 8, 12};

struct StreamSetup {
    int fs;
    int rate;
    int amode;
    int lfe;
    int xch = 0;
};

// A CEncoder with its channels set up and a frame slot of its own.
class PackedEncoder {
public:
    explicit PackedEncoder(const StreamSetup& s)
    {
        std::memset(&cfg, 0, sizeof cfg);
        cfg.pMsgStream = &msg;
        cfg.nEncMode = 2;
        cfg.nDialNorm = 31;
        cfg.nSampFreq = s.fs;
        cfg.nBitRate = s.rate;
        cfg.nLFE = s.lfe;
        cfg.AMODE = s.amode;
        cfg.cByteOrder = 'i';
        cfg.nBitStreamMode = 1;
        cfg.nPCMR = 24;
        cfg.nXCh = s.xch;
        cfg.nInputCh = kPrimaries[s.amode] + (s.lfe ? 1 : 0) + s.xch;
        enc = std::make_unique<CEncoder>(&cfg);
        sbStore.assign(2 * 8 * 32 * 132, 0.0f);
        for (int ch = 0; ch < 8; ++ch) {
            for (int sb = 0; sb < 32; ++sb) {
                cfg.pSbIn[ch][sb] = &sbStore[(2 * (ch * 32 + sb)) * 132];
                cfg.pSbRec[ch][sb] = &sbStore[(2 * (ch * 32 + sb) + 1) * 132];
            }
        }
        CreateChannels();
        cfg.nFrameWords = cfg.nFrameBytes / 2;
        slot.assign(cfg.nFrameWords, 0x7777);
        enc->pCmpCh->nBufWords = cfg.nFrameWords;
        enc->pCmpCh->pWords = slot.data();
    }

    // The coding objects that the channel set-up would create; the test owns them, so the encoder
    // (which still counts as having no channels) leaves them alone.
    void CreateChannels()
    {
        for (int ch = 0; ch < cfg.nPrmCh + cfg.nXCh; ++ch)
            enc->pPrmCh[ch] = new CPrmCh(enc->nX96Low, enc->nX96High, enc->fChannelThreshold, &cfg, enc->PrmChsIO);
        enc->pLFECh = new CLFEch(&cfg);
        enc->pCmpCh = new CCmpCh(enc->nWordBits, &cfg);
    }

    ~PackedEncoder()
    {
        for (CPrmCh*& c : enc->pPrmCh) {
            delete c;
            c = nullptr;
        }
        delete enc->pLFECh;
        delete enc->pCmpCh;
        enc->pLFECh = nullptr;
        enc->pCmpCh = nullptr;
    }

    int Channels() const { return cfg.nPrmCh + cfg.nXCh; }
    int Samples() const { return cfg.nSubSubFrames * cfg.nSubSubFrameSize; }
    bool Form14() const { return enc->nWordBits == 14; }

    // Packs the frame as the frame driver does: the core stream, then the XCh stream.
    void Pack()
    {
        const int primaries = cfg.nPrmCh;
        if (cfg.nXCh > 0)
            cfg.nPrmCh = 5;
        enc->nXChStartCh = 0;
        enc->PackHeader();
        enc->PackSubFrames();
        if (cfg.nXCh > 0) {
            enc->nXChStartCh = 5;
            cfg.nPrmCh = 5 + cfg.nXCh;
            xchStart = enc->PackHeader();
            enc->PackSubFrames();
            enc->nXChStartCh = 0;
        }
        enc->pCmpCh->ZeroTail();
        cfg.nPrmCh = primaries;
    }

    dtsparse::Frame Parse() const { return dtsparse::ParseFrame(slot.data(), slot.size(), Form14()); }

    // The delivered frame: the low 16 bits of every slot, most significant byte first.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        for (int32_t w : slot) {
            out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(w & 0xFF));
        }
        return out;
    }

    std::ostringstream msg;
    DTSEncConfig cfg;
    std::vector<float> sbStore;
    std::unique_ptr<CEncoder> enc;
    std::vector<int32_t> slot;
    int32_t xchStart = -1;
};

// Random side information and samples within the ranges the stream can carry.
class FrameFiller {
public:
    FrameFiller(PackedEncoder& p, unsigned seed) : pe(p), rng(seed) {}

    int Uniform(int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); }

    void Channel(int ch, int subs, int vqsub, int minAbits, int maxAbits)
    {
        CPrmCh& c = *pe.enc->pPrmCh[ch];
        c.nSUBS = subs;
        c.nVQSUB = vqsub;
        const int maxScale = (pe.cfg.nScaleBits == 7) ? 124 : 62;
        for (int sb = 0; sb < subs; ++sb) {
            CSB& b = *c.pSB[sb];
            for (int s = 0; s < pe.cfg.nSubFrames; ++s) {
                b.nPMode[s] = Uniform(0, 3) == 0;
                b.nPVQ[s] = Uniform(0, 4095);
                b.nAbits[s] = (sb < vqsub) ? Abits(minAbits, maxAbits) : 0;
                b.nTMode[s] = (b.nAbits[s] > 0) ? Uniform(0, pe.cfg.nSubSubFrames - 1) : 0;
                b.nScaleIdx[s][0] = Uniform(0, maxScale);
                b.nScaleIdx[s][1] = Uniform(0, maxScale);
                b.nHFVQ[s] = Uniform(0, 1023);
                Samples(b, s);
            }
        }
    }

    void Lfe()
    {
        CLFEch& l = *pe.enc->pLFECh;
        const int n = pe.cfg.nSubFrames * l.nLfePerSub;
        for (int i = 0; i < n; ++i)
            l.pLfeBuf[i] = static_cast<float>(Uniform(-1280, 1270)) * 0.1f;
        l.pLfeBuf[0] = 127.0f;
        l.pLfeBuf[1] = -128.0f;
        for (int s = 0; s < pe.cfg.nSubFrames; ++s)
            l.pLfeScaleBuf[s] = Uniform(0, 124);
    }

private:
    int Abits(int lo, int hi)
    {
        // Mostly block codes, now and then a wide linear code.
        if (hi >= 8 && Uniform(0, 9) == 0)
            return Uniform(std::max(lo, 8), hi);
        return Uniform(lo, std::min(hi, 9));
    }

    void Samples(CSB& b, int s)
    {
        const int a = b.nAbits[s];
        const int n = pe.Samples();
        for (int i = 0; i < n; ++i) {
            int q = 0;
            if (a >= 1 && a <= 7)
                q = Uniform(-kBlockHalfRange[a - 1], kBlockHalfRange[a - 1]);
            else if (a > 7)
                q = Uniform(-(1 << (a - 4)), (1 << (a - 4)) - 1);
            b.nQuant[s * n + i] = q;
        }
    }

    PackedEncoder& pe;
    std::mt19937 rng;
};

// Everything the parser read back must be what the encoder's objects hold.
void ExpectStreamMatches(const PackedEncoder& pe, const dtsparse::Stream& st, int firstCh)
{
    const DTSEncConfig& cfg = pe.cfg;
    ASSERT_EQ(st.subframes.size(), static_cast<size_t>(cfg.nSubFrames));
    for (size_t i = 0; i < st.ch.size(); ++i) {
        const CPrmCh& c = *pe.enc->pPrmCh[firstCh + i];
        const dtsparse::ChannelHeader& h = st.ch[i];
        SCOPED_TRACE("channel " + std::to_string(firstCh + i));
        EXPECT_EQ(h.ActiveSubbands(), c.nSUBS);
        EXPECT_EQ(h.VqStart(), c.nVQSUB);
        EXPECT_EQ(h.joinx, c.nJOINX);
        EXPECT_EQ(h.thuff, c.nTHUFF);
        EXPECT_EQ(h.shuff, c.nSHUFF);
        EXPECT_EQ(h.bhuff, c.nBHUFF);
        for (int n = 0; n < 10; ++n) {
            EXPECT_EQ(h.sel[n], c.nSEL[n]) << "SEL " << n + 1;
            if (c.nSEL[n] < cfg.nSelBooks[n]) {
                EXPECT_EQ(h.adj[n], c.nADJ[n]) << "ADJ " << n + 1;
            }
        }
        for (int s = 0; s < cfg.nSubFrames; ++s) {
            const dtsparse::ChannelSubframe& cs = st.subframes[s].ch[i];
            if (c.nJOINX > 0) {
                EXPECT_EQ(cs.joinShuff, c.nJoinShuff[s]);
            }
            const int srcSubs = c.nJOINX > 0 ? pe.enc->pPrmCh[c.nJOINX - 1]->nSUBS : c.nSUBS;
            for (int sb = 0; sb < std::max(c.nSUBS, srcSubs); ++sb) {
                const CSB& b = *c.pSB[sb];
                const dtsparse::SubbandData& d = cs.sb[sb];
                SCOPED_TRACE("subframe " + std::to_string(s) + " subband " + std::to_string(sb));
                if (sb >= c.nSUBS) {
                    EXPECT_EQ(d.joinScale, b.nJoinScale[s]);
                    continue;
                }
                ASSERT_EQ(d.pmode, b.nPMode[s]);
                if (b.nPMode[s]) {
                    EXPECT_EQ(d.pvq, b.nPVQ[s]);
                }
                if (sb >= c.nVQSUB) {
                    EXPECT_EQ(d.scale[0], b.nScaleIdx[s][0]);
                    EXPECT_EQ(d.hfvq, b.nHFVQ[s]);
                    continue;
                }
                ASSERT_EQ(d.abits, b.nAbits[s]);
                if (b.nAbits[s] == 0) {
                    EXPECT_TRUE(d.samples.empty());
                    continue;
                }
                EXPECT_EQ(d.tmode, cfg.nSubSubFrames > 1 ? b.nTMode[s] : 0);
                EXPECT_EQ(d.scale[0], b.nScaleIdx[s][0]);
                if (d.tmode > 0) {
                    EXPECT_EQ(d.scale[1], b.nScaleIdx[s][1]);
                }
                const int n = pe.Samples();
                EXPECT_EQ(d.samples, std::vector<int>(b.nQuant + s * n, b.nQuant + (s + 1) * n));
            }
        }
    }
}

void ExpectLfeMatches(const PackedEncoder& pe, const dtsparse::Frame& f)
{
    const CLFEch& l = *pe.enc->pLFECh;
    for (int s = 0; s < pe.cfg.nSubFrames; ++s) {
        const auto& sf = f.core.subframes[s];
        ASSERT_EQ(sf.lfeSamples.size(), static_cast<size_t>(l.nLfePerSub));
        for (int k = 0; k < l.nLfePerSub; ++k)
            EXPECT_EQ(sf.lfeSamples[k], static_cast<int>(std::floor(l.pLfeBuf[s * l.nLfePerSub + k] + 0.5f)));
        EXPECT_EQ(sf.lfeScale, l.pLfeScaleBuf[s]);
    }
}

// A temporary directory for decoder runs, removed with its files.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/dtspackXXXXXX";
        const char* made = mkdtemp(pattern);
        if (made)
            dir = made;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

#define REQUIRE_TOOL(tool)                                                  \
    do {                                                                    \
        if (!HaveTool(tool)) {                                              \
            const char* ci = std::getenv("CI");                             \
            if (ci && std::string(ci) == "true") FAIL() << tool << " is missing (CI=true)"; \
            GTEST_SKIP() << tool << " is not installed";                    \
        }                                                                   \
    } while (0)

// Runs a command; returns its exit status and its output (stdout and stderr).
int Run(const std::string& cmd, std::string& out)
{
    FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    return pclose(pipe);
}

// Several copies of the frame as a bare stream, decoded by ffmpeg and dcadec without complaint.
void ExpectDecodersAccept(const PackedEncoder& pe, int channels)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("dcadec");
    Scratch tmp;
    ASSERT_FALSE(tmp.dir.empty());
    const std::string file = tmp.dir + "/frame.dts";
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<uint8_t> bytes = pe.Bytes();
        for (int i = 0; i < 8; ++i)
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string log;
    EXPECT_EQ(Run("ffmpeg -nostdin -v error -f dts -i " + file + " -f null -", log), 0) << log;
    EXPECT_EQ(log, "");
    std::string probe;
    Run("ffprobe -v error -show_entries stream=channels -of csv=p=0 " + file, probe);
    EXPECT_EQ(probe, std::to_string(channels) + "\n");
    std::string dca;
    EXPECT_EQ(Run("dcadec -o wavall " + file + " > " + tmp.dir + "/out.wav", dca), 0) << dca;
    EXPECT_GT(std::filesystem::file_size(tmp.dir + "/out.wav"), 44u) << dca;
}

TEST(CEncoderPack, HeaderOf48kHz51AtFullRate)
{
    PackedEncoder pe({48000, 1509750, 9, 2});
    FrameFiller(pe, 1).Lfe();
    for (int ch = 0; ch < 5; ++ch)
        FrameFiller(pe, 10 + ch).Channel(ch, 32, 28, 1, 3);
    pe.Pack();
    const uint16_t expected[] = {0x7FFE, 0x8001, 0xFC3C, 0x7DC2, 0x7700, 0x0D3B};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pe.slot[i] & 0xFFFF, expected[i]) << "word " << i;
    // Word 6: the last two PCMR bits 10, SUMF, SUMS, DIALNORM and SUBFS (ten zeros), PCHS 100.
    EXPECT_EQ((pe.slot[6] & 0xFFFF) >> 1, 0x4004u);
    const dtsparse::Frame f = pe.Parse();
    EXPECT_EQ(f.hdr.nblks, 15);
    EXPECT_EQ(f.hdr.fsize, 2012);
    EXPECT_EQ(f.hdr.extAudio, 0);
    EXPECT_EQ(f.hdr.aspf, 1);
    EXPECT_EQ(f.core.subframes.at(0).ssc, 1);
    EXPECT_EQ(f.core.pchs, 4);
}

TEST(CEncoderPack, HeaderOf441kHz51In14BitForm)
{
    PackedEncoder pe({44100, 1234800, 9, 2});
    FrameFiller(pe, 2).Lfe();
    for (int ch = 0; ch < 5; ++ch)
        FrameFiller(pe, 20 + ch).Channel(ch, 29, 29, 1, 3);
    pe.Pack();
    const uint16_t expected[] = {0x1FFF, 0xE800, 0x07F1, 0xFCDF, 0xFC98, 0xEC00, 0xF4EE};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(pe.slot[i] & 0xFFFF, expected[i]) << "word " << i;
    const dtsparse::Frame f = pe.Parse();
    EXPECT_TRUE(f.upperBitsSignExtended);
    EXPECT_EQ(f.hdr.nblks, 31);
    EXPECT_EQ(f.hdr.fsize, 3583);
    EXPECT_EQ(f.core.subframes.at(0).ssc, 3);
}

struct RoundTripCase {
    const char* name;
    StreamSetup setup;
    int subs, vqsub, maxAbits;
};

class CEncoderPackRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Constructed side information and samples of every channel come back from the parser, and the
// independent decoders accept the frame.
TEST_P(CEncoderPackRoundTrip, FixedWidthFieldsComeBack)
{
    const RoundTripCase& c = GetParam();
    PackedEncoder pe(c.setup);
    if (c.setup.lfe)
        FrameFiller(pe, 3).Lfe();
    for (int ch = 0; ch < pe.Channels(); ++ch)
        FrameFiller(pe, 100 + ch).Channel(ch, c.subs, c.vqsub, 0, c.maxAbits);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(pe, f.core, 0);
    if (c.setup.lfe)
        ExpectLfeMatches(pe, f);
    EXPECT_TRUE(f.paddingZero);
    EXPECT_TRUE(f.upperBitsSignExtended);
    EXPECT_EQ(pe.enc->pCmpCh->nLastWord, (f.core.endBit - 1) / pe.enc->nWordBits);
    ExpectDecodersAccept(pe, kPrimaries[c.setup.amode] + (c.setup.lfe ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CEncoderPackRoundTrip,
    ::testing::Values(RoundTripCase{"dvd51full", {48000, 1509750, 9, 2}, 32, 28, 24},
                      RoundTripCase{"dvd51low", {48000, 754500, 9, 2}, 26, 20, 6},
                      RoundTripCase{"dvdstereo", {48000, 754500, 2, 0}, 32, 32, 24},
                      RoundTripCase{"cd51", {44100, 1234800, 9, 2}, 29, 29, 24},
                      RoundTripCase{"cdstereo", {44100, 1234800, 2, 0}, 32, 24, 24}),
    [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// Huffman-coded ABITS, TMODE, scale factors and samples, with ADJ fields, read back through the
// standard's codebooks.
TEST(CEncoderPack, HuffmanFieldsComeBack)
{
    PackedEncoder pe({48000, 1509750, 9, 2});
    FrameFiller(pe, 4).Lfe();
    pe.enc->SBsIO.nHuffAbits = 10;
    for (int ch = 0; ch < 5; ++ch) {
        FrameFiller(pe, 200 + ch).Channel(ch, 32, 28, 1, 10);
        CPrmCh& c = *pe.enc->pPrmCh[ch];
        c.nBHUFF = ch;          // books 0..4
        c.nTHUFF = ch % 3;      // books 0..2
        c.nSHUFF = 4 - ch;      // books 4..0
        for (int n = 0; n < 10; ++n) {
            c.nSEL[n] = (ch + n) % pe.cfg.nSelBooks[n];
            c.nADJ[n] = (ch + n) % 4;
        }
        // Scale indexes that the 129-level difference books can carry (the first from 0).
        for (int sb = 0; sb < 32; ++sb)
            for (int k = 0; k < 2; ++k)
                c.pSB[sb]->nScaleIdx[0][k] = 10 + (sb * 7 + k * 13 + ch) % 50;
    }
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(pe, f.core, 0);
    ExpectDecodersAccept(pe, 6);
}

// Joint intensity on the front pair: the right channel carries joint scales for the subbands of
// its source beyond its own active count.
TEST(CEncoderPack, JointScalesComeBack)
{
    PackedEncoder pe({48000, 754500, 9, 2});
    FrameFiller(pe, 5).Lfe();
    for (int ch = 0; ch < 5; ++ch)
        FrameFiller(pe, 300 + ch).Channel(ch, 26, 20, 0, 6);
    CPrmCh& right = *pe.enc->pPrmCh[2];
    right.nJOINX = 2;
    right.nSUBS = right.nVQSUB = 12;
    right.nJoinShuff[0] = 3;
    for (int sb = 12; sb < 26; ++sb)
        right.pSB[sb]->nJoinScale[0] = (sb % 2 ? 1 : -1) * (sb - 12);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(pe, f.core, 0);
    ExpectDecodersAccept(pe, 6);
}

// With one extension channel the core carries five channels and the XCh stream the sixth.
TEST(CEncoderPack, XChStreamFollowsTheCore)
{
    PackedEncoder pe({48000, 1509750, 9, 2, 1});
    FrameFiller(pe, 6).Lfe();
    for (int ch = 0; ch < 5; ++ch)
        FrameFiller(pe, 400 + ch).Channel(ch, 32, 28, 3, 7);
    FrameFiller(pe, 405).Channel(5, 32, 28, 0, 4);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    EXPECT_EQ(f.hdr.extAudio, 1);
    EXPECT_EQ(f.hdr.extAudioId, 0);
    EXPECT_EQ(f.core.pchs, 4);
    ExpectStreamMatches(pe, f.core, 0);
    ExpectLfeMatches(pe, f);
    ASSERT_TRUE(f.hasXch);
    EXPECT_EQ(f.xch.startBit % 32, 0);
    EXPECT_EQ(f.xch.startBit, pe.xchStart * 16);
    EXPECT_GT(f.xch.startBit, f.core.endBit);
    EXPECT_LE(f.xch.startBit, f.core.endBit + 32);
    EXPECT_EQ(f.xchAmode, 1);
    EXPECT_EQ(f.xchFsize + 1, pe.enc->nFSIZE - f.xch.startBit / 8);
    ASSERT_EQ(f.xch.ch.size(), 1u);
    ExpectStreamMatches(pe, f.xch, 5);
    EXPECT_TRUE(f.paddingZero);
    ExpectDecodersAccept(pe, 7);
}

TEST(CEncoderPack, XChStreamOutOfRangeIsRefused)
{
    PackedEncoder pe({48000, 1509750, 9, 2, 1});
    FrameFiller(pe, 7).Lfe();
    for (int ch = 0; ch < 6; ++ch)
        FrameFiller(pe, 500 + ch).Channel(ch, 2, 1, 0, 0);
    std::string tag;
    try {
        pe.Pack();
    } catch (char* t) {
        tag = t;
    }
    EXPECT_EQ(tag, "RunTimeError");
    EXPECT_NE(pe.msg.str().find("\tSize of the XCh stream is out of the range (94<nXFSize<1024)."),
              std::string::npos);
}

// Subbands without bits send no TMODE, scale or samples: the frame holds only side information.
TEST(CEncoderPack, SilentSubbandsSendOnlyTheirAllocation)
{
    PackedEncoder pe({48000, 754500, 2, 0});
    for (int ch = 0; ch < 2; ++ch)
        FrameFiller(pe, 600 + ch).Channel(ch, 32, 32, 0, 0);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(pe, f.core, 0);
    // Header 104 + SUBFS 4 + PCHS 3 + 2 x (21 + 24) + per subframe SSC/PSC 5, PMODE 64,
    // PVQ 12 each, ABITS 2 x 32 x 5 and two DSYNC.
    int pvq = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            pvq += 12 * pe.enc->pPrmCh[ch]->pSB[sb]->nPMode[0];
    EXPECT_EQ(f.core.endBit, 104 + 4 + 3 + 90 + 5 + 64 + pvq + 320 + 32);
}

} // namespace
