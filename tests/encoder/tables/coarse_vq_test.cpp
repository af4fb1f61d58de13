// Tests of the coarse records: layout, the fixed rows, and that every coarse row represents its
// own segment of the full codebook.
#include "coarse_vq.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vq_tables.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// The full codebook in the coarse record's units.
Rows FullRows(const float* vectors, int count, int dim, double unit) {
    // Each product is exact in double, since the units passed in are powers of two (8192 and 16),
    // so these rows can be compared directly with the integers of a coarse record.
    Rows rows(count, std::vector<double>(dim));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < dim; ++k)
            rows[i][k] = vectors[i * dim + k] * unit;
    return rows;
}

// Unpacks a record into one vector per row. Entry 0 is the base-2 logarithm of the row count,
// entry 1 the values per row and entry 2 the packing; the data starts at entry 4. A header of 5,
// 32, 2, 4 gives 1 << 5 = 32 rows of 32 values.
Rows CoarseRows(const int32_t* record) {
    const int count = 1 << record[0], dim = record[1];
    Rows rows(count, std::vector<double>(dim));
    for (int i = 0; i < count * dim; ++i) {
        // This word is used only for packing 2, but reading it is in range for the other packing
        // too, because i / 2 never exceeds i.
        const auto w = static_cast<uint32_t>(record[4 + i / 2]);
        // Packing 2 holds two signed bytes per entry, the even value in the low byte. Value 13
        // comes from entry 4 + 6 = 10, bits 8 to 15. The cast through uint8_t drops the other bits
        // before the sign is taken, so 0xFF becomes -1.
        rows[i / dim][i % dim] =
            record[2] == 2 ? static_cast<int8_t>(static_cast<uint8_t>(i % 2 ? w >> 8 : w)) : record[4 + i];
    }
    return rows;
}

// Squared distance; the root is left out because results are only compared with each other. Row b
// must be at least as long as a.
double Dist(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
        d += (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

// Averages equal runs of consecutive codebook rows. 4096 rows in 64 segments give runs of 64, so
// row 130 counts towards segment 2. The row count must be a multiple of segments, or i / size
// would run past the last mean.
Rows SegmentMeans(const Rows& full, int segments) {
    const size_t size = full.size() / segments;
    Rows means(segments, std::vector<double>(full[0].size(), 0.0));
    for (size_t i = 0; i < full.size(); ++i)
        for (size_t k = 0; k < full[i].size(); ++k)
            means[i / size][k] += full[i][k] / size;
    return means;
}

// Pairs coarse row c with mean c by position, so both lists need the same order and length. The
// comparison is strict: a row equally far from two means fails.
void ExpectNearestOwnMean(const Rows& coarse, const Rows& means) {
    for (size_t c = 0; c < coarse.size(); ++c)
        for (size_t j = 0; j < means.size(); ++j)
            if (j != c) {
                EXPECT_LT(Dist(coarse[c], means[c]), Dist(coarse[c], means[j]))
                    << "coarse row " << c << " against segment " << j;
            }
}

}  // namespace

// The fourth value matches the units used below as a power of two: 1 << 13 is 8192 for the LPC
// book and 1 << 4 is 16 for the high-frequency book.
TEST(CoarseVqTest, HeadersGiveRowsValuesPackingAndScale) {
    EXPECT_EQ(std::vector<int32_t>(kLpcVqbCoarse, kLpcVqbCoarse + 4), (std::vector<int32_t>{6, 4, 1, 13}));
    EXPECT_EQ(std::vector<int32_t>(kHifIb16Coarse, kHifIb16Coarse + 4), (std::vector<int32_t>{5, 32, 2, 4}));
}

TEST(CoarseVqTest, FixedRowsAreKept) {
    const Rows lpc = CoarseRows(kLpcVqbCoarse);
    EXPECT_EQ(lpc[0], (std::vector<double>{10465, -2174, -1230, -993}));
    EXPECT_EQ(lpc[1], (std::vector<double>{8199, -400, -3950, 461}));
    EXPECT_EQ(lpc[2], (std::vector<double>{5053, -3186, -3261, 496}));
    EXPECT_EQ(lpc[62], (std::vector<double>{-12182, -12176, -6297, -2449}));
    EXPECT_EQ(lpc[63], (std::vector<double>{9434, -10091, 4817, -2186}));
    const Rows hif = CoarseRows(kHifIb16Coarse);
    std::vector<double> row0(32, 0.0);
    row0[12] = 1, row0[13] = -1, row0[23] = -1, row0[24] = -1, row0[26] = -1;
    EXPECT_EQ(hif[0], row0);
    EXPECT_EQ(hif[1], (std::vector<double>{-2, 0, 1,  0,  -1, -1, -1, 1,  0,  -1, -2, -1, -1, -1, 0,  -1,
                                           -2, 1, -2, -1, 0,  1,  1,  -1, -1, -2, -3, -2, 8,  -8, 34, 7}));
    EXPECT_EQ(hif[31], (std::vector<double>{3, -1, -1, -1, 1,  0,  1, -3, -1, -1, 1,  1,  2,   -1, -2, -1,
                                            1, -1, 2,  0,  -2, -1, 0, 4,  0,  0,  -1, -3, -11, 14, 25, -12}));
}

// Beyond the mean check, the single codebook row nearest to each coarse row must lie in that row's
// own segment. On a tie the lowest index stays, and best / 64 turns it into a segment: row 130
// gives 2.
TEST(CoarseVqTest, LpcRowsRepresentTheirSegments) {
    const Rows full = FullRows(kLpcVqbVectors, 4096, 4, 8192.0);
    const Rows coarse = CoarseRows(kLpcVqbCoarse);
    ExpectNearestOwnMean(coarse, SegmentMeans(full, 64));
    for (size_t c = 0; c < coarse.size(); ++c) {
        size_t best = 0;
        for (size_t i = 1; i < full.size(); ++i)
            if (Dist(coarse[c], full[i]) < Dist(coarse[c], full[best]))
                best = i;
        EXPECT_EQ(best / 64, c) << "coarse row " << c << " is nearest to codebook row " << best;
    }
}

// Here a segment is 1024 / 32 = 32 rows, and only the distances to the segment means are checked,
// not the nearest single row.
TEST(CoarseVqTest, HighFrequencyRowsRepresentTheirSegments) {
    const Rows full = FullRows(kHifIb16Vectors, 1024, 32, 16.0);
    ExpectNearestOwnMean(CoarseRows(kHifIb16Coarse), SegmentMeans(full, 32));
}
