// CScalarTable: construction from records and the exact and threshold searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "scalar_tables.h"

namespace {

// gtest builds a new object for each test, so messages and settings do not carry over from one to
// the next.
struct Fixture : testing::Test {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    // The stream has to be in place before a table is built, as each constructor receives the
    // address of cfg.
    void SetUp() override { cfg.pMsgStream = &msg; }
};

using ScalarTable = Fixture;

TEST_F(ScalarTable, SamplingFrequencyCodes) {
    CScalarTable fs(IntTableRecord{kFsCount, 0.0f, kFsValues}, &cfg);
    EXPECT_EQ(fs.FindInt(44100), 8);
    EXPECT_EQ(fs.FindInt(48000), 13);
    EXPECT_EQ(fs.FindInt(32000), 3);
    EXPECT_EQ(fs.bError, 0);
    // A miss returns 0, which is also a valid index, so bError is the only way to tell them apart.
    // nLast then holds the last entry looked at, here the table's final one.
    EXPECT_EQ(fs.FindInt(44000), 0);
    EXPECT_EQ(fs.bError, 1);
    EXPECT_EQ(fs.nLast, 192000);
    EXPECT_EQ(msg.str(), "");
}

TEST_F(ScalarTable, RateCodesByExactFloat) {
    CScalarTable rate(FloatTableRecord{kRateCount, 0.0f, kRateValues}, &cfg);
    // The match is exact, so the argument is computed in double and rounded to float once.
    EXPECT_EQ(rate.FindFloat(static_cast<float>(1411200 * 0.001)), 22);
    EXPECT_EQ(rate.FindFloat(768.0f), 15);
    EXPECT_EQ(rate.FindFloat(1536.0f), 24);
    EXPECT_EQ(rate.bError, 0);
    EXPECT_EQ(rate.FindFloat(1411.3f), 0);
    EXPECT_EQ(rate.bError, 1);
    float last;
    // nLast is an integer field; for a float table it carries the float's bits, so they are copied
    // out rather than converted.
    std::memcpy(&last, &rate.nLast, sizeof(last));
    EXPECT_EQ(last, 31.0f);
}

TEST_F(ScalarTable, FirstEntryNotBelow) {
    CScalarTable scale(IntTableRecord{kScale6Count, 0.0f, kScale6Values}, &cfg);
    EXPECT_EQ(scale.FindFirstNotBelow(2.0f), 1);
    EXPECT_EQ(scale.FindFirstNotBelow(2.5f), 3);
    EXPECT_EQ(scale.FindFirstNotBelow(0.0f), 0);
    EXPECT_EQ(scale.FindFirstNotBelow(8317638.0f), 62);
    // Above the largest entry the result is 0 and, unlike in FindInt, bError stays clear, so a
    // caller has to detect this case itself.
    EXPECT_EQ(scale.FindFirstNotBelow(8317639.0f), 0);
    EXPECT_EQ(scale.bError, 0);
    // A lowered count hides the entries above it.
    scale.nCount = 10;
    EXPECT_EQ(scale.FindFirstNotBelow(16.0f), 0);
}

// The threshold search names what a front-to-back scan names: on both scale tables, at every entry,
// a rounding step either side of it, beyond both ends, NaN and infinities, with a lowered count, and
// on a table out of order (which keeps the scan).
TEST_F(ScalarTable, FirstEntryNotBelowAsTheScan) {
    auto scan = [](const CScalarTable& t, float x) {
        // Entries are compared as floats. NaN fails every comparison and so ends at 0, the same
        // result as a value above all entries.
        for (int i = 0; i < t.nCount; ++i)
            if (static_cast<float>(t.IntAt(i)) >= x)
                return i;
        return 0;
    };
    // For x = 10 the scan gives index 3, as 9, 3 and 3 are too small; a binary search could not be
    // relied on here.
    const double unordered[6] = {9.0, 3.0, 3.0, 12.0, -4.0, 12.0};
    CScalarTable scale7(IntTableRecord{kScale7Count, 0.0f, kScale7Values}, &cfg);
    CScalarTable scale6(IntTableRecord{kScale6Count, 0.0f, kScale6Values}, &cfg);
    CScalarTable mixed(IntTableRecord{6, 0.0f, unordered}, &cfg);
    EXPECT_TRUE(scale7.bAscending);
    EXPECT_FALSE(mixed.bAscending);
    for (CScalarTable* t : {&scale7, &scale6, &mixed})
        for (int count : {t->nCount, t->nCount / 2, 1}) {
            t->nCount = count;
            std::vector<float> xs = {std::nanf(""), INFINITY, -INFINITY, -1.0f, 0.0f, 1e30f};
            for (int i = 0; i < count; ++i) {
                const float e = static_cast<float>(t->IntAt(i));
                xs.insert(xs.end(), {e, std::nextafter(e, -INFINITY), std::nextafter(e, INFINITY), e + 0.5f});
            }
            for (float x : xs)
                ASSERT_EQ(t->FindFirstNotBelow(x), scan(*t, x)) << "x " << x << ", " << count << " entries";
        }
}

TEST_F(ScalarTable, ExponentScalesAndIntegersTruncateTowardZero) {
    const double values[4] = {5.0, -5.0, 7.9, -7.9};
    // Exponent 1 halves the values: -5 becomes -2.5 and then -2, and -7.9 becomes -3.95 and then
    // -3, where a floor would give -3 and -4.
    CScalarTable ints(IntTableRecord{4, 1.0f, values}, &cfg);
    EXPECT_EQ(ints.IntAt(0), 2);
    EXPECT_EQ(ints.IntAt(1), -2);
    EXPECT_EQ(ints.IntAt(2), 3);
    EXPECT_EQ(ints.IntAt(3), -3);

    // A negative exponent multiplies, here by 2^6 = 64. The product is formed in double and
    // rounded to float once, which the exact comparison of entry 0 depends on.
    CScalarTable joint(FloatTableRecord{kJointScaleCount, -6.0f, kJointScaleValues}, &cfg);
    EXPECT_EQ(joint.FloatAt(64), 1.0f);
    EXPECT_EQ(joint.FloatAt(0), static_cast<float>(0.000392 * 64));
    CScalarTable lossy(FloatTableRecord{kLossyStepCount, 22.0f, kLossyStepValues}, &cfg);
    EXPECT_EQ(lossy.FloatAt(2), 1.0f);
    EXPECT_EQ(lossy.FloatAt(0), 0.0f);
    EXPECT_EQ(lossy.nCount, 27);
}

}  // namespace
