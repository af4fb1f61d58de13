// Parameter model: records, stepped denormalisation, data blocks and change counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ParameterModel.h"

namespace {

// Checks the parameter store through its public calls: a model is made with a fixed number of
// slots, defineParameter fills them, and values or data bytes are then written and read back. Next
// to the values the model keeps a changed flag for each slot and a count of changes, and several
// tests follow how these two move together and where they differ. Indexes outside the slots must
// leave both untouched.
TEST(ParameterModel, FreshModelHoldsTemplateRecords) {
    ParameterModel model(7);
    EXPECT_EQ(model.changedCount(), 0);
    for (int32_t i = 0; i < 7; ++i) {
        const ParameterRecord* r = model.record(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->index, -1);
        EXPECT_EQ(r->maximum, 1.0f);
        EXPECT_EQ(r->step, 0.1f);
        EXPECT_EQ(r->stepCount, 100.0f);
        EXPECT_EQ(r->controlTag, -1);
        EXPECT_TRUE(model.isChanged(i));
    }
    EXPECT_EQ(model.record(7), nullptr);
}

TEST(ParameterModel, ChangeCounting) {
    // Defining a notifying parameter counts as a change, so seven definitions give 7. takeValue
    // reads a value and clears its flag, which lowers the count once; taking the same value again
    // finds the flag already clear.
    ParameterModel model(7);
    for (int32_t i = 0; i < 7; ++i)
        model.defineParameter(i, 0.0f, 0.0f, 1.0f, 1.0f, "", "p", 1, 1, 4);
    EXPECT_EQ(model.changedCount(), 7);
    model.takeValue(3);
    EXPECT_EQ(model.changedCount(), 6);
    model.takeValue(3);
    EXPECT_EQ(model.changedCount(), 6);
    EXPECT_FALSE(model.isChanged(3));
    model.markChanged(0);  // already changed
    EXPECT_EQ(model.changedCount(), 6);
    model.setValue(3, 1.0f);
    EXPECT_EQ(model.changedCount(), 7);
    model.clearAllChanged();
    EXPECT_EQ(model.changedCount(), 0);
    // Raises the count to 1 and lets clearAllChanged bring it back to 0, so that the clearChanged
    // below would make it -1 if it were not held at 0.
    model.markChanged(2);
    model.clearAllChanged();
    model.clearChanged(2);  // count already 0
    EXPECT_EQ(model.changedCount(), 0);
    model.resetChanged();
    EXPECT_EQ(model.changedCount(), 7);
}

TEST(ParameterModel, ClearChangedAtZeroCountStillClearsTheFlag) {
    ParameterModel model(2);
    // A fresh slot is flagged although the count is 0. clearChanged must therefore clear the flag
    // even when there is nothing left to subtract.
    EXPECT_TRUE(model.isChanged(1));
    model.clearChanged(1);
    EXPECT_FALSE(model.isChanged(1));
    EXPECT_EQ(model.changedCount(), 0);
}

TEST(ParameterModel, NonNotifyingParameterIsNotTracked) {
    ParameterModel model(1);
    // The 0 before the size turns notification off, so neither the definition nor setValue adds to
    // the count.
    model.defineParameter(0, 0.0f, 0.0f, 1.0f, 0.0f, "", "quiet", 1, 0, 4);
    EXPECT_EQ(model.changedCount(), 0);
    model.takeValue(0);
    model.setValue(0, 0.5f);
    EXPECT_EQ(model.changedCount(), 0);
}

struct StepCase {
    float minimum, maximum, step, normalized, plain;
};

class Denormalize : public ::testing::TestWithParam<StepCase> {};

TEST_P(Denormalize, StepsAndContinuousRanges) {
    const StepCase& c = GetParam();
    ParameterModel model(1);
    model.defineParameter(0, c.minimum, c.minimum, c.maximum, c.step, "", "p", 1, 1, 4);
    model.setNormalized(0, c.normalized);
    EXPECT_FLOAT_EQ(model.getValue(0), c.plain);
}

// With a step the position is rounded to the nearest one: 0.49 of 0..2 is 0.98 and becomes 1, and
// 0.5 of 0..9 is 4.5 and becomes 5. With step 0 the range is continuous, so 0.25 of -12..12 is -6.
// The input is not clamped: 1.6 of 0..1 gives 2, above the maximum.
INSTANTIATE_TEST_SUITE_P(Table, Denormalize,
                         ::testing::Values(StepCase{0, 2, 1, 0.5f, 1.0f}, StepCase{0, 2, 1, 0.49f, 1.0f},
                                           StepCase{0, 2, 1, 0.24f, 0.0f}, StepCase{0, 9, 1, 0.5f, 5.0f},
                                           StepCase{0, 9, 1, 0.44f, 4.0f}, StepCase{0, 1, 1, 0.49f, 0.0f},
                                           StepCase{0, 1, 1, 0.5f, 1.0f}, StepCase{0, 1, 1, 1.4f, 1.0f},
                                           StepCase{0, 1, 1, 1.6f, 2.0f}, StepCase{-12, 12, 0, 0.25f, -6.0f},
                                           StepCase{-5, 5, 1, 0.5f, 0.0f}));

TEST(ParameterModel, CentreOfASymmetricSteppedRangeIsExactlyZero) {
    ParameterModel model(1);
    model.defineParameter(0, 0.0f, -5.0f, 5.0f, 1.0f, "", "p", 1, 1, 4);
    float v = model.denormalize(0, 0.5f);
    EXPECT_EQ(v, 0.0f);
    // Comparing with 0 would also accept -0, so the sign bit is checked separately.
    EXPECT_FALSE(std::signbit(v));
    // (2.5 + 5) / 10 is 0.75: normalising does not round to the step.
    EXPECT_FLOAT_EQ(model.normalize(0, 2.5f), 0.75f);
}

TEST(ParameterModel, BadIndexesChangeNothing) {
    ParameterModel model(7);
    for (int32_t i = 0; i < 7; ++i)
        model.defineParameter(i, 0.0f, 0.0f, 1.0f, 1.0f, "", "p", 1, 1, 4);
    model.setValue(7, 1.0f);
    model.setValue(-1, 1.0f);
    model.setNormalized(7, 1.0f);
    // Reads outside the slots answer 0 for values and -1 for the style class and track count.
    EXPECT_EQ(model.getValue(7), 0.0f);
    EXPECT_EQ(model.getNormalized(-1), 0.0f);
    EXPECT_EQ(model.takeValue(7), 0.0f);
    EXPECT_FALSE(model.isChanged(7));
    EXPECT_EQ(model.getStyleClass(7), -1);
    EXPECT_EQ(model.getTrackCount(-3), -1);
    EXPECT_EQ(model.changedCount(), 7);
    model.defineParameter(9, 0.0f, 0.0f, 1.0f, 1.0f, "", "nowhere", 1, 1, 4);
    EXPECT_EQ(model.changedCount(), 7);
}

TEST(ParameterModel, TextsAreCutTo63Characters) {
    ParameterModel model(1);
    std::string longName(70, 'n');
    model.defineParameter(0, 0.0f, 0.0f, 1.0f, 1.0f, std::string(80, 'l').c_str(), longName.c_str(), 1, 1, 4);
    // One place of the text field goes to the terminator. Both texts are longer than 63, so both
    // must be cut.
    EXPECT_EQ(std::string(model.record(0)->name), longName.substr(0, 63));
    EXPECT_EQ(std::strlen(model.record(0)->label), 63u);
}

TEST(ParameterModel, DataParametersKeepBytesInTheirBlock) {
    ParameterModel model(3);
    model.defineParameter(0, 0.0f, 0.0f, 1.0f, 0.0f, "", "data", 2, 1, 12);
    // Two bytes are too few for a block, yet the parameter still counts as data.
    model.defineParameter(1, 0.0f, 0.0f, 1.0f, 0.0f, "", "tiny", 2, 1, 2);
    EXPECT_TRUE(model.isData(0));
    EXPECT_TRUE(model.isData(1));
    EXPECT_EQ(model.valueSize(0), 12);
    // Starts with a 1, so the zeros found below must come from the block. A length of 0 asks for
    // the whole block.
    uint8_t out[12] = {1};
    model.getData(0, out, 0, 0);
    for (uint8_t b : out)
        EXPECT_EQ(b, 0);  // zeroed block
    const uint8_t in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Clears the changed flag first; otherwise the check after setData would pass on the flag left
    // by the definition.
    model.takeData(0, out, 0, 0);
    model.setData(0, in, 16, 0);  // longer than the block: only the block is written
    EXPECT_TRUE(model.isChanged(0));
    model.getData(0, out, 0, 0);
    EXPECT_EQ(std::memcmp(out, in, 12), 0);
    // Offset 10 leaves room for two of the four bytes, so bytes 10 and 11 become 9 and 10.
    model.setData(0, in + 8, 4, 10);  // runs past the end: cut
    model.getData(0, out, 0, 0);
    EXPECT_EQ(out[10], 9);
    EXPECT_EQ(out[11], 10);
    model.setData(1, in, 2, 0);  // no block for sizes below 4
    uint8_t none[2] = {0, 0};
    model.getData(1, none, 2, 0);
    EXPECT_EQ(none[0], 0);
}

TEST(ParameterModel, EmptyRangeDenormalisesToItsMinimum) {
    ParameterModel model(1);
    model.defineParameter(0, 3.0f, 3.0f, 3.0f, 0.0f, "", "fixed", 1, 1, 4);
    EXPECT_EQ(model.denormalize(0, 0.7f), 3.0f);
    // A range of width 0 would make the division 0 / 0; the result must be 0 and not NaN.
    EXPECT_EQ(model.normalize(0, 3.0f), 0.0f);
}

TEST(ParameterModel, RedefineKeepsValuesOfPlainAndDataParameters) {
    ParameterModel model(2);
    model.defineParameter(0, 0.0f, 0.0f, 9.0f, 1.0f, "", "mode", 1, 1, 4);
    model.defineParameter(1, 0.0f, 0.0f, 1.0f, 0.0f, "", "data", 2, 1, 8);
    model.setValue(0, 4.0f);
    const uint8_t bytes[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    model.setData(1, bytes, 0, 0);

    ParameterRecord records[3];
    for (int32_t i = 0; i < 3; ++i)
        records[i].index = i;
    records[0].maximum = 20.0f;
    records[0].step = 2.0f;
    records[1].valueSize = 8;
    // The last argument asks the model to keep the current values while limits and steps are
    // replaced.
    model.redefineParameters(records, 3, true);  // only two fit
    EXPECT_EQ(model.getValue(0), 4.0f);
    EXPECT_EQ(model.record(0)->maximum, 20.0f);
    // Worked out again from the new limits, 20 / 2; the test sets no step count in the record
    // itself.
    EXPECT_FLOAT_EQ(model.getStepCount(0), 10.0f);
    uint8_t out[8] = {};
    model.getData(1, out, 0, 0);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);

    model.redefineParameters(records, 2, false);
    EXPECT_EQ(model.getValue(0), 0.0f);
    model.getData(1, out, 0, 0);
    // out still held 9 from the read above, so this 0 shows that the block itself was cleared.
    EXPECT_EQ(out[0], 0);
}

}  // namespace
