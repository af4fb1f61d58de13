// Value formatters of the effect base: the 8-character texts for displays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "EffectBaseExt.h"

namespace {

// Checks the texts the effect base writes for small displays, which may hold 8 characters and a
// terminator. The tests pass a formatter call to formatted(), which supplies an oversized marked
// buffer and returns the text, so length and overrun are checked along with the content.
// BareEffect has no host and keeps the base's default rate of 44100 unless a test changes it.
class BareEffect : public EffectBaseExt {
public:
    BareEffect() : EffectBaseExt(nullptr, 1, 1) {}
    void process(float**, float**, int32_t) override {}
};

// Formats into a buffer larger than the text may be, and checks that only 9 bytes were touched.
template <typename Format>
std::string formatted(Format format) {
    // Larger than the 9 bytes allowed, so an overrun lands in marked bytes and is reported instead
    // of damaging the stack.
    char buffer[32];
    std::memset(buffer, 'Z', sizeof buffer);
    format(buffer);
    EXPECT_LE(std::strlen(buffer), 8u);
    for (size_t i = 9; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], 'Z') << "byte " << i << " written";
    return buffer;
}

struct FloatCase {
    float value;
    const char* text;
};

class FloatToText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToText, GivesTheTruncatedEightCharacterText) {
    BareEffect effect;
    EXPECT_EQ(formatted([&](char* t) { effect.floatToText(GetParam().value, t); }), GetParam().text)
        << "value " << GetParam().value;
}

// Digits past the eighth character are cut, not rounded: 12.75 is 12.750000 and becomes 12.75000.
// The upper limit is 100000000, and as a float 99999999.5 is that same number. The negative limit
// is ten times nearer to zero because the sign takes one place.
INSTANTIATE_TEST_SUITE_P(Table, FloatToText,
                         ::testing::Values(FloatCase{0.3f, "0.300000"}, FloatCase{12.75f, "12.75000"},
                                           FloatCase{1.5f, "1.500000"}, FloatCase{-0.5f, "-0.50000"},
                                           FloatCase{0.0f, "0.000000"}, FloatCase{1234567.25f, "1234567."},
                                           FloatCase{100000000.0f, " Huge!  "}, FloatCase{99999999.5f, " Huge!  "},
                                           FloatCase{-10000000.0f, " Huge!  "}, FloatCase{-9999999.0f, "-999999."},
                                           FloatCase{-3.25f, "-3.25000"}, FloatCase{99.999f, "99.99900"},
                                           FloatCase{std::numeric_limits<float>::infinity(), " Huge!  "},
                                           FloatCase{std::numeric_limits<float>::quiet_NaN(), "  NaN   "}));

TEST(Formatters, GainInDecibels) {
    BareEffect effect;
    EXPECT_EQ(formatted([&](char* t) { effect.gainToDbText(0.0f, t); }), "  -oo   ");
    // Zero and negative gains have no finite logarithm and share one text. Gain 10 gives 20 *
    // log10(10) = 20.
    EXPECT_EQ(formatted([&](char* t) { effect.gainToDbText(-1.0f, t); }), "  -oo   ");
    EXPECT_EQ(formatted([&](char* t) { effect.gainToDbText(1.0f, t); }), "0.000000");
    EXPECT_EQ(formatted([&](char* t) { effect.gainToDbText(10.0f, t); }), "20.00000");
}

TEST(Formatters, Integers) {
    BareEffect effect;
    EXPECT_EQ(formatted([&](char* t) { effect.intToText(99999999, t); }), "99999999");
    EXPECT_EQ(formatted([&](char* t) { effect.intToText(100000000, t); }), " Huge!  ");
    // Short numbers are padded to seven places, not eight.
    EXPECT_EQ(formatted([&](char* t) { effect.intToText(5, t); }), "      5");
    EXPECT_EQ(formatted([&](char* t) { effect.intToText(-2147483647 - 1, t); }), "-2147483");
}

TEST(Formatters, SamplesAsHertzAndMilliseconds) {
    BareEffect effect;
    EXPECT_EQ(formatted([&](char* t) { effect.samplesToHzText(0.0f, t); }), "0.000000");
    // 44100 / 441 is 100 Hz, and 441 samples last 10 ms.
    EXPECT_EQ(formatted([&](char* t) { effect.samplesToHzText(441.0f, t); }), "100.0000");
    EXPECT_EQ(formatted([&](char* t) { effect.samplesToMsText(441.0f, t); }), "10.00000");
    effect.setSampleRate(0.0f);
    EXPECT_EQ(formatted([&](char* t) { effect.samplesToMsText(441.0f, t); }), " Huge!  ");
    // With rate 0, no samples still give 0, where a plain 0 / 0 would give NaN.
    EXPECT_EQ(formatted([&](char* t) { effect.samplesToMsText(0.0f, t); }), "0.000000");
}

}  // namespace
