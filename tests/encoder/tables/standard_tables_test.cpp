// The standard's tables as generated from the data files: check values, sizes and codebook soundness.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "huffman_tables.h"
#include "qmf_tables.h"
#include "scalar_tables.h"
#include "vq_tables.h"

namespace {

// A scalar table's length and check values: its leading entries, then others by index.
struct ScalarCheck {
    const char* name;
    const double* values;
    // The count comes from the generated header and expectedCount is written by hand here, so a
    // table that grows or shrinks is noticed.
    int count, expectedCount;
    std::vector<double> leading;
    std::vector<std::pair<int, double>> byIndex;
};

// Either list of check values may be empty: the sampling rates are given in full as leading
// entries, while the lossy steps are checked by index alone.
const ScalarCheck kScalarChecks[] = {
    {"sampling rates",
     kFsValues,
     kFsCount,
     16,
     {0, 8000, 16000, 32000, 64000, 128000, 11025, 22050, 44100, 88200, 17640, 12000, 24000, 48000, 96000, 192000},
     {}},
    {"bit rates", kRateValues, kRateCount, 32, {32}, {{15, 768}, {22, 1411.2}, {24, 1536}, {28, 3840}, {31, 31}}},
    {"7-bit scales",
     kScale7Values,
     kScale7Count,
     125,
     {1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5},
     {{122, 6456542}, {123, 7328245}, {124, 8317638}}},
    {"6-bit scales",
     kScale6Values,
     kScale6Count,
     63,
     {1, 2, 2, 3, 3, 4, 6, 7, 10, 12},
     {{60, 5011872}, {61, 6456542}, {62, 8317638}}},
    {"lossless steps", kLosslessStepValues, kLosslessStepCount, 27, {0, 4194304, 2097152, 1384120}, {{25, 2}, {26, 1}}},
    {"lossy steps",
     kLossyStepValues,
     kLossyStepCount,
     27,
     {},
     {{1, 6710886}, {2, 4194304}, {3, 3355443}, {25, 42}, {26, 21}}},
};

TEST(ScalarTables, FirstAndLastEntries) {
    for (const ScalarCheck& t : kScalarChecks) {
        SCOPED_TRACE(t.name);
        // A wrong length ends the test here, before the indexes below could reach past the end of
        // a shorter table.
        ASSERT_EQ(t.count, t.expectedCount);
        for (size_t i = 0; i < t.leading.size(); ++i)
            EXPECT_EQ(t.values[i], t.leading[i]) << i;
        for (const auto& [i, v] : t.byIndex)
            EXPECT_EQ(t.values[i], v) << i;
    }
}

// Checks tables that follow a rule by recomputing the rule, with the irregular start of the
// quarter-bit table spelled out.
TEST(ScalarTables, DerivedTables) {
    ASSERT_EQ(kQuarterBitsCount, 27);
    const double q[9] = {0, 7, 10, 12, 13, 15, 17, 19, 20};
    for (int a = 0; a < 9; ++a)
        EXPECT_EQ(kQuarterBitsValues[a], q[a]) << a;
    // From entry 9 on, each step adds four quarter bits, that is one bit: entry 9 is 24, entry 10
    // is 28 and entry 26 is 24 + 4 * 17 = 92.
    for (int a = 9; a < 27; ++a)
        EXPECT_EQ(kQuarterBitsValues[a], 24 + 4 * (a - 9)) << a;
    EXPECT_EQ(kQuarterBitsValues[26], 92);

    // Entry 64 is the middle of the 129 and stands for a gain of 1, stored as 1 / 64 = 0.015625.
    // The last entry times 64 gives 10 to the power 32 / 20, about 39.81.
    ASSERT_EQ(kJointScaleCount, 129);
    EXPECT_EQ(kJointScaleValues[0], 0.000392);  // entry / 64 to six decimals
    EXPECT_EQ(kJointScaleValues[64], 0.015625);
    EXPECT_NEAR(kJointScaleValues[128] * 64, 39.81, 0.01);  // +32 dB
}

TEST(VQTables, SizesAndRowZero) {
    EXPECT_EQ(kLpcVqbBook.nVectors, 4096);
    EXPECT_EQ(kLpcVqbBook.nDim, 4);
    EXPECT_EQ(kLpcVqbBook.pVectors, kLpcVqbVectors);
    // Dividing by 8192, a power of two, is exact in float for integers of this size, so the values
    // can be compared for equality without a tolerance.
    const float lpc0[4] = {9928.0f / 8192, -2618.0f / 8192, -1093.0f / 8192, -1263.0f / 8192};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kLpcVqbVectors[i], lpc0[i]) << i;
    EXPECT_EQ(kHifIb16Book.nVectors, 1024);
    EXPECT_EQ(kHifIb16Book.nDim, 32);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(kHifIb16Vectors[i], 0.0f) << i;
    // Every value is a whole multiple of its unit.
    for (int i = 0; i < 4096 * 4; ++i)
        ASSERT_EQ(kLpcVqbVectors[i] * 8192, static_cast<float>(static_cast<int>(kLpcVqbVectors[i] * 8192))) << i;
    // The cast to int cuts off any fraction, so a value that is not a multiple of 1/16 differs
    // from its truncated copy and fails.
    for (int i = 0; i < 1024 * 32; ++i)
        ASSERT_EQ(kHifIb16Vectors[i] * 16, static_cast<float>(static_cast<int>(kHifIb16Vectors[i] * 16))) << i;
}

// Both prototypes are odd about their centre: tap 511 - n is the negative of tap n. Taps 255 and
// 256 are the innermost such pair, which is why their check values differ only in sign.
TEST(QmfTables, NonPerfectCheckValuesAndSymmetry) {
    EXPECT_EQ(kQmfNonPerfect[0], -1.390191784e-07);
    EXPECT_EQ(kQmfNonPerfect[1], -1.693738625e-07);
    EXPECT_EQ(kQmfNonPerfect[2], -2.030677564e-07);
    EXPECT_EQ(kQmfNonPerfect[255], -0.01788828894);
    EXPECT_EQ(kQmfNonPerfect[256], 0.01788828894);
    for (int n = 0; n < kQmfTaps; ++n) {
        ASSERT_EQ(kQmfNonPerfect[511 - n], -kQmfNonPerfect[n]) << n;
        ASSERT_EQ(kQmfPerfect[511 - n], -kQmfPerfect[n]) << n;
    }
}

TEST(QmfTables, PerfectPrototypeAsTabulated) {
    // The tabulation differs from higher-precision values in the last digits; it is used unaltered.
    EXPECT_EQ(kQmfPerfect[0], 1.135985195e-10);
    // The two values differ by about 4e-13, which the tolerance of 1e-12 admits while the equality
    // above pins the tabulated digits.
    EXPECT_NEAR(kQmfPerfect[0], 1.140033170634188e-10, 1e-12);
    EXPECT_NEAR(kQmfPerfect[255], -0.01892151640198181, 1e-4);
}

// One set of Huffman books stored back to back. Each book takes 2 * levels ints, first all the
// code lengths and then all the codes in the same order.
struct Book {
    const char* name;
    const int* data;
    int books, levels;
};

// The order matters: SetSizesByABITS expects the three side-information sets first and the Q sets
// from index 3 on, in rising number of levels.
const Book kBooks[] = {
    {"TMode", kHuffTMode, kHuffTModeBooks, kHuffTModeLevels},
    {"Abits", kHuffAbits, kHuffAbitsBooks, kHuffAbitsLevels},
    {"Scales", kHuffScales, kHuffScalesBooks, kHuffScalesLevels},
    {"Q3", kHuffQ3, kHuffQ3Books, kHuffQ3Levels},
    {"Q5", kHuffQ5, kHuffQ5Books, kHuffQ5Levels},
    {"Q7", kHuffQ7, kHuffQ7Books, kHuffQ7Levels},
    {"Q9", kHuffQ9, kHuffQ9Books, kHuffQ9Levels},
    {"Q13", kHuffQ13, kHuffQ13Books, kHuffQ13Levels},
    {"Q17", kHuffQ17, kHuffQ17Books, kHuffQ17Levels},
    {"Q25", kHuffQ25, kHuffQ25Books, kHuffQ25Levels},
    {"Q33", kHuffQ33, kHuffQ33Books, kHuffQ33Levels},
    {"Q65", kHuffQ65, kHuffQ65Books, kHuffQ65Levels},
    {"Q129", kHuffQ129, kHuffQ129Books, kHuffQ129Levels},
};

// Writes the code with its highest bit first and keeps leading zeros, so length 3 and code 1 give
// 001. Without those zeros the prefix comparison would be meaningless.
std::string Bits(int length, int code) {
    std::string s;
    for (int b = length - 1; b >= 0; --b)
        s += ((code >> b) & 1) ? '1' : '0';
    return s;
}

TEST(HuffmanTables, SetSizesByABITS) {
    const int levels[10] = {3, 5, 7, 9, 13, 17, 25, 33, 65, 129};
    const int books[10] = {1, 3, 3, 3, 3, 7, 7, 7, 7, 7};
    for (int a = 0; a < 10; ++a) {
        // Q3 sits at index 3 and belongs to a = 0, so a = 9 reaches index 12, the Q129 set.
        EXPECT_EQ(kBooks[3 + a].levels, levels[a]);
        EXPECT_EQ(kBooks[3 + a].books, books[a]);
    }
    EXPECT_EQ(kHuffTModeBooks, 4);
    EXPECT_EQ(kHuffAbitsLevels, 12);
    EXPECT_EQ(kHuffScalesBooks, 5);
}

// Every book is a complete prefix code: Kraft sum exactly 1 and no code a prefix of another.
TEST(HuffmanTables, EveryBookIsACompletePrefixCode) {
    for (const Book& set : kBooks) {
        for (int b = 0; b < set.books; ++b) {
            // With 4 levels, book 2 starts at int 2 * 2 * 4 = 16 and its codes at int 20.
            const int* len = set.data + b * 2 * set.levels;
            const int* code = len + set.levels;
            std::vector<std::string> codes;
            uint64_t kraft = 0;  // in units of 2^-32
            for (int i = 0; i < set.levels; ++i) {
                // Lengths from 1 to 32 keep the shift by 32 - len[i] valid, so these checks must
                // come before the sum.
                ASSERT_GT(len[i], 0) << set.name << b;
                ASSERT_LE(len[i], 32) << set.name << b;
                // The code must fit its length, since Bits would silently drop any higher bits.
                ASSERT_LT(static_cast<int64_t>(code[i]), int64_t{1} << len[i]) << set.name << b;
                // A code of length n covers 2^(32 - n) of the 2^32 possible words. Lengths 1, 2
                // and 2 add 2^31 + 2^30 + 2^30 = 2^32, a full book; an unused code would leave the
                // sum short.
                kraft += uint64_t{1} << (32 - len[i]);
                codes.push_back(Bits(len[i], code[i]));
            }
            EXPECT_EQ(kraft, uint64_t{1} << 32) << set.name << " book " << b;
            for (size_t i = 0; i < codes.size(); ++i) {
                for (size_t j = 0; j < codes.size(); ++j) {
                    if (i != j) {
                        // A reverse search limited to position 0 returns 0 only when code j begins
                        // with code i. Two equal codes are caught as well, since only the pair of
                        // an entry with itself is skipped.
                        ASSERT_NE(codes[j].rfind(codes[i], 0), 0u) << set.name << " book " << b;
                    }
                }
            }
        }
    }
}

TEST(HuffmanTables, NamedCodes) {
    // TMODE 0 in books 0, 1, 2: 0, 10, 110; book 3 is the plain 2-bit code.
    const char* tmode0[3] = {"0", "10", "110"};
    for (int b = 0; b < 3; ++b) {
        // The length of value 0 is the first int of the book and its code follows after all the
        // lengths, hence the index kHuffTModeLevels.
        const int* book = kHuffTMode + b * 2 * kHuffTModeLevels;
        EXPECT_EQ(Bits(book[0], book[kHuffTModeLevels]), tmode0[b]) << b;
    }
    const int* plain = kHuffTMode + 3 * 2 * kHuffTModeLevels;
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Bits(plain[t], plain[4 + t]), Bits(2, t));
    // ABITS book 0: ABITS 1 and ABITS 12 take 1 + 9 bits.
    EXPECT_EQ(kHuffAbits[0], 1);
    // The index is ABITS minus 1, so ABITS 12 is entry 11. Only lengths are checked here, not the
    // codes.
    EXPECT_EQ(kHuffAbits[11], 9);
}

}  // namespace
