// Tests of the test frame parser itself: word forms and byte orders, and the faults it reports.
#include "DtsFrameParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackFixture.h"

namespace {

using namespace packtest;
using dtsparse::DtsParseError;

// Packs frames with the encoder fixture, parses them back, and then damages copies of the packed
// words to see that each kind of damage is reported or flagged. This helper fills the LFE channel,
// if configured, and every main channel from different seeds before packing. The damage is placed
// by stream bit position, taken either from the parsed reference frame or from the fixed layout of
// the header.
void PackRandomFrame(PackedEncoder& pe, unsigned seed) {
    if (pe.cfg.nLFE)
        FrameFiller(pe, seed).Lfe();
    for (int ch = 0; ch < pe.Channels(); ++ch)
        FrameFiller(pe, seed + 1 + ch).Channel(ch, 32, 24, 0, 12);
    pe.Pack();
}

// Counts bits as the parser does, from the top stream bit of each word: with 16-bit words, bit 83
// is word 5, mask 1 << 12.
void FlipStreamBit(std::vector<int32_t>& words, int wordBits, int bit) {
    words[bit / wordBits] ^= 1 << (wordBits - 1 - bit % wordBits);
}

// Gives an empty string when parsing succeeds, so a search for the expected message then fails the
// test.
std::string ParseError(const std::vector<int32_t>& words, bool form14) {
    try {
        dtsparse::ParseFrame(words.data(), words.size(), form14);
    } catch (const DtsParseError& e) {
        return e.what();
    }
    return "";
}

// The bytes of both byte orders give the frame that the words give.
TEST(DtsFrameParser, BytesInEitherOrderMatchTheWords) {
    for (const StreamSetup& s : {StreamSetup{48000, 1509750, 9, 2}, StreamSetup{44100, 1234800, 2, 0}}) {
        PackedEncoder pe(s);
        FrameFiller(pe, 1).Channel(0, 32, 24, 0, 12);
        if (s.lfe)
            FrameFiller(pe, 2).Lfe();
        pe.Pack();
        const dtsparse::Frame ref = pe.Parse();
        std::vector<uint8_t> be = pe.Bytes();
        std::vector<uint8_t> le = be;
        for (size_t i = 0; i + 1 < le.size(); i += 2)
            std::swap(le[i], le[i + 1]);
        for (const auto* bytes : {&be, &le}) {
            const dtsparse::Frame f = dtsparse::ParseFrameBytes(bytes->data(), bytes->size());
            EXPECT_EQ(f.wordBits, pe.Form14() ? 14 : 16);
            EXPECT_EQ(f.core.endBit, ref.core.endBit);
            EXPECT_EQ(f.hdr.fsize, ref.hdr.fsize);
            EXPECT_EQ(f.core.subframes[0].ch[0].sb[3].samples, ref.core.subframes[0].ch[0].sb[3].samples);
        }
    }
}

TEST(DtsFrameParser, ReportsBrokenFrames) {
    PackedEncoder pe({48000, 1509750, 2, 0});
    PackRandomFrame(pe, 10);
    const dtsparse::Frame f = pe.Parse();

    std::vector<int32_t> noSync = pe.slot;
    // Word 1 holds the second half of the sync word.
    noSync[1] ^= 1;
    EXPECT_NE(ParseError(noSync, false).find("no core sync"), std::string::npos);

    // Ends the data about four words before the core does, so that a read runs out inside the core
    // stream.
    std::vector<int32_t> cut(pe.slot.begin(), pe.slot.begin() + f.core.endBit / 16 - 4);
    EXPECT_NE(ParseError(cut, false).find("past the end"), std::string::npos);

    std::vector<int32_t> dsync = pe.slot;
    // The core ends with a DSYNC, so this is the last bit of its 0xFFFF.
    FlipStreamBit(dsync, 16, f.core.endBit - 1);
    EXPECT_NE(ParseError(dsync, false).find("DSYNC"), std::string::npos);

    // FSIZE one word short of the core stream.
    std::vector<int32_t> shortSize = pe.slot;
    // FSIZE is the byte count minus 1, so this announces endBit / 8 - 2 bytes, two fewer than the
    // core fills.
    const int fsize = (f.core.endBit / 8) - 3;
    for (int b = 0; b < 14; ++b)
        if (((fsize ^ f.hdr.fsize) >> (13 - b)) & 1)
            FlipStreamBit(shortSize, 16, 46 + b);
    EXPECT_NE(ParseError(shortSize, false).find("longer than FSIZE"), std::string::npos);
}

TEST(DtsFrameParser, FlagsUpperBitsAndPadding) {
    PackedEncoder pe({44100, 1234800, 2, 0});
    PackRandomFrame(pe, 20);
    EXPECT_TRUE(pe.Parse().upperBitsSignExtended);
    EXPECT_TRUE(pe.Parse().paddingZero);

    std::vector<int32_t> upper = pe.slot;
    // Bit 14 lies above the 14 stream bits, so the parsed fields stay the same and only the flag
    // changes.
    upper[5] ^= 0x4000;
    EXPECT_FALSE(dtsparse::ParseFrame(upper.data(), upper.size(), true).upperBitsSignExtended);

    std::vector<int32_t> tail = pe.slot;
    tail.back() = 1;
    EXPECT_FALSE(dtsparse::ParseFrame(tail.data(), tail.size(), true).paddingZero);
}

TEST(DtsFrameParser, MissingXChStreamIsReported) {
    PackedEncoder pe({48000, 1509750, 2, 0});
    PackRandomFrame(pe, 30);
    std::vector<int32_t> w = pe.slot;
    FlipStreamBit(w, 16, 83);  // EXT_AUDIO: an XCh stream is now announced
    EXPECT_NE(ParseError(w, false).find("no XCh sync"), std::string::npos);
}

TEST(DtsFrameParser, StandardTransientCodes) {
    const std::pair<int, uint32_t> expected[] = {{1, 0x0}, {2, 0x2}, {3, 0x6}};
    for (int book = 0; book < 3; ++book) {
        const dtsparse::HuffCode c = dtsparse::StandardHuffCode("tmode", book, 0);
        EXPECT_EQ(c.length, expected[book].first);
        EXPECT_EQ(c.code, expected[book].second);
    }
}

}  // namespace
