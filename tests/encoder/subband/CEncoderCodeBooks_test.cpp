// The codebooks of CEncoder: Huffman sets, block coders, step tables and field widths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "CBlockCoder.h"
#include "CEncoder.h"
#include "CHuffCoder.h"
#include "DTSEncLib.h"

namespace {

// Builds an encoder straight from a hand-filled record, without the library's init call. Members
// are destroyed in reverse order, so the encoder goes before the configuration and message stream
// it was given.
struct CodeBooks : testing::Test {
    std::ostringstream msg;
    std::unique_ptr<DTSEncConfig> cfg = std::make_unique<DTSEncConfig>();
    std::unique_ptr<CEncoder> enc;

    void SetUp() override {
        std::memset(static_cast<void*>(cfg.get()), 0, sizeof(DTSEncConfig));
        cfg->pMsgStream = &msg;
        cfg->nEncMode = 2;
        cfg->nDialNorm = 31;
        cfg->nSampFreq = 48000;
        cfg->nBitRate = 1509750;
        cfg->nLFE = 2;
        cfg->AMODE = 9;
        cfg->nPCMR = 24;
        cfg->nInputCh = 6;
        enc = std::make_unique<CEncoder>(cfg.get());
    }
};

TEST_F(CodeBooks, HuffmanSetsHaveTheirShapes) {
    struct Shape {
        CHuffCoder* set;
        int books, levels;
    };
    for (const Shape& s :
         {Shape{enc->pTModeBooks, 3, 4}, Shape{enc->pAbitsBooks, 5, 12}, Shape{enc->pScaleBooks, 5, 129},
          Shape{enc->pAbits96Books17, 7, 17}, Shape{enc->pAbits96Books33, 7, 33}}) {
        ASSERT_NE(s.set, nullptr);
        EXPECT_EQ(s.set->nBooks, s.books);
        EXPECT_EQ(s.set->nLevels, s.levels);
        // Before any Select call the current book is the first one of the set.
        EXPECT_EQ(s.set->pCurrent, s.set->pBooks);
    }
    const int levels[10] = {3, 5, 7, 9, 13, 17, 25, 33, 65, 129};
    for (int a = 0; a < 10; ++a) {
        EXPECT_EQ(enc->pQuantBooks[a]->nLevels, levels[a]);
        // SetUp zeroed nSelBooks, so the counts compared here were filled in while the encoder was
        // constructed.
        EXPECT_EQ(enc->pQuantBooks[a]->nBooks, cfg->nSelBooks[a]);
    }
    // The extension sets share the 17- and 33-level data.
    EXPECT_EQ(enc->pAbits96Books17->pBooks, enc->pQuantBooks[5]->pBooks);
    // The two sets hold the same pointer, not equal copies, so the book data has to be released
    // through one owner only.
    EXPECT_EQ(enc->pAbits96Books33->pBooks, enc->pQuantBooks[7]->pBooks);
}

TEST_F(CodeBooks, TransientModeCodesByBook) {
    // Each row is a code length and its code for transient mode 0: one bit 0, two bits 10, three
    // bits 110.
    const int tmode0[3][2] = {{1, 0b0}, {2, 0b10}, {3, 0b110}};
    const int idx[1] = {0};
    for (int b = 0; b < 3; ++b) {
        enc->pTModeBooks->Select(b);
        int out[2];
        // LookupCodes writes a length and a code for each index, so the output array needs twice
        // as many entries as there are indexes.
        enc->pTModeBooks->LookupCodes(1, idx, out);
        EXPECT_EQ(out[0], tmode0[b][0]) << b;
        EXPECT_EQ(out[1], tmode0[b][1]) << b;
    }
}

TEST_F(CodeBooks, SumBitsOfTheSelectedBook) {
    const int idx[2] = {0, 11};  // ABITS 1 and 12
    enc->pAbitsBooks->Select(0);
    EXPECT_EQ(enc->pAbitsBooks->SumBits(idx, 2), 10);
    int out[4];
    enc->pAbitsBooks->LookupCodes(2, idx, out);
    // Lengths sit at the even positions, so out[0] + out[2] must agree with what SumBits reports
    // for the same two indexes.
    EXPECT_EQ(out[0] + out[2], 10);
    EXPECT_EQ(enc->pAbitsBooks->SumBits(idx, 0), 0);
}

TEST_F(CodeBooks, BlockCoders) {
    const int levels[7] = {3, 5, 7, 9, 13, 17, 25};
    // Each width is the smallest that holds levels^4 combinations: 3^4 = 81 needs 7 bits, 5^4 =
    // 625 needs 10, and 25^4 = 390625 needs 19.
    const int bits[7] = {7, 10, 12, 13, 15, 17, 19};
    for (int a = 0; a < 7; ++a) {
        const CBlockCoder& coder = *enc->pBlockCoder[a];
        EXPECT_EQ(coder.nLevels, levels[a]);
        EXPECT_EQ(coder.nBits, bits[a]);
        EXPECT_EQ(coder.nSamples, 4);
        const int m = (levels[a] - 1) / 2;
        const int top[4] = {m, m, m, m};
        EXPECT_LT(coder.BlockIndex(top), 1 << bits[a]);  // the largest block fits
        // The largest index also needs the top bit, which proves that one bit fewer would not do.
        // For three levels it is 80, between 64 and 128.
        EXPECT_GE(coder.BlockIndex(top), 1 << (bits[a] - 1));
    }
    const CBlockCoder& three = *enc->pBlockCoder[0];
    // Samples are shifted by m to become base-3 digits, the first being least significant: 2, 0,
    // 1, 2 gives 2 + 0 + 9 + 54 = 65.
    const int q[4] = {1, -1, 0, 1};
    EXPECT_EQ(three.BlockIndex(q), 65);
    const int beyond[4] = {5, -7, 0, 0};  // clipped to +1, -1
    EXPECT_EQ(three.BlockIndex(beyond), 2 + 0 * 3 + 1 * 9 + 1 * 27);
    const int top25[4] = {12, 12, 12, 12};
    EXPECT_EQ(enc->pBlockCoder[6]->BlockIndex(top25), 390624);
}

TEST_F(CodeBooks, StepTablesAndWidths) {
    // 48 kHz: two subsubframes per subframe.
    const int cost[8] = {14, 6, 4, 2, 4, 4, 4, 2};
    ASSERT_EQ(enc->nAbitsCostLen, 26);
    for (int k = 0; k < 26; ++k) {
        EXPECT_EQ(enc->nAbitsCost[k], 2 * (k < 8 ? cost[k] : 8)) << k;
        // The gain is the noise power left after a step: one more bit per sample quarters it, and
        // 4 bits over 8 samples halve it.
        EXPECT_NEAR(enc->fAbitsGain[k], k < 8 ? std::pow(2.0, -2.0 * cost[k] / 8) : 0.25, 1e-6) << k;
    }
    EXPECT_EQ(enc->nAbitsCost96[1], 14);
    EXPECT_EQ(enc->fAbitsGain96[26], 0.25);
    EXPECT_FLOAT_EQ(enc->fFrameLevel, 1.0f);
    EXPECT_FLOAT_EQ(enc->fLevelWeight, 0.0f);

    int header = 0;
    for (int w : enc->nHeaderBits)
        header += w;
    // The bracketed term covers the ten book-select fields: one of 1 bit, four of 2 and five of 3.
    // A sum can hide two widths that change in opposite directions, so key fields are also checked
    // singly below.
    EXPECT_EQ(header, 32 + 1 + 5 + 1 + 7 + 14 + 6 + 4 + 5 + 1 + 1 + 1 + 1 + 1 + 3 + 1 + 1 + 2 + 1 + 16 + 1 + 4 + 2 + 3 +
                          1 + 1 + 4 + 4 + 3 + 5 + 5 + 3 + 2 + 3 + 3 + (1 + 4 * 2 + 5 * 3) + 2 + 16);
    EXPECT_EQ(enc->nHeaderBits[HDR_FSIZE], 14);
    EXPECT_EQ(enc->nHeaderBits[HDR_SEL1], 1);
    EXPECT_EQ(enc->nHeaderBits[HDR_SEL10], 3);
    EXPECT_EQ(enc->nHeaderBits[HDR_AHCRC], 16);
    EXPECT_EQ(enc->nSideBits[SIDE_PVQ], 12);
    EXPECT_EQ(enc->nSideBits[SIDE_HFVQ], 10);
    EXPECT_EQ(enc->nSideBits[SIDE_LFE], 8);
}

TEST_F(CodeBooks, FreeCodeBooksReleasesEverythingOnce) {
    enc->FreeCodeBooks();
    EXPECT_EQ(enc->pTModeBooks, nullptr);
    EXPECT_EQ(enc->pBlockCoder[6], nullptr);
    EXPECT_EQ(enc->pBookData[BOOK_Q129], nullptr);
    EXPECT_EQ(enc->nAbitsCost, nullptr);
    // The first call left null pointers behind, and both this repeated call and the later
    // destructor depend on that.
    enc->FreeCodeBooks();  // null entries are skipped; the destructor frees nothing twice
}

}  // namespace
