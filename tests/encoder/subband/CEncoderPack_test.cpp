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
#include "Decoders.h"
#include "DtsFrameParser.h"
#include "PackFixture.h"
#include "StreamMatch.h"
#include "TestEnv.h"

namespace {

using namespace packtest;
using enctest::ExpectStreamMatches;

void ExpectLfeMatches(const PackedEncoder& pe, const dtsparse::Frame& f) {
    const CLFEch& l = *pe.enc->pLFECh;
    for (int s = 0; s < pe.cfg.nSubFrames; ++s) {
        const auto& sf = f.core.subframes[s];
        ASSERT_EQ(sf.lfeSamples.size(), static_cast<size_t>(l.nLfePerSub));
        for (int k = 0; k < l.nLfePerSub; ++k)
            EXPECT_EQ(sf.lfeSamples[k], static_cast<int>(std::floor(l.pLfeBuf[s * l.nLfePerSub + k] + 0.5f)));
        EXPECT_EQ(sf.lfeScale, l.pLfeScaleBuf[s]);
    }
}

// Several copies of the frame as a bare stream, decoded by ffmpeg and dcadec without complaint.
void ExpectDecodersAccept(const PackedEncoder& pe, int channels) {
    ENCTEST_REQUIRE_TOOL("ffmpeg");
    ENCTEST_REQUIRE_TOOL("ffprobe");
    ENCTEST_REQUIRE_TOOL("dcadec");
    enctest::ScratchDir tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string file = tmp.File("frame.dts");
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<uint8_t> bytes = pe.Bytes();
        for (int i = 0; i < 8; ++i)
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string out = tmp.File("out.txt"), err = tmp.File("err.txt");
    EXPECT_EQ(enctest::RunTool("ffmpeg -nostdin -v error -f dts -i " + file + " -f null -", out, err), 0)
        << enctest::ReadText(err);
    EXPECT_EQ(enctest::ReadText(out) + enctest::ReadText(err), "");
    enctest::RunTool("ffprobe -v error -show_entries stream=channels -of csv=p=0 " + file, out, err);
    EXPECT_EQ(enctest::ReadText(out), std::to_string(channels) + "\n") << enctest::ReadText(err);
    EXPECT_EQ(enctest::RunTool("dcadec -o wavall " + file, tmp.File("out.wav"), err), 0) << enctest::ReadText(err);
    const std::string dca = enctest::ReadText(err);
    EXPECT_GT(std::filesystem::file_size(tmp.File("out.wav")), 44u) << dca;
}

TEST(CEncoderPack, HeaderOf48kHz51AtFullRate) {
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

TEST(CEncoderPack, HeaderOf441kHz51In14BitForm) {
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
TEST_P(CEncoderPackRoundTrip, FixedWidthFieldsComeBack) {
    const RoundTripCase& c = GetParam();
    PackedEncoder pe(c.setup);
    if (c.setup.lfe)
        FrameFiller(pe, 3).Lfe();
    for (int ch = 0; ch < pe.Channels(); ++ch)
        FrameFiller(pe, 100 + ch).Channel(ch, c.subs, c.vqsub, 0, c.maxAbits);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(*pe.enc, f.core, 0);
    if (c.setup.lfe)
        ExpectLfeMatches(pe, f);
    EXPECT_TRUE(f.paddingZero);
    EXPECT_TRUE(f.upperBitsSignExtended);
    EXPECT_EQ(pe.enc->pCmpCh->nLastWord, (f.core.endBit - 1) / pe.enc->nWordBits);
    ExpectDecodersAccept(pe, enctest::InputChannels(c.setup.amode, c.setup.lfe));
}

INSTANTIATE_TEST_SUITE_P(Streams, CEncoderPackRoundTrip,
                         ::testing::Values(RoundTripCase{"dvd51full", {48000, 1509750, 9, 2}, 32, 28, 24},
                                           RoundTripCase{"dvd51low", {48000, 754500, 9, 2}, 26, 20, 6},
                                           RoundTripCase{"dvdstereo", {48000, 754500, 2, 0}, 32, 32, 24},
                                           RoundTripCase{"cd51", {44100, 1234800, 9, 2}, 29, 29, 24},
                                           RoundTripCase{"cdstereo", {44100, 1234800, 2, 0}, 32, 24, 24}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// Huffman-coded ABITS, TMODE, scale factors and samples, with ADJ fields, read back through the
// standard's codebooks.
TEST(CEncoderPack, HuffmanFieldsComeBack) {
    PackedEncoder pe({48000, 1509750, 9, 2});
    FrameFiller(pe, 4).Lfe();
    pe.enc->SBsIO.nHuffAbits = 10;
    for (int ch = 0; ch < 5; ++ch) {
        FrameFiller(pe, 200 + ch).Channel(ch, 32, 28, 1, 10);
        CPrmCh& c = *pe.enc->pPrmCh[ch];
        c.nBHUFF = ch;      // books 0..4
        c.nTHUFF = ch % 3;  // books 0..2
        c.nSHUFF = 4 - ch;  // books 4..0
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
    ExpectStreamMatches(*pe.enc, f.core, 0);
    ExpectDecodersAccept(pe, 6);
}

// Joint intensity on the front pair: the right channel carries joint scales for the subbands of
// its source beyond its own active count.
TEST(CEncoderPack, JointScalesComeBack) {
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
    ExpectStreamMatches(*pe.enc, f.core, 0);
    ExpectDecodersAccept(pe, 6);
}

struct XChCase {
    const char* name;
    StreamSetup setup;
    int subs, coreMinAbits, coreMaxAbits;
};

class CEncoderPackXCh : public ::testing::TestWithParam<XChCase> {};

// With one extension channel the core carries five channels and the XCh stream the sixth, on a
// 32-bit boundary (16-bit words) or a 224-bit one (14-bit form).
TEST_P(CEncoderPackXCh, StreamFollowsTheCore) {
    const XChCase& c = GetParam();
    PackedEncoder pe(c.setup);
    FrameFiller(pe, 6).Lfe();
    for (int ch = 0; ch < 5; ++ch)
        FrameFiller(pe, 400 + ch).Channel(ch, c.subs, c.subs - 1, c.coreMinAbits, c.coreMaxAbits);
    FrameFiller(pe, 405).Channel(5, c.subs, c.subs - 1, 0, 4);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    EXPECT_EQ(f.hdr.extAudio, 1);
    EXPECT_EQ(f.hdr.extAudioId, 0);
    EXPECT_EQ(f.core.pchs, 4);
    ExpectStreamMatches(*pe.enc, f.core, 0);
    ExpectLfeMatches(pe, f);
    ASSERT_TRUE(f.hasXch);
    const int unit = pe.enc->nXChReserveBits;
    EXPECT_EQ(f.xch.startBit % unit, 0);
    EXPECT_EQ(f.xch.startBit, pe.xchStart * pe.enc->nWordBits);
    EXPECT_GT(f.xch.startBit, f.core.endBit);
    EXPECT_LE(f.xch.startBit, f.core.endBit + unit);
    EXPECT_EQ(f.xchAmode, 1);
    EXPECT_EQ(f.xchFsize + 1, pe.enc->nFSIZE - f.xch.startBit / 8);
    ASSERT_EQ(f.xch.ch.size(), 1u);
    ExpectStreamMatches(*pe.enc, f.xch, 5);
    EXPECT_TRUE(f.paddingZero);
    EXPECT_TRUE(f.upperBitsSignExtended);
    ExpectDecodersAccept(pe, 7);
}

INSTANTIATE_TEST_SUITE_P(Streams, CEncoderPackXCh,
                         ::testing::Values(XChCase{"dvd", {48000, 1509750, 9, 2, 1}, 32, 3, 7},
                                           XChCase{"cd", {44100, 1234800, 9, 2, 1}, 29, 4, 8}),
                         [](const ::testing::TestParamInfo<XChCase>& i) { return std::string(i.param.name); });

TEST(CEncoderPack, XChStreamOutOfRangeIsRefused) {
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
    EXPECT_NE(pe.msg.str().find("\tSize of the XCh stream is out of the range (94<nXFSize<1024)."), std::string::npos);
}

// Subbands without bits send no TMODE, scale or samples: the frame holds only side information.
TEST(CEncoderPack, SilentSubbandsSendOnlyTheirAllocation) {
    PackedEncoder pe({48000, 754500, 2, 0});
    for (int ch = 0; ch < 2; ++ch)
        FrameFiller(pe, 600 + ch).Channel(ch, 32, 32, 0, 0);
    pe.Pack();
    const dtsparse::Frame f = pe.Parse();
    ExpectStreamMatches(*pe.enc, f.core, 0);
    // Header 104 + SUBFS 4 + PCHS 3 + 2 x (21 + 24) + per subframe SSC/PSC 5, PMODE 64,
    // PVQ 12 each, ABITS 2 x 32 x 5 and two DSYNC.
    int pvq = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int sb = 0; sb < 32; ++sb)
            pvq += 12 * pe.enc->pPrmCh[ch]->pSB[sb]->nPMode[0];
    EXPECT_EQ(f.core.endBit, 104 + 4 + 3 + 90 + 5 + 64 + pvq + 320 + 32);
}


// One coded subband on top of a silent frame costs its ABITS field (already counted), 2 TMODE
// bits, one scale index and its samples: two block codes or eight linear codes per subsubframe.
TEST(CEncoderPack, SampleCodeWidthsByAbits) {
    struct Case {
        int abits;
        int bitsPerSubSubFrame;
    };
    const Case cases[] = {{1, 14}, {2, 20}, {3, 24}, {4, 26}, {5, 30}, {6, 34}, {7, 38}, {8, 40}, {24, 168}};
    auto frameBits = [](int abits) {
        PackedEncoder pe({48000, 1509750, 2, 0});
        for (int ch = 0; ch < 2; ++ch)
            FrameFiller(pe, 700 + ch).Channel(ch, 32, 32, 0, 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int sb = 0; sb < 32; ++sb)
                pe.enc->pPrmCh[ch]->pSB[sb]->nPMode[0] = 0;
        CSB& b = *pe.enc->pPrmCh[1]->pSB[5];
        b.nAbits[0] = abits;
        b.nTMode[0] = 0;
        pe.Pack();
        return pe.Parse().core.endBit;
    };
    const int silent = frameBits(0);
    for (const Case& c : cases)
        EXPECT_EQ(frameBits(c.abits) - silent, 2 + 7 + 2 * c.bitsPerSubSubFrame) << "ABITS " << c.abits;
}

}  // namespace
