// CScalarTable: construction from records and the exact and threshold searches.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "CScalarTable.h"
#include "DTSEncLib.h"
#include "scalar_tables.h"

namespace {

struct Fixture : testing::Test {
    std::ostringstream msg;
    DTSEncConfig cfg{};
    void SetUp() override { cfg.pMsgStream = &msg; }
};

using ScalarTable = Fixture;

TEST_F(ScalarTable, SamplingFrequencyCodes)
{
    CScalarTable fs(IntTableRecord{kFsCount, 0.0f, kFsValues}, &cfg);
    EXPECT_EQ(fs.FindInt(44100), 8);
    EXPECT_EQ(fs.FindInt(48000), 13);
    EXPECT_EQ(fs.FindInt(32000), 3);
    EXPECT_EQ(fs.bError, 0);
    EXPECT_EQ(fs.FindInt(44000), 0);
    EXPECT_EQ(fs.bError, 1);
    EXPECT_EQ(fs.nLast, 192000);
    EXPECT_EQ(msg.str(), "");
}

TEST_F(ScalarTable, RateCodesByExactFloat)
{
    CScalarTable rate(FloatTableRecord{kRateCount, 0.0f, kRateValues}, &cfg);
    EXPECT_EQ(rate.FindFloat(static_cast<float>(1411200 * 0.001)), 22);
    EXPECT_EQ(rate.FindFloat(768.0f), 15);
    EXPECT_EQ(rate.FindFloat(1536.0f), 24);
    EXPECT_EQ(rate.bError, 0);
    EXPECT_EQ(rate.FindFloat(1411.3f), 0);
    EXPECT_EQ(rate.bError, 1);
    float last;
    std::memcpy(&last, &rate.nLast, sizeof(last));
    EXPECT_EQ(last, 31.0f);
}

TEST_F(ScalarTable, FirstEntryNotBelow)
{
    CScalarTable scale(IntTableRecord{kScale6Count, 0.0f, kScale6Values}, &cfg);
    EXPECT_EQ(scale.FindFirstNotBelow(2.0f), 1);
    EXPECT_EQ(scale.FindFirstNotBelow(2.5f), 3);
    EXPECT_EQ(scale.FindFirstNotBelow(0.0f), 0);
    EXPECT_EQ(scale.FindFirstNotBelow(8317638.0f), 62);
    EXPECT_EQ(scale.FindFirstNotBelow(8317639.0f), 0);
    EXPECT_EQ(scale.bError, 0);
    // A lowered count hides the entries above it.
    scale.nCount = 10;
    EXPECT_EQ(scale.FindFirstNotBelow(16.0f), 0);
}

TEST_F(ScalarTable, ExponentScalesAndIntegersTruncateTowardZero)
{
    const double values[4] = {5.0, -5.0, 7.9, -7.9};
    CScalarTable ints(IntTableRecord{4, 1.0f, values}, &cfg);
    EXPECT_EQ(ints.IntAt(0), 2);
    EXPECT_EQ(ints.IntAt(1), -2);
    EXPECT_EQ(ints.IntAt(2), 3);
    EXPECT_EQ(ints.IntAt(3), -3);

    CScalarTable joint(FloatTableRecord{kJointScaleCount, -6.0f, kJointScaleValues}, &cfg);
    EXPECT_EQ(joint.FloatAt(64), 1.0f);
    EXPECT_EQ(joint.FloatAt(0), static_cast<float>(0.000392 * 64));
    CScalarTable lossy(FloatTableRecord{kLossyStepCount, 22.0f, kLossyStepValues}, &cfg);
    EXPECT_EQ(lossy.FloatAt(2), 1.0f);
    EXPECT_EQ(lossy.FloatAt(0), 0.0f);
    EXPECT_EQ(lossy.nCount, 27);
}

}  // namespace
