// CVQTable: choice of the full table by name, coarse table unpacking, lookup and two-stage search.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "CVQTable.h"
#include "DTSEncLib.h"
#include "coarse_vq.h"

namespace {

struct VQTable : testing::Test {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    void SetUp() override { cfg.pMsgStream = &msg; }
};

float Distance(const float* a, const float* b, int n) {
    float d = 0;
    for (int i = 0; i < n; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

TEST_F(VQTable, NamePicksTheFullTableAndTheCoarseRowsAreUnpacked) {
    CVQTable lpc(&cfg, "LPC_VQB", kLpcVqbCoarse);
    EXPECT_EQ(lpc.nVectors, 4096);
    EXPECT_EQ(lpc.nDim, 4);
    EXPECT_EQ(lpc.nCoarse, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lpc.pCoarse) % 128, 0u);
    const int lpcRow0[4] = {10465, -2174, -1230, -993};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lpc.pCoarse[i], lpcRow0[i] / 8192.0f);

    CVQTable hf(&cfg, "HIF_IB16", kHifIb16Coarse);
    EXPECT_EQ(hf.nVectors, 1024);
    EXPECT_EQ(hf.nDim, 32);
    EXPECT_EQ(hf.nCoarse, 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hf.pCoarse) % 128, 0u);
    // Two signed bytes per word, low byte first.
    const int row1[32] = {-2, 0, 1,  0,  -1, -1, -1, 1,  0,  -1, -2, -1, -1, -1, 0,  -1,
                          -2, 1, -2, -1, 0,  1,  1,  -1, -1, -2, -3, -2, 8,  -8, 34, 7};
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(hf.pCoarse[32 + i], row1[i] / 16.0f) << i;

    CVQTable other(&cfg, "anything", kLpcVqbCoarse);  // any other name is the LPC table
    EXPECT_EQ(other.nVectors, 4096);
}

TEST_F(VQTable, LookupCopiesARowOrReportsABadIndex) {
    CVQTable lpc(&cfg, "LPC_VQB", kLpcVqbCoarse);
    float out[4] = {7, 7, 7, 7};
    EXPECT_EQ(lpc.Lookup(0, out, 3), 1);
    EXPECT_EQ(out[0], 9928.0f / 8192);
    EXPECT_EQ(out[2], -1093.0f / 8192);
    EXPECT_EQ(out[3], 7.0f);
    EXPECT_EQ(msg.str(), "");

    float untouched[4] = {7, 7, 7, 7};
    EXPECT_EQ(lpc.Lookup(4096, untouched, 4), 0);
    EXPECT_EQ(msg.str(), "VQ lookup failure : Index=4096 while TableSize=4096\n");
    EXPECT_EQ(lpc.Lookup(-1, untouched, 4), 0);
    EXPECT_EQ(untouched[0], 7.0f);
}

// The coarse stage fixes the group; the result is the nearest vector of that group, and an exact
// vector of the group finds itself (or an equal, earlier one).
TEST_F(VQTable, SearchIsNearestWithinTheCoarseGroup) {
    CVQTable lpc(&cfg, "LPC_VQB", kLpcVqbCoarse);
    int outsideGroup = 0;
    for (int v = 0; v < lpc.nVectors; ++v) {
        const float* x = lpc.pTable + v * 4;
        int coarse = 0;
        for (int c = 1; c < lpc.nCoarse; ++c)
            if (Distance(x, lpc.pCoarse + c * 4, 4) < Distance(x, lpc.pCoarse + coarse * 4, 4))
                coarse = c;
        const int found = lpc.Search(x, 4);
        ASSERT_EQ(found / 64, coarse) << v;
        if (v / 64 == coarse)
            ASSERT_EQ(Distance(x, lpc.pTable + found * 4, 4), 0.0f) << v;
        else
            ++outsideGroup;
    }
    // The search is not exhaustive: some vectors lie nearer to another group's coarse row.
    EXPECT_GT(outsideGroup, 0);
}

TEST_F(VQTable, SearchOverFewerComponents) {
    CVQTable hf(&cfg, "HIF_IB16", kHifIb16Coarse);
    const float* target = hf.pTable + 100 * 32;
    const int found = hf.Search(target, 32);
    const float* best = hf.pTable + found * 32;
    for (int i = (found / 32) * 32; i < (found / 32) * 32 + 32; ++i)
        ASSERT_LE(Distance(target, best, 32), Distance(target, hf.pTable + i * 32, 32));
    const int partial = hf.Search(target, 8);
    EXPECT_GE(partial, 0);
    EXPECT_LT(partial, 1024);
}

}  // namespace
