// Value formatters of the effect interface base, for 8-character displays.
#include <cmath>
#include <cstdio>

#include "EffectBase.h"
#include "HostInput.h"

namespace {

// Turns numbers into short text for a fixed display width. The dB, Hz and ms formatters convert
// their input and pass the result to floatToText, which writes sign, whole digits, point and as
// many fractional digits as still fit. Digits are cut off, not rounded, and special texts stand in
// for values that cannot be shown. The Hz and ms forms depend on the current sample rate.
constexpr int DisplayChars = 8;
constexpr const char* HugeText = " Huge!  ";
constexpr const char* NotANumberText = "  NaN   ";

// Digits of a non-negative whole number, last digit first, each one truncated.
int integerDigits(float whole, int budget, char* reversed) {
    int count = 0;
    // The body runs once even for 0, which gives the digit '0'. For 123 the order is 3, 2, 1.
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(std::fmod(whole, 10.0f)));
        whole *= 0.1f;
    } while (whole >= 1.0f && count < budget);
    return count;
}

// n fractional digits of a, last digit first; once the rest reaches 0 the leading digits are zeros.
void fractionDigits(float a, int n, char* out) {
    // The fraction is shifted left by n places: 0.5 with n at 6 becomes 500000, whose digits are
    // then taken from the right.
    float x = std::fmod(a, 1.0f) * std::pow(10.0f, static_cast<float>(n));
    for (int i = n - 1; i >= 0; --i) {
        int digit = 0;
        if (x > 0.0f) {
            digit = static_cast<int>(std::fmod(x, 10.0f));
            x *= 0.1f;
        }
        out[i] = static_cast<char>('0' + digit);
    }
}

}  // namespace

void EffectBase::floatToText(float value, char* text) {
    if (!text)
        return;
    // NaN must be caught first, since it fails every comparison below and has no digits to
    // convert.
    if (std::isnan(value)) {
        HostInput::copyText(text, HostInput::DisplayLength, NotANumberText);
        return;
    }
    bool negative = value < 0.0f;
    float a = std::fabs(value);
    // The comparison is made in double because float cannot hold 99999999 and would round the
    // limit up to 100000000.
    if (static_cast<double>(a) > (negative ? 9999999.0 : 99999999.0)) {
        HostInput::copyText(text, HostInput::DisplayLength, HugeText);
        return;
    }
    char out[DisplayChars + 1];
    int used = 0;
    if (negative)
        out[used++] = '-';
    char reversed[DisplayChars];
    // One place is kept for the point. For -12.5 the sign leaves room for six digits, and the
    // result is "-12.5000".
    int digits = integerDigits(std::floor(a), DisplayChars - used - 1, reversed);
    for (int i = digits - 1; i >= 0; --i)
        out[used++] = reversed[i];
    out[used++] = '.';
    // With seven whole digits the point takes the last place, so 1234567 becomes "1234567." with
    // no fraction.
    if (used < DisplayChars) {
        fractionDigits(a, DisplayChars - used, out + used);
        used = DisplayChars;
    }
    out[used] = '\0';
    HostInput::copyText(text, HostInput::DisplayLength, out);
}

void EffectBase::gainToDbText(float value, char* text) {
    // Zero and negative gains have no finite logarithm; a gain of 1 gives 0 dB.
    if (value <= 0.0f)
        HostInput::copyText(text, HostInput::DisplayLength, "  -oo   ");
    else
        floatToText(20.0f * std::log10(value), text);
}

void EffectBase::samplesToHzText(float samples, char* text) {
    // The input is a period in samples: 100 samples at 44100 give 441 Hz. A period of 0 shows 0,
    // avoiding the division.
    floatToText(samples == 0.0f ? 0.0f : sampleRate_ / samples, text);
}

void EffectBase::samplesToMsText(float samples, char* text) {
    // At a rate of 0 only 0 samples has a result, namely 0. At 44100, 441 samples give 10 ms.
    if (sampleRate_ == 0.0f && samples != 0.0f)
        HostInput::copyText(text, HostInput::DisplayLength, HugeText);
    else
        floatToText(sampleRate_ == 0.0f ? 0.0f : samples * 1000.0f / sampleRate_, text);
}

void EffectBase::intToText(int32_t value, char* text) {
    if (!text)
        return;
    if (value >= 100000000) {
        HostInput::copyText(text, HostInput::DisplayLength, HugeText);
        return;
    }
    char wide[16];
    // Short numbers are padded on the left to seven characters, so 42 gets five spaces. The buffer
    // also holds the longest int32, 11 characters with its sign.
    std::snprintf(wide, sizeof wide, "%7d", value);
    HostInput::copyText(text, HostInput::DisplayLength, wide);
}
