// CEncoder's entropy codebooks, allocation step tables and field widths: building and release.
#include <algorithm>
#include <vector>

#include "CBlockCoder.h"
#include "CEncoder.h"
#include "CHuffCoder.h"
#include "DTSEncLib.h"
#include "huffman_tables.h"

namespace {
// Positional: entry i is the width of HeaderField i, so the order must follow the enum. A missing
// trailing entry would compile and become a width of 0.
constexpr int kHeaderWidths[HDR_FIELDS] = {16, 16, 1, 5, 1, 7, 14, 6, 4, 5, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 16, 1, 4, 2,
                                           3,  1,  1, 4, 4, 3, 5,  5, 3, 2, 3, 3, 1, 2, 2, 2, 2, 3, 3, 3, 3,  3, 2, 16};
constexpr int kSideWidths[SIDE_FIELDS] = {2, 3, 1, 12, 3, 7, 8, 16, 10, 8};

constexpr int kStepCount = 26;
// Bits that one subsubframe (8 samples) costs more at ABITS k + 1 than at k, and the noise factor.
constexpr int kBitSteps[8] = {14, 6, 4, 2, 4, 4, 4, 2};
// Each factor is 2^(-bits / 4) for the bits in kBitSteps: 14 bits over 8 samples are 1.75 bits per
// sample, giving 2^-3.5 = 0.088388. Change both tables together.
constexpr double kNoiseSteps[8] = {0.088388, 0.353553, 0.5, 0.707107, 0.5, 0.5, 0.5, 0.707107};
constexpr int kBitStepHigh = 8;
constexpr double kNoiseStepHigh = 0.25;

constexpr int kTModeBooksUsed = 3;  // the fourth tabulated book is the fixed 2-bit code

struct QuantSet {
    const int* pData;
    int nBooks;
    int nLevels;
};
// Entry a serves ABITS a + 1 and must stay in the order of BOOK_Q3 to BOOK_Q129, because
// InitHuffmanSets pairs the two by index.
const QuantSet kQuantSets[10] = {
    {kHuffQ3, kHuffQ3Books, kHuffQ3Levels},    {kHuffQ5, kHuffQ5Books, kHuffQ5Levels},
    {kHuffQ7, kHuffQ7Books, kHuffQ7Levels},    {kHuffQ9, kHuffQ9Books, kHuffQ9Levels},
    {kHuffQ13, kHuffQ13Books, kHuffQ13Levels}, {kHuffQ17, kHuffQ17Books, kHuffQ17Levels},
    {kHuffQ25, kHuffQ25Books, kHuffQ25Levels}, {kHuffQ33, kHuffQ33Books, kHuffQ33Levels},
    {kHuffQ65, kHuffQ65Books, kHuffQ65Levels}, {kHuffQ129, kHuffQ129Books, kHuffQ129Levels}};

// Block codes of ABITS 1..7: levels and code width.
constexpr int kBlockLevels[7] = {3, 5, 7, 9, 13, 17, 25};
// Smallest width that holds levels^4 codes: 3^4 = 81 needs 7 bits, 25^4 = 390625 needs 19. Twice a
// width equals the running sum of kBitSteps, as in 2 x 12 = 14 + 6 + 4 for ABITS 3.
constexpr int kBlockBits[7] = {7, 10, 12, 13, 15, 17, 19};
constexpr int kBlockSamples = 4;

// The caller owns the copy and must release it with delete[]; count is in ints, not bytes.
int* CopyOf(const int* data, int count) {
    int* copy = new int[count];
    std::copy(data, data + count, copy);
    return copy;
}

// Record of a block coder: nSamples, nLevels, nBits, then digit v of position i as v x L^i.
std::vector<int> BlockCoderRecord(int levels, int bits) {
    std::vector<int> record = {kBlockSamples, levels, bits};
    int weight = 1;
    // With 3 levels the weights are 1, 3, 9 and 27, so digits 2, 1, 0, 2 add up to 2 + 3 + 0 + 54
    // = 59. The record ends up with 3 + 4 x levels entries.
    for (int i = 0; i < kBlockSamples; ++i, weight *= levels)
        for (int v = 0; v < levels; ++v)
            record.push_back(v * weight);
    return record;
}

// Takes the pointer by reference so that the member itself becomes null, which makes a repeated
// release harmless.
template <typename T>
void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

template <typename T>
void DeleteArrayAndClear(T*& p) {
    delete[] p;
    p = nullptr;
}
}  // namespace

// Allocates without releasing what the pointers held, so a second call needs FreeCodeBooks first.
void CEncoder::InitCodeBooks() {
    std::copy(std::begin(kHeaderWidths), std::end(kHeaderWidths), nHeaderBits);
    std::copy(std::begin(kSideWidths), std::end(kSideWidths), nSideBits);
    fFrameLevel = 1.0f;
    fLevelWeight = 0.0f;
    InitStepTables();
    InitHuffmanSets();
    for (int a = 0; a < 7; ++a) {
        const std::vector<int> record = BlockCoderRecord(kBlockLevels[a], kBlockBits[a]);
        pBlockCoder[a] = new CBlockCoder(record.data(), pConfig);
    }
}

void CEncoder::InitStepTables() {
    nAbitsCostLen = kStepCount;
    nAbitsCost = new int[kStepCount];
    fAbitsGain = new double[kStepCount];
    for (int k = 0; k < kStepCount; ++k) {
        // From k = 8 on, a step adds one whole bit per sample, hence 8 bits and a quarter of the
        // noise power.
        nAbitsCost[k] = k < 8 ? kBitSteps[k] : kBitStepHigh;
        fAbitsGain[k] = k < 8 ? kNoiseSteps[k] : kNoiseStepHigh;
    }
    // The frequency extension's tables lead with one entry for ABITS 0 that costs and gains nothing.
    nAbitsCost96 = new int[kStepCount + 1];
    fAbitsGain96 = new double[kStepCount + 1];
    nAbitsCost96[0] = 0;
    fAbitsGain96[0] = 1.0;
    // Shifted by one, so index k here is step k - 1 of the core table: nAbitsCost96[1] is 14. The
    // loop above must have filled the core tables first.
    std::copy(nAbitsCost, nAbitsCost + kStepCount, nAbitsCost96 + 1);
    std::copy(fAbitsGain, fAbitsGain + kStepCount, fAbitsGain96 + 1);
}

void CEncoder::InitHuffmanSets() {
    // Each book takes two ints per level, hence the factor 2 in these copy sizes.
    pBookData[BOOK_TMODE] = CopyOf(kHuffTMode, kTModeBooksUsed * 2 * kHuffTModeLevels);
    pTModeBooks = new CHuffCoder(kTModeBooksUsed, kHuffTModeLevels, pBookData[BOOK_TMODE], pConfig);
    pBookData[BOOK_ABITS] = CopyOf(kHuffAbits, kHuffAbitsBooks * 2 * kHuffAbitsLevels);
    pAbitsBooks = new CHuffCoder(kHuffAbitsBooks, kHuffAbitsLevels, pBookData[BOOK_ABITS], pConfig);
    pBookData[BOOK_SCALES] = CopyOf(kHuffScales, kHuffScalesBooks * 2 * kHuffScalesLevels);
    pScaleBooks = new CHuffCoder(kHuffScalesBooks, kHuffScalesLevels, pBookData[BOOK_SCALES], pConfig);
    for (int a = 0; a < 10; ++a) {
        const QuantSet& set = kQuantSets[a];
        pBookData[BOOK_Q3 + a] = CopyOf(set.pData, set.nBooks * 2 * set.nLevels);
    }
    for (int a = 0; a < 10; ++a) {
        const QuantSet& set = kQuantSets[a];
        pQuantBooks[a] = new CHuffCoder(set.nBooks, set.nLevels, pBookData[BOOK_Q3 + a], pConfig);
    }
    // Shares the 17-level data with pQuantBooks[5], as the next set shares the 33-level data with
    // pQuantBooks[7]. The arrays belong to pBookData and are freed once, through it.
    pAbits96Books17 = new CHuffCoder(kHuffQ17Books, kHuffQ17Levels, pBookData[BOOK_Q17], pConfig);
    pAbits96Books33 = new CHuffCoder(kHuffQ33Books, kHuffQ33Levels, pBookData[BOOK_Q33], pConfig);
}

void CEncoder::FreeCodeBooks() {
    DeleteArrayAndClear(nAbitsCost);
    DeleteArrayAndClear(fAbitsGain);
    DeleteArrayAndClear(nAbitsCost96);
    DeleteArrayAndClear(fAbitsGain96);
    // Keeps the length in step with the cleared tables.
    nAbitsCostLen = 0;
    for (CBlockCoder*& coder : pBlockCoder)
        DeleteAndClear(coder);
    for (CHuffCoder*& set : pQuantBooks)
        DeleteAndClear(set);
    for (int*& data : pBookData)
        DeleteArrayAndClear(data);
    DeleteAndClear(pTModeBooks);
    DeleteAndClear(pAbitsBooks);
    DeleteAndClear(pAbits96Books17);
    DeleteAndClear(pAbits96Books33);
    DeleteAndClear(pScaleBooks);
}
